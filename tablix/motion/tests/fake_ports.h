// Serial ports for tests: pseudo-terminals registered as COM1 to COM4 whose
// far ends play older single-axis controllers. A controller that answers
// says "B=0025\r\n" to "? B\r"; every port keeps what it received. A thread
// of its own serves the far ends until the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "testing/serial_fixture.h"

namespace tablix_test {

class FakePorts {
 public:
  // Ports 1 to 4; those in `answering` answer the status query.
  explicit FakePorts(std::set<int> answering) : answering_(std::move(answering)) {
    for (int digit = 1; digit <= 4; ++digit) {
      const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      EXPECT_GE(master, 0);
      ::grantpt(master);
      ::unlockpt(master);
      termios raw{};
      ::tcgetattr(master, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(master, TCSANOW, &raw);
      masters_[digit] = master;
      const std::string name = "COM" + std::to_string(digit);
      const std::string device = ::ptsname(master);
      // Held open, so that a master whose port no program has open does not
      // report a hang-up, which would end every poll at once.
      keepers_.push_back(::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
      EXPECT_GE(keepers_.back(), 0);
      win_testing::MapPort(name.c_str(), device);
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakePorts() {
    stop_ = true;
    thread_.join();
    for (auto& [digit, master] : masters_) ::close(master);
    for (int keeper : keepers_) ::close(keeper);
  }

  // Everything port `digit` received so far.
  std::string Received(int digit) {
    std::lock_guard lock(mutex_);
    return received_[digit];
  }

 private:
  void Serve() {
    while (!stop_) {
      std::vector<pollfd> fds;
      for (auto& [digit, master] : masters_) fds.push_back({master, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      int i = 0;
      for (auto& [digit, master] : masters_) {
        if (fds[static_cast<std::size_t>(i++)].revents & POLLIN) {
          char buffer[64];
          const ssize_t n = ::read(master, buffer, sizeof buffer);
          if (n <= 0) continue;
          std::lock_guard lock(mutex_);
          std::string& seen = received_[digit];
          const bool asked_before = seen.find("? B\r") != std::string::npos;
          seen.append(buffer, static_cast<std::size_t>(n));
          if (!asked_before && seen.find("? B\r") != std::string::npos && answering_.contains(digit)) {
            (void)!::write(master, "B=0025\r\n", 8);
          }
        }
      }
    }
  }

  const std::set<int> answering_;
  std::map<int, int> masters_;
  std::vector<int> keepers_;
  std::mutex mutex_;
  std::map<int, std::string> received_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tablix_test
