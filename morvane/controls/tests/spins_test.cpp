/*
 * Steps the spins by the scroll messages their control sends to its parent, and once by a real
 * mouse click. A step takes the number from the linked field, moves it by the spin's increment
 * within its bounds, writes it back to the field and returns the control to its middle position.
 * The end of the click is a message of its own, and it is that message which announces the value
 * to the parent. Tests that look at announcements therefore depend on this order.
 */
#include "morvane/controls/spins.h"

#include <gtest/gtest.h>

#include "morvane/controls/tests/controls_fixture.h"
#include "testing/ui_input.h"

namespace {

using Spins = controls_test::Bar;

// One click as the control reports it: the new position, then the end.
void Click(TSpin& spin, bool up, bool end = true) {
  // The messages go to the parent, with the spin's handle as the last parameter, because that is
  // how a scroll control reports. The parent passes them on to the spin.
  const HWND parent = spin.GetParentH();
  // The control rests at position 1, so 2 reads as one step up and 0 as one step down.
  const WPARAM step = MAKEWPARAM(SB_THUMBPOSITION, up ? 2 : 0);
  ::SendMessage(parent, WM_VSCROLL, step, reinterpret_cast<LPARAM>(spin.GetHandle()));
  // Leaving out the end keeps the click open, as with an arrow that is held down, and nothing is
  // announced yet.
  if (end) ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 1), reinterpret_cast<LPARAM>(spin.GetHandle()));
}

TEST_F(Spins, ADoubleSpinStepsOntoItsGridAndStopsAtItsBounds) {
  auto* snapped = new TDblEdit(bar_, "", 101, 102, 0, 0, 100, 24, 16, 1);
  auto* snap = new TDblSpin(bar_, 102, 0.5, 0.0, 2.2, snapped, true);
  auto* free = new TDblEdit(bar_, "", 103, 104, 150, 0, 100, 24, 16, 2);
  auto* plain = new TDblSpin(bar_, 104, 0.01, 0.0, 5.0, free, false);
  Make();
  // With a step of 0.5 and bounds 0.0 to 2.2, going up from 2.0 would reach 2.5 and stops at 2.2.
  // The bound wins over the grid. The unsnapped spin moves by 0.01 from where the text stands,
  // once the text has its two decimals.
  const struct {
    TDblEdit* edit;
    TDblSpin* spin;
    const char* from;
    bool up;
    const char* to;
  } kCases[] = {
      {snapped, snap, "1.3", true, "2.0"},   // 1.8 snapped
      {snapped, snap, "1.3", false, "1.0"},  // 1.5 is not below 1.3: one step more
      {snapped, snap, "1.0", false, "0.5"},
      {snapped, snap, "2.0", true, "2.2"},  // the bound exactly, off the grid
      {snapped, snap, "0.0", false, "0.0"},
      {free, plain, "1.23456", false, "1.23"},  // the first click only shows the decimals
      {free, plain, "1.23", false, "1.22"},
      {free, plain, "4.995", true, "5.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + (c.up ? " up" : " down"));
    c.edit->SetText(c.from);
    Click(*c.spin, c.up);
    EXPECT_EQ(c.edit->GetText(), c.to);
    EXPECT_EQ(c.spin->GetPos(), 1) << "back at rest";
  }
}

TEST_F(Spins, AnIntegerSpinTakesItsGridTowardZeroAndWraps) {
  auto* edit = new TIntEdit(bar_, "", 101, 102, 0, 0, 100, 24, 8);
  auto* spin = new TIntSpin(bar_, 102, 5, -100, 100, edit);
  auto* wrapped = new TIntEdit(bar_, "", 103, 104, 150, 0, 100, 24, 8);
  auto* wrap = new TIntSpin(bar_, 104, 5, 0, 20, wrapped, true);
  Make();
  // Up from 7 gives 10 and up from -7 gives 0: the sums 12 and -2, cut toward zero to a multiple
  // of 5. Without wrapping, 100 stays 100; with it, 20 goes on to 0 and 0 goes back to 20.
  const struct {
    TIntEdit* edit;
    TIntSpin* spin;
    int from;
    bool up;
    int to;
  } kCases[] = {
      {edit, spin, 7, true, 10},       {edit, spin, 7, false, 5},    {edit, spin, 5, false, 0},
      {edit, spin, -7, true, 0},       {edit, spin, -7, false, -12}, {edit, spin, 100, true, 100},
      {edit, spin, -100, false, -100}, {wrapped, wrap, 20, true, 0}, {wrapped, wrap, 0, false, 20},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
    c.edit->SetValue(c.from);
    Click(*c.spin, c.up);
    EXPECT_EQ(c.edit->GetValue(), c.to);
    EXPECT_EQ(c.spin->GetValue(), c.to);
  }
  // No step and a step past the int's end stay defined.
  EXPECT_EQ(TIntSpin::Step(7, true, 0, 0, 10, false), 7);
  // Adding 5 to the largest int would overflow, which is undefined in C++, so the step has to be
  // limited before the sum is formed in an int.
  EXPECT_EQ(TIntSpin::Step(2147483647, true, 5, 0, 2147483647, false), 2147483647);
}

TEST_F(Spins, TheEndOfAClickAnnouncesTheValueOnce) {
  auto* edit = new TIntEdit(bar_, "", 101, 102, 0, 0, 100, 24, 8);
  edit->SetValidator(new TIntValidator(0, 50));
  auto* spin = new TIntSpin(bar_, 102, 1, 0, 50, edit);
  auto* alone = new TIntSpin(bar_, 103, 1, -90, 90, nullptr);
  Make();
  edit->SetValue(3);
  testing_kit::MessageRecorder recorder;
  Click(*spin, true, false);
  Click(*spin, true, false);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(Notices(recorder).empty()) << "not on each step";
  ::SendMessage(bar_->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 1),
                reinterpret_cast<LPARAM>(spin->GetHandle()));
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->GetValue(), 5);
  // Two steps from 3 give 5 but a single notice, and it carries the field's id 101, not the spin's
  // 102. The parent can treat it like Enter in the field.
  const std::vector<std::pair<UINT, WPARAM>> once{{morvane::kFieldEnter, 101}};
  EXPECT_EQ(Notices(recorder), once);

  // Without a buddy the spin sends its own id, at once.
  recorder.Clear();
  // Nothing is pumped before the notice is looked for: it was sent and not posted, so it arrived
  // during the click.
  Click(*alone, false);
  const auto messages = recorder.For(bar_->GetHandle());
  ASSERT_EQ(Notices(recorder).size(), 1u);
  EXPECT_EQ(Notices(recorder)[0].second, 103u);
  EXPECT_EQ(alone->GetValue(), -1);
  for (const auto& m : messages) {
    if (m.message == morvane::kFieldEnter) {
      EXPECT_EQ(m.delivery, testing_kit::Delivery::kSent);
    }
  }

  // A cleared focus flag ignores clicks.
  spin->SetFocus(false);
  Click(*spin, true);
  EXPECT_EQ(edit->GetValue(), 5);
}

