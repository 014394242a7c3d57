/*
 * Sets up an outside client for the tests: a hidden-size window whose procedure stores replies in
 * one static list, and a StartingMode as the client's capture. The constructor must fetch the
 * registered message number before SetUp sends it to the frame with the window's handle.
 */
#include "morvane/client/tests/outside_fixture.h"

#include "platform/win/window.h"

namespace outside_test {

namespace {

std::vector<std::pair<WPARAM, LPARAM>>& ReceivedReplies() {
  static std::vector<std::pair<WPARAM, LPARAM>> replies;
  return replies;
}

LRESULT ReplyProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT buffers = morvane::shell::Values().MyMessageNumber;
  // Until the number is set it is 0, which equals WM_NULL, so a null message would otherwise count
  // as a reply.
  if (buffers != 0 && message == buffers) {
    ReceivedReplies().emplace_back(wParam, lParam);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

ReplyWindow::ReplyWindow() {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = ReplyProcedure;
  window_class.lpszClassName = "OutsideReplies";
  RegisterClass(&window_class);
  hwnd_ = CreateWindow("OutsideReplies", "outside", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The list outlives each window, so replies from an earlier test are dropped here.
  ReceivedReplies().clear();
}

ReplyWindow::~ReplyWindow() {
  DestroyWindow(hwnd_);
  ReceivedReplies().clear();
}

std::vector<std::pair<WPARAM, LPARAM>> ReplyWindow::Take() {
  std::vector<std::pair<WPARAM, LPARAM>> taken;
  taken.swap(ReceivedReplies());
  return taken;
}

OutsideTest::OutsideTest()
    : modes_([](morvane::Neighbours& n) {
        n.make_capture = [](morvane::CaptureKind, const morvane::CaptureRequest& request) {
          return std::make_unique<StartingMode>(request);
        };
      }) {
  config_->SetM2Toolbar(&toolbar_);
  MiscStruct misc = config_->GetMisc();
  misc.FrameGrabberModel = 401;
  config_->SetMisc(misc);
  M2Struct m2 = config_->GetM2();
  // From 1 the mode goes to 0 and back to 1; from 0 it goes to 1 and the second set repeats it.
  m2.M2Mode = m2.M2Mode == 1 ? 0 : 1;  // another kind of capture object: the starting one
  config_->SetM2(m2);
  Pump();
  m2.M2Mode = 1;
  config_->SetM2(m2);
  Pump();
  // Null when the capture is of another kind, which SetUp checks.
  mode_ = dynamic_cast<StartingMode*>(client_->GetCapture());
  morvane::shell::Values().MyMessageNumber = RegisterWindowMessage(morvane::shell::kBuffersMessageName);
  frame_ = app_->GetMainWindow()->GetHandle();
}

OutsideTest::~OutsideTest() {
  config_->SetRunning(false);
  // toolbar_ is destroyed before the base fixture, so the configuration must not keep its address.
  config_->SetM2Toolbar(nullptr);
}

void OutsideTest::SetUp() {
  ASSERT_NE(mode_, nullptr);
  ASSERT_EQ(SendMessage(frame_, morvane::shell::Values().MyMessageNumber, 0, reinterpret_cast<LPARAM>(outside_.hwnd())),
            0);
  ASSERT_TRUE(morvane::OutsideClientRegistered());
}

}  // namespace outside_test
