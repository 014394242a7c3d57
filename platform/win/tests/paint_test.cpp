// The update region and WM_PAINT.
#include "platform/win/paint.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"

namespace {

using testing_kit::MessageRecorder;
using testing_kit::Posted;
using testing_kit::RecordedMessage;
using testing_kit::Sent;
using win_test::TestWindow;
using win_test::WindowOptions;

// Has no border or caption, so its client area is the full 100 x 80 that the expected rectangles
// count on.
WindowOptions VisibleChild(HWND parent) { return WindowOptions{WS_CHILD | WS_VISIBLE, 0, parent, {0, 0, 100, 80}}; }

TEST(Paint, AnInvalidWindowIsPaintedOnceAfterThePostedMessages) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE});
  TestWindow window({}, VisibleChild(frame));
  testing_kit::PumpWaiting();  // the paint of showing them
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  EXPECT_TRUE(InvalidateRect(window, nullptr, TRUE));
  // Posted after the invalidation yet received before the paint, because WM_PAINT is only handed
  // out once no posted message is left.
  PostMessage(window, WM_USER, 1, 2);
  testing_kit::PumpWaiting();
  // The procedure leaves WM_PAINT to DefWindowProc, which validates (and, with
  // the drawing layer linked in, sends WM_ERASEBKGND from BeginPaint on the way).
  std::vector<RecordedMessage> posted;
  // Keeps only the posted messages, so the result is the same whether or not an erase message is
  // sent during the paint.
  for (const RecordedMessage& m : recorder.For(window)) {
    if (m.delivery == testing_kit::Delivery::kPosted) posted.push_back(m);
  }
  EXPECT_EQ(posted, (std::vector<RecordedMessage>{Posted(window, WM_USER, 1, 2), Posted(window, WM_PAINT, 0, 0)}));
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}

// The region is used up when WM_PAINT is delivered, not when the procedure validates it. The first
// paint invalidates again and so brings a second; the second does not, and the pump runs dry at 2
// instead of looping.
TEST(Paint, AProcedureThatIgnoresPaintIsNotAskedAgainButOneThatInvalidatesIs) {
  int paints = 0;
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE});
  TestWindow window(
      [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT) return std::nullopt;
        // The first paint asks for one more; neither validates.
        if (++paints == 1) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      },
      VisibleChild(frame));
  testing_kit::PumpWaiting();
  EXPECT_EQ(paints, 2);
}

// One box stands for the whole region, so adding grows it to cover both parts: a and b give 10, 5
// to 40, 20, including area that neither covered.
TEST(Paint, TheUpdateRegionIsTheBoundingBoxOfWhatWasInvalidated) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE});
  TestWindow window({}, VisibleChild(frame));
  testing_kit::PumpWaiting();
  const RECT a{10, 10, 20, 20};
  const RECT b{30, 5, 40, 15};
  const RECT outside{90, 70, 200, 200};
  InvalidateRect(window, &a, FALSE);
  InvalidateRect(window, &b, FALSE);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update, (RECT{10, 5, 40, 20}));
  // Clipping leaves 90, 70 to 100, 80, which stretches the box to the client area's corner.
  InvalidateRect(window, &outside, FALSE);  // clipped to the 100 x 80 client area
  GetUpdateRect(window, &update, FALSE);
  EXPECT_EQ(update, (RECT{10, 5, 100, 80}));
  // The band spans the full width and covers the top edge, so the box can shrink: its top goes
  // from 5 to 10.
  const RECT top_band{0, 0, 100, 10};
  ValidateRect(window, &top_band);
  GetUpdateRect(window, &update, FALSE);
  EXPECT_EQ(update, (RECT{10, 10, 100, 80}));
  const RECT hole{40, 40, 50, 50};  // a box cannot lose its middle
  ValidateRect(window, &hole);
  GetUpdateRect(window, &update, FALSE);
  EXPECT_EQ(update, (RECT{10, 10, 100, 80}));
  ValidateRect(window, nullptr);
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 0, 0}));
  // What BeginPaint takes: the region and whether to erase, once.
  InvalidateRect(window, &a, FALSE);
  // Only this call asks for an erase. One such request is enough for the whole region, whatever
  // the earlier call said.
  InvalidateRect(window, &b, TRUE);
  const std::optional<winlayer::UpdateRegion> region = winlayer::TakeUpdateRegion(window);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->bounds, (RECT{10, 5, 40, 20}));
  EXPECT_TRUE(region->erase);
  // Taking the region also clears it, so a second take finds nothing.
  EXPECT_FALSE(winlayer::TakeUpdateRegion(window).has_value());
}

// An invalidation made while hidden is dropped, not kept for later. The full rectangle after
// ShowWindow comes from the showing itself.
TEST(Paint, HiddenWindowsAreNotPaintedAndShowingInvalidatesAll) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE});
  TestWindow window({}, WindowOptions{WS_CHILD, 0, frame, {0, 0, 100, 80}});
  testing_kit::PumpWaiting();
  RECT update{};
  InvalidateRect(window, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  ShowWindow(window, SW_SHOW);
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 100, 80}));
  ShowWindow(frame, SW_HIDE);  // hiding the parent drops the child's region too
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  // Created only after the parent is hidden, so an empty record means that neither window was
  // painted from then on.
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(recorder.All().empty());
}

TEST(Paint, DestroyingAChildInvalidatesWhatItCovered) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE});
  TestWindow below({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, frame, {0, 0, 100, 80}});
  HWND above = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 10, 40, 30, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(above, nullptr);
  testing_kit::PumpWaiting();
  RECT update{};
  // Nothing may be pending beforehand, or the rectangle below could not be put down to the
  // destroyed window.
  ASSERT_FALSE(GetUpdateRect(below, &update, FALSE));
  DestroyWindow(above);
  EXPECT_TRUE(GetUpdateRect(below, &update, FALSE));
  // The sibling stood at 20, 10 and was 40 x 30, so it ends at 60, 40. The window below starts at
  // the parent's origin, so no shift is needed.
  EXPECT_EQ(update, (RECT{20, 10, 60, 40}));
}

// The paints are sent directly instead of through the queue, and they use up both regions, so
// pumping afterwards delivers nothing more.
TEST(Paint, UpdateWindowPaintsAtOnceParentFirst) {
  TestWindow frame({}, WindowOptions{WS_POPUP | WS_VISIBLE});
  TestWindow window({}, VisibleChild(frame));
  testing_kit::PumpWaiting();
  InvalidateRect(frame, nullptr, FALSE);
  InvalidateRect(window, nullptr, FALSE);
  MessageRecorder recorder(MessageRecorder::Mode::kReceived);
  EXPECT_TRUE(UpdateWindow(frame));
  EXPECT_EQ(recorder.All(), (std::vector<RecordedMessage>{Sent(frame, WM_PAINT), Sent(window, WM_PAINT)}));
  recorder.Clear();
  testing_kit::PumpWaiting();
  EXPECT_TRUE(recorder.All().empty());
}

}  // namespace