TEST_F(Spins, ARealClickOnTheUpperArrowStepsTheField) {
  auto* edit = new TIntEdit(bar_, "", 101, 102, 10, 10, 100, 24, 8);
  auto* spin = new TIntSpin(bar_, 102, 1, 0, 9, edit, true);
  Make();
  edit->SetValue(9);
  testing_kit::MessageRecorder recorder;
  const TRect rect = spin->GetClientRect();
  // Two pixels below the top edge, in the middle, lies the upper arrow. The spin wraps in 0 to 9,
  // so 9 steps to 0, and press and release together give one notice.
  testing_kit::Click(spin->GetHandle(), POINT{rect.Width() / 2, 2});
  testing_kit::PumpWaiting();
  EXPECT_EQ(edit->GetText(), "0");
  EXPECT_EQ(Notices(recorder).size(), 1u);
}

TEST_F(Spins, ATimeSpinStepsSecondsUpToItsLargestCount) {
  auto* edit = new TTimeEdit(bar_, "", 101, 102, 0, 0, 100, 24, 16);
  auto* spin = new TTimeSpin(bar_, 102, edit);
  Make();
  // One below the largest count: the first click reaches 3602439, the second stays there, as a
  // time spin does not wrap. It stops at 0 in the same way.
  edit->SetValue(TTimeSpin::kMaxSeconds - 1);
  Click(*spin, true);
  EXPECT_EQ(edit->GetText(), "1000:40:39");
  Click(*spin, true);
  EXPECT_EQ(edit->GetValue(), 3602439);
  edit->SetValue(0);
  Click(*spin, false);
  EXPECT_EQ(edit->GetText(), ":00");
  edit->SetValue(59);
  Click(*spin, true);
  EXPECT_EQ(edit->GetText(), "1:00");
}

}  // namespace
