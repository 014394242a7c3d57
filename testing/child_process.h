// Runs a program as a child process and collects what it wrote, for tests of
// whole programs and of code that ends its process.
#pragma once

#include <string>
#include <vector>

namespace testing_kit {

struct ChildResult {
  int exit_code = -1;  // the exit status, or -1 when the child was killed by a signal
  int signal = 0;      // the signal that ended it, else 0
  std::string out;     // everything it wrote to stdout
  std::string err;     // everything it wrote to stderr
};

// Runs argv[0] (a path) with the arguments and the test's environment, no
// standard input, and waits for it to end.
ChildResult RunChild(const std::vector<std::string>& argv);

}  // namespace testing_kit
