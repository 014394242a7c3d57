/*
 * Starts a child process with its stdout and stderr on pipes, and reads, signals and reaps it
 * through one pid. That pid is positive only until the child is reaped, which decides what the
 * other calls may still do.
 */
#include "testing/running_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "testing/child_process.h"

namespace testing_kit {

RunningProgram::RunningProgram(const std::vector<std::string>& argv) { pid_ = SpawnWithPipes(argv, &out_, &err_); }

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  ::close(out_);
  ::close(err_);
}

std::string RunningProgram::ReadLine() {
  std::string line;
  char c;
  for (;;) {
    // One byte at a time, so nothing past the line end is taken from the pipe and the next call
    // starts there.
    const ssize_t got = ::read(out_, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return line;
    line += c;
  }
}

void RunningProgram::Signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

int RunningProgram::Wait() {
  if (pid_ <= 0) return exit_code_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // The system may reuse a reaped pid; clearing it keeps Signal and the destructor from hitting
  // another process, and a second Wait returns the stored code.
  pid_ = -1;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit_code_;
}

std::string RunningProgram::ReadError() {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(err_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace testing_kit
