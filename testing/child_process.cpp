/*
 * Starts child processes and gathers their output and end. SpawnWithPipes lays the pipes and calls
 * StartChild, which forks and learns through a further pipe whether exec worked; RunChild then
 * drains both outputs before it reaps the child. BackgroundChild does the same on a thread of its
 * own and publishes the result through an atomic flag.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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
      // poll skips negative descriptors and clears their revents, so a closed pipe can stay in the
      // array.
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

pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>* env, int in, int out, int err) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (env) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  char** const child_env = env ? envp.data() : environ;
  // The child reports a failed start through this pipe; it closes at exec.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();
  // On Linux the death signal set below follows the thread that forked, not the whole process:
  // that thread must live as long as the child, as RunChild's does by waiting.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal would come; the changed parent pid
    // shows it.
    if (::getppid() != parent) ::_exit(127);
    if (::dup2(in, 0) >= 0 && ::dup2(out, 1) >= 0 && ::dup2(err, 2) >= 0) {
      ::execvpe(args[0], args.data(), child_env);
    }
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return -1;
  }
  int error = 0;
  ssize_t got;
  // A successful exec closes the write end, so the read gives 0; a failed start delivers errno.
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got > 0) {
    int status;
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return pid;
}

pid_t SpawnWithPipes(const std::vector<std::string>& argv, int* out, int* err) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = nothing < 0 ? -1 : StartChild(argv, nullptr, nothing, out_pipe[1], err_pipe[1]);
  // The write ends must go here too, or readers would never see the end of the child's output.
  if (nothing >= 0) ::close(nothing);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (pid < 0) {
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
  // runner_ is the last member, so result_ and ended_ exist before the thread uses them.
  runner_ = std::thread([this, argv = std::move(argv), starter] {
    try {
      result_ = RunChild(argv);
    } catch (const std::exception& error) {
      // An exception leaving the thread would terminate the process; a failed start shows as text
      // in err with exit_code still -1.
      result_.err = error.what();
    }
    // Release pairs with the acquire in Ended(), so a thread that sees true also sees the finished
    // result_.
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
