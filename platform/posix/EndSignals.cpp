// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/EndSignals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t endSignal = 0;
volatile std::sig_atomic_t leaveSignal = 0;

extern "C" void NoteEndSignal(int signal) { endSignal = signal; }
extern "C" void NoteLeaveSignal(int signal) { leaveSignal = signal; }

}  // namespace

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

bool EndSignalled() { return endSignal != 0; }

void CatchLeaveSignals() {
  struct sigaction action {};
  action.sa_handler = NoteLeaveSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction before {};
    // A signal the parent had ignored stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

bool LeaveSignalled() { return leaveSignal != 0; }

}  // namespace platform
