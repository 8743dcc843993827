// SPDX-License-Identifier: GPL-2.0-or-later
// The signals that end a program when it does not catch them, and that are asks to end rather than
// faults of the program: a terminal closing (SIGHUP), Ctrl+\ (SIGQUIT), a limit of processor time
// reached (SIGXCPU), the user signals and timers no one set up here; on Windows the console's
// Ctrl+Break and close, the user logging off and the system shutting down. Caught, they end the game
// as its close box does, so that what ending keeps (the match going on) is kept. SIGINT and SIGTERM
// SDL turns into its quit event itself. A signal the parent set to be ignored (nohup) stays so.
// The POSIX side is platform/posix/EndSignals.cpp, the Windows one platform/windows/EndSignals.cpp.
#pragma once

namespace platform {

// Catches them; once, before the main loop runs.
void CatchEndSignals();

// Whether one of them has come.
bool EndSignalled();

// Ctrl+C and a polite kill (SIGINT, SIGTERM) for a program without SDL's quit event (the online
// runner): caught, they are only noted, so that the program leaves as it chooses. Once.
void CatchLeaveSignals();

// Whether one of those has come.
bool LeaveSignalled();

}  // namespace platform
