/*
 * Turns a readable display connection into one pump request at a time. Run notes the generation,
 * polls, asks for a pump and sleeps until Pumped raises the generation or Stop sets its flag. Stop
 * also writes to the pipe, because a thread blocked in poll() does not notice the condition
 * variable.
 */
#include "platform/present/internal/display_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/pump_hook.h"

namespace present::internal {

DisplayWatcher::~DisplayWatcher() { Stop(); }

void DisplayWatcher::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  pumped_.notify_all();
  const char stop = 1;
  [[maybe_unused]] const ssize_t written = ::write(stop_pipe_[1], &stop, 1);
  thread_.join();
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
  stop_pipe_[0] = stop_pipe_[1] = -1;
}

void DisplayWatcher::Start(int fd) {
  if (thread_.joinable() || ::pipe2(stop_pipe_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this, fd] { Run(fd); });
}

void DisplayWatcher::Pumped() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  pumped_.notify_all();
}

void DisplayWatcher::Run(int fd) {
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Read before the request: a Pumped that comes between RequestPump and the wait already
      // makes generation_ differ from `seen`, so that wake-up is not lost.
      seen = generation_;
    }
    pollfd fds[2] = {{stop_pipe_[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(fds, fd >= 0 ? 2 : 1, fd >= 0 ? -1 : kFallbackPeriodMs);
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (fd >= 0 && (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))) return;  // the display went away
    if (fd >= 0 && !(fds[1].revents & POLLIN)) continue;
    winlayer::RequestPump(gui_thread_);
    std::unique_lock lock(mutex_);
    pumped_.wait(lock, [&] { return stopping_ || generation_ != seen; });
  }
}

}  // namespace present::internal
