/*
 * Starts child processes through StartChild and reaps them with waitpid; on top of that it brings
 * up an Xvfb and runs a picture program against it. A Process holds its pid until the child is
 * reaped or the object is moved from. After that pid_ is -1, which keeps kill and waitpid away
 * from a number the system may have given to another process. The environments for children are
 * copies of this process's own, with some entries dropped and others added.
 */
#include "testing/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace testing_kit {

using Clock = std::chrono::steady_clock;

std::optional<Process> Process::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      const std::string& log, int keep_fd) {
  (void)keep_fd;  // inherited: it is not close-on-exec
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = ::open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A log that cannot be opened, for instance in a folder that does not exist, counts as a failed
  // start: no child is made.
  const pid_t pid = in < 0 || out < 0 ? -1 : StartChild(argv, &env, in, out, out);
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  if (pid < 0) return std::nullopt;
  return Process(pid);
}

// The source is left with -1, so its destructor does not kill the child that now belongs here.
Process::Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(std::move(other.status_)) {}

Process::~Process() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status;
  ::waitpid(pid_, &status, 0);
}

std::optional<int> Process::WaitFor(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // Asked before the deadline is looked at, so a child that has ended is reported even with a
    // limit of 0. Later calls return the same kept status.
    if (!Running()) return status_;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Process::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // Reaped here: the status is kept for WaitFor.
  pid_ = -1;
  // A death by signal is reported as a shell does it: SIGTERM (15) gives 143.
  if (done > 0) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  return env;
}

std::vector<std::string> HeadlessEnvironment() {
  std::vector<std::string> env;
  for (const std::string& e : Environment()) {
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    if (e.rfind("WIN_LAYER_PRESENTER=", 0) != 0) env.push_back(e);
  }
  env.push_back("WIN_LAYER_PRESENTER=headless");
  return env;
}

std::optional<XServer> StartXvfb() {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  // Only the read end is close-on-exec. Xvfb inherits the write end and is told its number:
  // descriptor 4 becomes "-displayfd 4".
  XServer server{
      Process::Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                     Environment(), "", fds[1]),
      ""};
  ::close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (server.process && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits in slices of 200 ms so that the deadline is checked even when the server stays silent.
    if (::poll(&p, 1, 200) <= 0) continue;
    char c;
    // This process has closed its own write end, so the read returns 0 once the server's copy is
    // closed too. Otherwise a server that died would be noticed only at the deadline.
    const ssize_t n = ::read(fds[0], &c, 1);
    if (n <= 0) break;  // the server went away without a display
    if (c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty() || !server.process->Running()) return std::nullopt;
  server.display = ":" + number;
  return server;
}

bool HaveXvfb() { return ::access("/usr/bin/Xvfb", X_OK) == 0 || std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

std::vector<std::string> DisplayEnvironment(const XServer& x, const std::string& lsan_suppressions) {
  std::vector<std::string> env;
  for (const std::string& e : Environment()) {
    if (e.rfind("DISPLAY=", 0) == 0 || e.rfind("WAYLAND_DISPLAY=", 0) == 0 || e.rfind("WIN_LAYER_PRESENTER=", 0) == 0 ||
        e.rfind("LSAN_OPTIONS=", 0) == 0) {
      continue;
    }
    env.push_back(e);
  }
  env.push_back("DISPLAY=" + x.display);
  env.push_back("LSAN_OPTIONS=suppressions=" + lsan_suppressions + ":print_suppressions=0");
  return env;
}

bool WaitForFile(const std::filesystem::path& path, Process& process, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (std::filesystem::exists(path)) return true;
    // The process may have written the file and ended between the two checks, so the file is
    // looked for once more.
    if (!process.Running()) return std::filesystem::exists(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

PictureRun RunPictureProgram(const std::string& program, const std::filesystem::path& out,
                             const std::string& lsan_suppressions) {
  PictureRun run;
  if (!HaveXvfb()) {
    run.skip = "no Xvfb";
    return run;
  }
  std::optional<XServer> x = StartXvfb();
  if (!x) {
    run.skip = "Xvfb did not start";
    return run;
  }
  // Pictures of an earlier run must not pass for this one's. The whole folder is deleted, so the
  // caller must name one it can lose.
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  // Declared before child and after x: on return the program is ended first, then its log folder
  // is removed, then the server stops.
  TempDir logs("pictures");
  const std::filesystem::path log = logs / "log";
  std::optional<Process> child =
      Process::Spawn({program, "--out", out.string()}, DisplayEnvironment(*x, lsan_suppressions), log.string());
  // Generous: under a full parallel test run a program on the bench runs
  // several times slower than alone; the bound is only for a hang.
  if (child) run.status = child->WaitFor(std::chrono::seconds(240));
  run.log = child ? ReadBytes(log) : "the program could not be started";
  return run;
}

bool PngSize(const std::filesystem::path& path, std::uint32_t& width, std::uint32_t& height) {
  std::ifstream in(path, std::ios::binary);
  // Covers the 8-byte signature, the first chunk's length and type (4 bytes each), then width at
  // 16 and height at 20. Both are big-endian: 00 00 05 00 is 1280.
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  const auto be = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           head[at + 3];
  };
  // Written before the signature is checked, so the two values mean nothing when the result is
  // false.
  width = be(16);
  height = be(20);
  return head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
}

}  // namespace testing_kit
