// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/EndSignals.h"

#include <windows.h>

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t leaveSignal = 0;

// Windows' asks to end: Ctrl+Break, the console closed, the user logging off, the system shutting
// down (Ctrl+C is SDL's, as SIGINT is).
BOOL WINAPI NoteEndEvent(DWORD event) {
  if (event == CTRL_C_EVENT) return FALSE;
  endSignal = static_cast<int>(event) + 1;
  return TRUE;
}

extern "C" void NoteLeaveSignal(int signal) { leaveSignal = signal; }

}  // namespace

void CatchEndSignals() { ::SetConsoleCtrlHandler(NoteEndEvent, TRUE); }

bool EndSignalled() { return endSignal != 0; }

// Windows' C library has signal() alone: Ctrl+C comes as SIGINT.
void CatchLeaveSignals() {
  for (int signal : {SIGINT, SIGTERM})
    if (std::signal(signal, NoteLeaveSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
}

bool LeaveSignalled() { return leaveSignal != 0; }

}  // namespace platform
