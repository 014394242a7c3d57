// What processes that share one layer home agree on: registered message
// numbers and window handle values. The other process is the win_probe
// program built beside this test.
#include "platform/win/registered_message.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/kernel/layer_home.h"
#include "testing/test_window.h"
#include "platform/win/windows.h"

// posix_spawn takes the environment as an argument, so the probe is handed this process's own
// variables.
extern char** environ;

namespace {

// Runs win_probe with `args` and returns the numbers it printed.
std::vector<std::uint64_t> RunProbe(const std::vector<std::string>& args) {
  const std::string program = (winlayer::ProgramDir() / "win_probe").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // posix_spawn finds the end of the argument list by this null pointer.
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The probe's standard output becomes the write end of the pipe, and it drops the read end,
  // which only this process uses.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  // read returns 0 only once no write end is open, so this process closes its own copy first.
  // Draining the pipe before waitpid keeps a probe that prints more than the pipe holds from
  // blocking forever.
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof(buffer))) > 0;) output.append(buffer, got);
  ::close(pipe_fds[0]);
  // With no child there is nothing to wait for. The empty result then fails the caller's check on
  // the count.
  if (spawned != 0) return {};
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::uint64_t> numbers;
  std::istringstream lines(output);
  for (std::uint64_t n; lines >> n;) numbers.push_back(n);
  return numbers;
}

TEST(RegisteredMessage, TheSameNameGivesTheSameNumberInEveryProcess) {
  const UINT buffers = RegisterWindowMessage("GetQuorveldBuffers");
  EXPECT_GE(buffers, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("GETQUORVELDBUFFERS"), buffers);
  // The names go both ways: the first was registered here and is looked up there in a third
  // spelling, the second is registered there first and looked up here afterwards.
  const std::vector<std::uint64_t> numbers = RunProbe({"register", "getquorveldbuffers", "FileDropReady"});
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers[0], buffers);
  EXPECT_NE(numbers[1], buffers);
  EXPECT_GE(numbers[1], 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("FileDropReady"), numbers[1]);
}

TEST(RegisteredMessage, BadNamesAreRefused) {
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (LPCSTR name : {static_cast<LPCSTR>(nullptr), "", "two\nlines", "carriage\rreturn"}) {
    EXPECT_EQ(RegisterWindowMessage(name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(WindowHandle, ValuesAreThirtyTwoBitAndNeverRepeatAcrossProcesses) {
  // Keeps the windows alive, so their handles stay in use while more are made.
  std::vector<std::unique_ptr<win_test::TestWindow>> windows;
  std::set<std::uint64_t> values;
  const auto add_own = [&](int count) {
    for (int i = 0; i < count; ++i) {
      windows.push_back(std::make_unique<win_test::TestWindow>());
      values.insert(reinterpret_cast<std::uintptr_t>(windows.back()->hwnd()));
    }
  };
  add_own(3);
  const std::vector<std::uint64_t> theirs = RunProbe({"windows", "70"});  // more than one block
  ASSERT_EQ(theirs.size(), 70u);
  // The probe has exited by now, so these windows also show that the values of a finished process
  // are not given out again.
  add_own(100);
  std::size_t expected = values.size();
  for (std::uint64_t value : theirs) {
    EXPECT_NE(value, 0u);
    values.insert(value);
    // Counts each probe value even if the set already held it: 103 own values and 70 others should
    // make 173, and one clash would leave the set at 172.
    ++expected;
  }
  EXPECT_EQ(values.size(), expected);  // no value twice
  // The set is ordered, so checking its last and first elements bounds the rest.
  EXPECT_LE(*values.rbegin(), 0xFFFFFFFFu);
  EXPECT_GE(*values.begin(), 0x10000u);
}

}  // namespace
