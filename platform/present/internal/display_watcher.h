// A thread that sleeps in poll() on the display connection and asks the GUI
// thread to pump when it becomes readable; it then waits for that pump before
// it looks again, so an unread connection never makes it spin. Without a
// connection to watch (a display server the layer cannot reach by file
// descriptor) it asks every kFallbackPeriodMs instead.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/win/kernel/windef.h"

namespace present::internal {

class DisplayWatcher {
 public:
  static constexpr int kFallbackPeriodMs = 15;

  explicit DisplayWatcher(DWORD gui_thread) : gui_thread_(gui_thread) {}
  ~DisplayWatcher();
  DisplayWatcher(const DisplayWatcher&) = delete;
  DisplayWatcher& operator=(const DisplayWatcher&) = delete;

  // Starts watching `fd` (-1: no connection to watch). Once.
  void Start(int fd);
  bool started() const { return thread_.joinable(); }
  // The GUI thread has read the connection: the watcher may look again.
  void Pumped();
  // Ends the thread (before the connection is closed). Again: nothing.
  void Stop();

 private:
  void Run(int fd);

  const DWORD gui_thread_;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable pumped_;
  std::uint64_t generation_ = 0;  // under mutex_
  bool stopping_ = false;         // under mutex_
};

}  // namespace present::internal
