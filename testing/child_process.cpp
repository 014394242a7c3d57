#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/win/post.h"
#include "platform/win/kernel/thread.h"

extern char** environ;

namespace testing_kit {
namespace {

// Reads both pipes to their ends together, so a child that fills one while
// the test waits on the other cannot stall.
void Drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

pid_t SpawnWithPipes(const std::vector<std::string>& argv, int* out, int* err) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  *out = out_pipe[0];
  *err = err_pipe[0];
  return pid;
}

ChildResult RunChild(const std::vector<std::string>& argv) {
  int out = -1;
  int err = -1;
  const pid_t pid = SpawnWithPipes(argv, &out, &err);
  ChildResult result;
  Drain(out, err, result.out, result.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

BackgroundChild::BackgroundChild(std::vector<std::string> argv) {
  const DWORD starter = GetCurrentThreadId();
  runner_ = std::thread([this, argv = std::move(argv), starter] {
    try {
      result_ = RunChild(argv);
    } catch (const std::exception& error) {
      result_.err = error.what();
    }
    ended_.store(true, std::memory_order_release);
    PostThreadMessage(starter, WM_NULL, 0, 0);  // fails harmlessly when the starter has no queue
  });
}

BackgroundChild::~BackgroundChild() {
  if (runner_.joinable()) runner_.join();
}

const ChildResult& BackgroundChild::Wait() {
  if (runner_.joinable()) runner_.join();
  return result_;
}

}  // namespace testing_kit
