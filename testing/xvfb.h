// An X server of a test's own (Xvfb) and the programs a test runs on it, for
// the tests that show windows on a real display and photograph them.
//
//   std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
//   if (!x) { if (testing_kit::UnderCi()) FAIL() << "no Xvfb"; GTEST_SKIP(); }
//   auto program = testing_kit::Process::Spawn({PROGRAM, "--out", out}, testing_kit::DisplayEnvironment(*x, supp),
//   log); ASSERT_TRUE(program->WaitFor(std::chrono::seconds(120)));
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_kit {

// A child process, killed and reaped when the object goes.
class Process {
 public:
  // Runs `argv` with `env`; stdout and stderr go to `log` (or nowhere), and
  // the child's descriptor `keep_fd` stays open in it.
  static std::optional<Process> Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      const std::string& log, int keep_fd = -1);

  Process(Process&& other) noexcept;
  ~Process();

  // The exit status once it ended within `limit`; none (still running) else.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);
  bool Running();

 private:
  explicit Process(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

// This process's environment.
std::vector<std::string> Environment();

// An Xvfb of its own: it picks a free display number and tells it through a
// pipe once it accepts connections.
struct XServer {
  std::optional<Process> process;
  std::string display;
};

// None when Xvfb is missing or did not start.
std::optional<XServer> StartXvfb();

// This process's environment for a program to run on the server: its
// DISPLAY, no other display or presenter choice, and the LeakSanitizer
// suppressions (of the display libraries) in the file `lsan_suppressions`.
std::vector<std::string> DisplayEnvironment(const XServer& x, const std::string& lsan_suppressions);

// Waits until `path` exists, for at most `limit` or until `process` ends.
bool WaitForFile(const std::filesystem::path& path, Process& process, std::chrono::seconds limit);

// Under CI (CI=true) the display must be tested: a missing or failing Xvfb
// fails the test there, and only skips it on a developer's machine.
bool UnderCi();

}  // namespace testing_kit
