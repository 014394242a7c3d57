// The move-waiting thread on a pseudo-terminal with modem lines (the ring
// indicator on while a move is under way), on the real clock.
#include "tablix/motion/wait_move.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/win/files.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/pty_modem_lines.h"
#include "platform/win/serial_port.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

namespace tablix {
namespace {

class WaitMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ::grantpt(master_);
    ::unlockpt(master_);
    lines_ = winlayer::PseudoTerminalLines::Create(::ptsname(master_));
    ASSERT_TRUE(lines_);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string device = ::ptsname(master_);
    RegSetValueEx(key, "COM7", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                  static_cast<DWORD>(device.size() + 1));
    RegCloseKey(key);
    port_ = CreateFile("COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    CloseHandle(port_);
    lines_.reset();
    ::close(master_);
  }
  vcl::TApplication app_;
  int master_ = -1;
  std::unique_ptr<winlayer::PseudoTerminalLines> lines_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(WaitMoveTest, NoMoveUnderWaySetsTheFlagAtOnce) {
  std::atomic<bool> done{false};
  TWaitMove wait(port_, true, &done, nullptr);
  wait.WaitFor();
  EXPECT_TRUE(done.load());
}

TEST_F(WaitMoveTest, AWindowHearsOfTheEndAfterThePauseTheRegistryGives) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\Debug\\ZTrackBar", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD pause = 5;
  RegSetValueEx(key, "PAUSE_A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pause), sizeof pause);
  RegCloseKey(key);
  int told = 0;
  win_test::TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != kMoveFinished) return std::nullopt;
    ++told;
    return 0;
  });
  lines_->SetModemStatus(MS_RING_ON | MS_DSR_ON);
  TWaitMove wait(port_, false, nullptr, window);
  EXPECT_EQ(wait.Pause(), 5u);
  wait.Resume();
  // The move ends: CTS comes on.
  lines_->SetModemStatus(MS_CTS_ON | MS_DSR_ON);
  wait.WaitFor();
  EXPECT_TRUE(testing_kit::PumpUntil([&] { return told == 1; }, 10000));
}

TEST_F(WaitMoveTest, AWaitToldToStopGivesUpWithoutNotice) {
  lines_->SetModemStatus(MS_RING_ON | MS_DSR_ON);
  std::atomic<bool> done{false};
  TWaitMove wait(port_, true, &done, nullptr);
  // Whether it is already waiting or not yet, its next look sees the request.
  wait.Terminate();
  wait.WaitFor();
  EXPECT_FALSE(done.load());
}

}  // namespace
}  // namespace tablix
