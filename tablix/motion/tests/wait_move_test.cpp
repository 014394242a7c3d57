// The move-waiting thread on a pseudo-terminal with modem lines (the ring
// indicator on while a move is under way), on the real clock.
#include "tablix/motion/wait_move.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/win/files.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/pty_modem_lines.h"
#include "platform/win/serial_port.h"
#include "testing/serial_fixture.h"
#include "testing/message_pump.h"
#include "testing/test_window.h"

namespace tablix {
namespace {

class WaitMoveTest : public win_testing::PseudoTerminalPort {
 protected:
  void SetUp() override {
    PseudoTerminalPort::SetUp();
    lines_ = winlayer::PseudoTerminalLines::Create(::ptsname(master_));
    ASSERT_TRUE(lines_);
    OpenPort(FILE_FLAG_OVERLAPPED);
  }
  void TearDown() override {
    // The port goes before the lines it reads.
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(port_, INVALID_HANDLE_VALUE));
    lines_.reset();
    PseudoTerminalPort::TearDown();
  }
  vcl::TApplication app_;
  std::unique_ptr<winlayer::PseudoTerminalLines> lines_;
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
