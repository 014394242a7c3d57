// Starts win_test_helper (tests/win_test_helper.cpp) as a second process of
// the same user and the same WIN_LAYER_HOME, to show what one process leaves
// for another: registry values, INI keys, shared memory, mutex ownership.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace win_testing {

struct HelperResult {
  int exit_code;       // -1 when the helper did not end normally
  std::string output;  // what it wrote to stdout
};

// Runs the helper with `args` to its end (through testing_kit::RunChild).
HelperResult RunHelper(const std::vector<std::string>& args);

// A helper that keeps running until told to finish: it reads one line from
// its stdin before it ends (see the "hold" commands).
class RunningHelper {
 public:
  explicit RunningHelper(const std::vector<std::string>& args);
  ~RunningHelper();
  RunningHelper(const RunningHelper&) = delete;
  RunningHelper& operator=(const RunningHelper&) = delete;

  // Reads one line of its output (without the line end); empty at its end.
  std::string ReadLine();
  // Lets it go on and waits for it; returns its exit code.
  int Finish();
  // Ends it with SIGKILL, as a crash would, and waits for it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
};

}  // namespace win_testing
