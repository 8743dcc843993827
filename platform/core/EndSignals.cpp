#include "platform/EndSignals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t endSignal = 0;

void NoteEndSignal(int signal) { endSignal = signal; }

#ifdef _WIN32
// Windows' asks to end: Ctrl+Break, the console closed, the user logging off, the system shutting
// down (Ctrl+C is SDL's, as SIGINT is).
BOOL WINAPI NoteEndEvent(DWORD event) {
  if (event == CTRL_C_EVENT) return FALSE;
  endSignal = static_cast<int>(event) + 1;
  return TRUE;
}
#endif

}  // namespace

#ifdef _WIN32
void CatchEndSignals() { ::SetConsoleCtrlHandler(NoteEndEvent, TRUE); }
#else
void CatchEndSignals() {
  for (int signal : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR}) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) continue;
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // a wait it interrupts ends early, so that the loop sees it at once
    ::sigaction(signal, &action, nullptr);
  }
  // A write to a pipe or socket whose reader is gone (the X server killed, a closed pipe for
  // stderr) fails with EPIPE, which is reported, instead of ending the program at once; a write
  // past the file size limit fails with EFBIG.
  for (int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) ::signal(signal, SIG_IGN);
  }
}
#endif

bool EndSignalled() { return endSignal != 0; }

}  // namespace platform
