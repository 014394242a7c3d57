// An X server of a test's own (Xvfb) and the programs the test runs on it,
// for the display tests that photograph real windows (their set-up, with the
// skip and the failure under CI, is picture_test.h).
//
//   std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
//   std::optional<testing_kit::Process> program = testing_kit::Process::Spawn(
//       {PROGRAM, "--out", dir}, testing_kit::DisplayEnvironment(*x, SUPPRESSIONS), log);
//   std::optional<int> status = program->WaitFor(std::chrono::seconds(120));
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_kit {

// A child process, killed (SIGTERM) and reaped when the object goes, and
// killed when this process ends without that (an abort, a kill).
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
  pid_t Pid() const { return pid_; }

 private:
  explicit Process(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::optional<int> status_;  // once reaped
};

// This process's environment.
std::vector<std::string> Environment();
// The same with the program's presenter off on purpose (WIN_LAYER_PRESENTER=headless).
std::vector<std::string> HeadlessEnvironment();

// An Xvfb that picked a free display number (1280 x 1024 x 24).
struct XServer {
  std::optional<Process> process;
  std::string display;
};
std::optional<XServer> StartXvfb();

// Whether Xvfb is installed.
bool HaveXvfb();

// Under CI (CI=true) a display test must run: a missing Xvfb fails there.
bool UnderCi();

// This process's environment for a program on `x`: its DISPLAY, no other
// display or presenter choice, and LeakSanitizer's suppressions from
// `lsan_suppressions` (the display libraries' own leftovers).
std::vector<std::string> DisplayEnvironment(const XServer& x, const std::string& lsan_suppressions);

// What a picture program did on an Xvfb of its own.
struct PictureRun {
  std::string skip;           // why it could not run (no Xvfb, or it did not start); empty when it ran
  std::optional<int> status;  // its exit status; none when it did not end within two minutes
  std::string log;            // what it wrote
};

// Empties `out`, runs `program --out <out>` on an Xvfb of its own with the
// LeakSanitizer suppressions in `lsan_suppressions`, and waits for it to end.
PictureRun RunPictureProgram(const std::string& program, const std::filesystem::path& out,
                             const std::string& lsan_suppressions);

// Width and height from a PNG file's header; false when it is not a PNG.
bool PngSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height);

// Waits until `path` exists, the process ended, or `limit` passed.
bool WaitForFile(const std::filesystem::path& path, Process& process, std::chrono::seconds limit);

}  // namespace testing_kit
