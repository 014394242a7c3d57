// The test kit's child processes: a failed start is no process, and a child
// does not outlive the test process that started it.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <linux/close_range.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

// Waits (at most 30 s) until process `pid` has ended: gone, or a zombie
// nobody has reaped yet.
bool EndsSoon(int pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd ended{fd, POLLIN, 0};
  const bool done = ::poll(&ended, 1, 30000) == 1;
  ::close(fd);
  return done;
}

TEST(ChildProcess, AProgramThatCannotStartIsNoProcess) {
  EXPECT_FALSE(testing_kit::Process::Spawn({"/nonexistent/beam-sim"}, testing_kit::Environment(), "").has_value());
  testing_kit::TempDir dir;
  EXPECT_FALSE(testing_kit::Process::Spawn({"true"}, testing_kit::Environment(), (dir.path() / "no/such/log").string())
                   .has_value());
  auto done = testing_kit::Process::Spawn({"true"}, testing_kit::Environment(), "");
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->WaitFor(std::chrono::seconds(30)), 0);
}

// A test process that ends without its destructors (a failed check's abort,
// CTest's kill at a time-out) takes its children with it.
TEST(ChildProcess, AChildEndsWithTheProcessThatStartedIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The dying process runs this test again from its start: it finds the
  // first run's folder in its environment (and makes none of its own, which
  // its end would leave behind).
  std::optional<testing_kit::TempDir> dir;
  if (!std::getenv("CHILD_PID_FILE")) {
    dir.emplace();
    ::setenv("CHILD_PID_FILE", (dir->path() / "child.pid").c_str(), 1);
  }
  const std::string pid_file = std::getenv("CHILD_PID_FILE");
  EXPECT_EXIT(
      {
        // GoogleTest's pipe from the dying process must not stay open in
        // the child, or the death test would wait for the child as well.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        auto child = testing_kit::Process::Spawn({"sleep", "600"}, testing_kit::Environment(), "");
        if (!child) std::_Exit(2);
        std::ofstream(pid_file) << child->Pid();
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  const int pid = std::stoi(testing_kit::ReadBytes(pid_file));
  ::unsetenv("CHILD_PID_FILE");
  const bool ended = EndsSoon(pid);
  EXPECT_TRUE(ended);
  if (!ended) ::kill(pid, SIGKILL);
}

}  // namespace
