// A program that a test starts and keeps running while it works with it (a
// server such as beam-sim), reading its output line by line and ending it
// with a signal. The child gets the test's environment, so the same
// WIN_LAYER_HOME.
//
//   testing_kit::RunningProgram server({BEAM_SIM_PROGRAM});
//   std::string line = server.ReadLine();   // waits for its first line
//   ... talk to it ...
//   server.Signal(SIGKILL);                  // as a crash would
//   server.Wait();
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_kit {

class RunningProgram {
 public:
  // Starts argv[0] (a path); its stdout comes to ReadLine, its stderr to
  // ReadError once it has ended.
  explicit RunningProgram(const std::vector<std::string>& argv);
  ~RunningProgram();  // kills it when it still runs, and waits
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The next line of its stdout without the line end; empty at its end.
  std::string ReadLine();
  void Signal(int signal);
  // Waits for it to end: its exit code, or -1 when a signal ended it.
  int Wait();
  // Everything it wrote to stderr (read after Wait).
  std::string ReadError();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int exit_code_ = -1;
};

}  // namespace testing_kit
