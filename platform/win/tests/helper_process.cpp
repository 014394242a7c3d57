/*
 * Runs the test helper program as a second process, either to its end in one call or kept alive
 * while the test talks to it over two pipes. Spawn hands the parent's pipe ends to RunningHelper,
 * ReadLine takes the output, and Finish releases the helper, closes both ends and collects the
 * exit code. Kill and the destructor go through Finish too, so the pid and descriptors are given
 * up in one place.
 */
#include "platform/win/tests/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "testing/child_process.h"

extern char** environ;

namespace win_testing {
namespace {

pid_t Spawn(const std::vector<std::string>& args, int* to_child, int* from_child) {
  ::signal(SIGPIPE, SIG_IGN);  // a helper may end before it reads the line that releases it
  int in_pipe[2];
  int out_pipe[2];
  // Close-on-exec keeps the parent's ends out of the helper; the dup2 copies on 0 and 1 lose the
  // flag and survive the exec.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  std::vector<char*> argv;
  std::string program = WIN_TEST_HELPER;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  // The pointers are taken once copies is complete, so no reallocation can leave them dangling.
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (error != 0) throw std::runtime_error("posix_spawn of the test helper failed");
  *to_child = in_pipe[1];
  *from_child = out_pipe[0];
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A helper ended by a signal has no exit code and gives -1, outside the 0 to 255 of a normal
  // exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

HelperResult RunHelper(const std::vector<std::string>& args) {
  std::vector<std::string> argv{WIN_TEST_HELPER};
  argv.insert(argv.end(), args.begin(), args.end());
  const testing_kit::ChildResult result = testing_kit::RunChild(argv);
  return {result.exit_code, result.out};
}

RunningHelper::RunningHelper(const std::vector<std::string>& args) { pid_ = Spawn(args, &to_child_, &from_child_); }

RunningHelper::~RunningHelper() {
  if (pid_ > 0) Finish();
}

std::string RunningHelper::ReadLine() {
  std::string line;
  char c;
  for (;;) {
    // One byte per read, so nothing behind the newline is taken from the pipe and lost to the next
    // call.
    const ssize_t got = ::read(from_child_, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || c == '\n') return line;
    line += c;
  }
}

int RunningHelper::Finish() {
  if (to_child_ >= 0) {
    (void)!::write(to_child_, "\n", 1);
    ::close(to_child_);
    to_child_ = -1;
  }
  // Closed before the wait: a helper blocked on a full pipe then gets a write error instead of
  // keeping Wait waiting.
  if (from_child_ >= 0) {
    ::close(from_child_);
    from_child_ = -1;
  }
  const int code = Wait(pid_);
  pid_ = -1;
  return code;
}

void RunningHelper::Kill() {
  ::kill(pid_, SIGKILL);
  Finish();
}

}  // namespace win_testing
