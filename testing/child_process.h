// Runs a program as a child process and collects what it wrote, for tests of
// whole programs and of code that ends its process.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace testing_kit {

struct ChildResult {
  int exit_code = -1;  // the exit status, or -1 when the child was killed by a signal
  int signal = 0;      // the signal that ended it, else 0
  std::string out;     // everything it wrote to stdout
  std::string err;     // everything it wrote to stderr
};

// Starts argv[0] (searched on PATH when it names no folder) with `env` (the
// test's environment when null), its standard input, output and error on the
// descriptors given, which it keeps; the caller closes its own copies. The
// child dies with this process, also when that ends without its destructors
// (a failed check's abort, CTest's kill at a time-out): a bench or program
// left behind would run on for ever. -1 when it could not start.
pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>* env, int in, int out, int err);

// Runs argv[0] (a path) with the arguments and the test's environment, no
// standard input, and waits for it to end.
ChildResult RunChild(const std::vector<std::string>& argv);

// Starts argv[0] like RunChild without waiting: its pid, with the read ends
// of its stdout and stderr pipes in `*out` and `*err`. Throws when it cannot
// be started.
pid_t SpawnWithPipes(const std::vector<std::string>& argv, int* out, int* err);

// A child that runs while the test's thread pumps messages (for children that
// talk to the test's windows):
//
//   testing_kit::BackgroundChild child({program, "client"});
//   ASSERT_TRUE(testing_kit::PumpUntil([&] { return child.Ended(); }, kBound));
//   EXPECT_EQ(child.Wait().exit_code, 0);
//
// When the child ends, a WM_NULL thread message wakes the thread that
// started it.
class BackgroundChild {
 public:
  explicit BackgroundChild(std::vector<std::string> argv);
  ~BackgroundChild();  // waits for the child
  BackgroundChild(const BackgroundChild&) = delete;
  BackgroundChild& operator=(const BackgroundChild&) = delete;

  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // Waits for the child and gives what it did.
  const ChildResult& Wait();

 private:
  ChildResult result_;
  std::atomic<bool> ended_{false};
  std::thread runner_;
};

}  // namespace testing_kit
