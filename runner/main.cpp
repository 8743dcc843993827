// tamblix-trace: runs a script of game events on the headless backend and prints what happens.
// The script comes on standard input, or from the file named by the one argument.
#include <unistd.h>

#include <iostream>
#include <istream>
#include <ostream>

#include "platform/Failure.h"
#include "runner/Runner.h"
#include "runner/Streams.h"

int main(int argc, char** argv) {
  const runner::ClosedStreams closed = runner::HoldClosedStandardStreams();
  if (argc > 2) {
    std::cerr << "usage: tamblix-trace [SCRIPT]\n";
    return 2;
  }
  try {
    if (closed.Output) platform::Fail(platform::FailureKind::Output, "standard output", "is closed: the trace has nowhere to go");
    int scriptFd = STDIN_FILENO;
    std::string scriptName = "standard input";
    if (argc == 2) {
      scriptName = argv[1];
      scriptFd = runner::OpenScriptFile(scriptName);
    } else if (closed.Input) {
      platform::Fail(platform::FailureKind::Script, "standard input", "is closed: give the script there or as a file");
    }
    runner::FdInput scriptBuffer(scriptFd, scriptName);
    runner::FdOutput traceBuffer(STDOUT_FILENO, "standard output");
    std::istream script(&scriptBuffer);
    std::ostream trace(&traceBuffer);
    runner::Runner runner(trace);
    return runner.Run(script);
  } catch (...) {  // the run reports its own failures; these come from setting it up
    const platform::Failure failure = platform::FailureFrom(std::current_exception(), "start-up");
    platform::ReportFailure(failure);
    return runner::ExitStatusFor(failure.Kind());
  }
}
