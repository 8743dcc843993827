// The signals that end a program when it does not catch them, and that are asks to end rather than
// faults of the program: a terminal closing (SIGHUP), Ctrl+\ (SIGQUIT), a limit of processor time
// reached (SIGXCPU), the user signals and timers no one set up here. Caught, they end the game as
// its close box does, so that what ending keeps (the match going on) is kept. SIGINT and SIGTERM
// SDL turns into its quit event itself. A signal the parent set to be ignored (nohup) stays so.
#pragma once

namespace platform {

// Catches them; once, before the main loop runs.
void CatchEndSignals();

// Whether one of them has come.
bool EndSignalled();

}  // namespace platform
