// A serial port for tests: a pseudo-terminal registered as COM7, with
// helpers to act as the device at its far end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/serial_port.h"

namespace win_testing {

using Clock = std::chrono::steady_clock;

inline void MapPort(const char* port, const std::string& device) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, port, 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                          static_cast<DWORD>(device.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// A pseudo-terminal whose far end (the master) stands for the device on the
// other side of the cable; the near end is registered as COM7.
class PseudoTerminalPort : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    termios raw{};
    ::tcgetattr(master_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master_, TCSANOW, &raw);
    MapPort("COM7", ::ptsname(master_));
  }
  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    if (master_ >= 0) ::close(master_);
  }

  HANDLE Open(const char* name = "COM7", DWORD flags = 0) {
    return CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  }
  void OpenPort(DWORD flags = 0) {
    port_ = Open("COM7", flags);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant) {
    COMMTIMEOUTS timeouts{interval, multiplier, constant, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
  }
  // Bytes the device sent, as seen queued at the port (the pty moves them asynchronously).
  void WaitQueued(DWORD count) {
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    COMSTAT stat{};
    DWORD errors = 0;
    while (ClearCommError(port_, &errors, &stat) && stat.cbInQue < count && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(stat.cbInQue, count);
  }
  std::string DeviceReads(std::size_t count) {
    std::string text;
    while (text.size() < count) {
      pollfd entry{master_, POLLIN, 0};
      if (::poll(&entry, 1, 10000) <= 0) break;
      char chunk[512];
      const ssize_t got = ::read(master_, chunk, std::min(sizeof chunk, count - text.size()));
      if (got <= 0) break;
      text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
  }
  void DeviceWrites(const std::string& text) {
    ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  int master_ = -1;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

}  // namespace win_testing
