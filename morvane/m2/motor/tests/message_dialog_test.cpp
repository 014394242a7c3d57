// The please-wait dialog: its set-up, its Cancel, its thread, and requests
// that come after it has gone. It is photographed on a display by
// please_wait_display_test.cpp.
#include "morvane/m2/motor/message_dialog.h"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "morvane/m2/motor/please_wait.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/win/send.h"
#include "platform/win/system_info.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace {

std::string TextOf(HWND hwnd) {
  char text[256] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

TEST(MessageDialog, IsSetUpCentredAsTheSearchDialogWithoutCancel) {
  TMessageDialog dialog(nullptr, nullptr);
  ASSERT_TRUE(dialog.Create());
  const HWND hwnd = dialog.GetHandle();
  EXPECT_EQ(TextOf(hwnd), "Search...");
  EXPECT_EQ(TextOf(GetDlgItem(hwnd, kMessageDialogText)), "Searching USB ports.  \n\nPlease Wait.");
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, IDCANCEL)));
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2);
  // 180 × 62 dialog units of "MS Sans Serif" 10, wider than tall.
  EXPECT_GT(rect.right - rect.left, 2 * (rect.bottom - rect.top));

  dialog.SetCaption("Init COM3...");
  EXPECT_EQ(TextOf(hwnd), "Init COM3...");
  dialog.CmOk();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(dialog.GetHandle(), nullptr);
  dialog.Destroy();  // once is enough
}

TEST(MessageDialog, CancelSetsTheFlagAndClosesAtOnce) {
  std::atomic<bool> cancel{false};
  TMessageDialog dialog(&cancel, nullptr);
  ASSERT_TRUE(dialog.Create());
  const HWND hwnd = dialog.GetHandle();
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, IDCANCEL)));
  SendMessage(GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_TRUE(cancel);
  EXPECT_FALSE(IsWindow(hwnd));
  dialog.SetMessage("gone");  // nothing left to change
  dialog.SetCaption("gone");
}

TEST(PleaseWait, RunsInItsOwnThreadAndShowsTheWaitingCodesTexts) {
  MessageDialogThreadParamStruct param;
  param.CancelFlag = true;  // the thread clears it
  param.CanCancel = false;
  std::unique_ptr<PleaseWaitThread> wait = PleaseWaitThread::Start(param);
  ASSERT_TRUE(wait);
  const HWND dialog = wait->dialog();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(param.CancelFlag);
  EXPECT_NE(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDCANCEL)));
  // The first text set after the dialog is up is the one shown.
  wait->SetMessage("Initializing Translation Table.\n\nPlease Wait.");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kMessageDialogText)), "Initializing Translation Table.\n\nPlease Wait.");
  wait->SetCaption("Move To Start Point...");
  EXPECT_EQ(TextOf(dialog), "Move To Start Point...");
  wait->CaptureMouse();
  wait->CmOk();
  wait.reset();  // waits for the thread
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(param.CancelFlag);
}

// Cancel closes the dialog in its thread; what the waiting code does after
// that reaches nothing, and ending twice is harmless.
TEST(PleaseWait, AfterCancelTheWaitingCodesRequestsReachNothing) {
  MessageDialogThreadParamStruct param;
  param.CanCancel = true;
  std::unique_ptr<PleaseWaitThread> wait = PleaseWaitThread::Start(param);
  ASSERT_TRUE(wait);
  const HWND dialog = wait->dialog();
  wait->SetMessage("Initializing Translation Table.\n\nPlease Wait.");
  wait->SetCaption("Move To Calibration Point...");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDCANCEL)));

  SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);  // as the user's click
  EXPECT_TRUE(param.CancelFlag);
  EXPECT_FALSE(IsWindow(dialog));
  // Its thread is done with it at once (it was woken, not left in its loop).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (wait->dialog() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_EQ(wait->dialog(), nullptr);
  wait->SetMessage("Initializing Filter Wheel.  \n\nPlease Wait.");
  wait->SetCaption("Close Shutter...");
  wait->CaptureMouse();
  wait->CmOk();
  wait->CmOk();
  wait.reset();
  EXPECT_TRUE(param.CancelFlag);
}

TEST(PleaseWait, ClosingFromTheWaitingSideEndsTheThread) {
  MessageDialogThreadParamStruct param;
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<PleaseWaitThread> wait = PleaseWaitThread::Start(param);
    ASSERT_TRUE(wait);
    EXPECT_TRUE(IsWindow(wait->dialog()));
  }  // each one's end closes and joins it
}

}  // namespace
