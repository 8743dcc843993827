// tamblix-trace: runs a script of game events on the headless backend and prints what happens.
// The script comes on standard input, or from the file named by the one argument.
#include <fstream>
#include <iostream>

#include "platform/Failure.h"
#include "runner/Runner.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc > 2) {
    std::cerr << "usage: tamblix-trace [SCRIPT]\n";
    return 2;
  }
  std::ifstream file;
  if (argc == 2) {
    file.open(argv[1]);
    if (!file) {
      std::cerr << "tamblix-trace: " << argv[1] << ": the script cannot be read\n";
      return 2;
    }
  }
  try {
    runner::Runner runner(std::cout);
    return runner.Run(argc == 2 ? static_cast<std::istream&>(file) : std::cin);
  } catch (const platform::Failure& failure) {
    platform::ReportFailure(failure);
    return runner::ExitStatusFor(failure.Kind());
  }
}
