/*
 * Turns the scroll messages of an up-down control into steps of a number. Each number spin reads
 * its buddy's text afresh, so typed digits count, then steps, writes the result back through the
 * buddy's SetValue and repaints it. That SetValue also stores the number in the spin the buddy
 * finds by its id, so Value can change during the call. The end of a click runs the same path
 * without a step before EndClick.
 */
#include "morvane/controls/spins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "morvane/controls/number_edits.h"
#include "morvane/records/messages.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

// An up-down control reports a step as SB_THUMBPOSITION with the new position, and the release of
// the arrow as SB_ENDSCROLL.
constexpr UINT kClickStep = SB_THUMBPOSITION;  // 4
constexpr UINT kClickEnd = SB_ENDSCROLL;       // 8

// Above the resting position 1 is the upper arrow, below it the lower.
int Direction(UINT position) {
  // The position travels as 16 bits, so it is narrowed and given its sign back: 0xFFFF becomes -1
  // and counts as the lower arrow.
  const auto signed_position = static_cast<std::int16_t>(static_cast<std::uint16_t>(position));
  return signed_position > 1 ? 1 : (signed_position < 1 ? -1 : 0);
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TSpin, TUpDown)
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;
// clang-format on

TSpin::TSpin(TWindow* parent, int id, TWindow* buddy, TModule* module)
    : TUpDown(parent, id, 0, 0, 16, 24, buddy, module) {
  // No tab stop, and the control never writes its own position into the buddy.
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

// Changes the range of the control's own position, not the bounds that limit a number spin's
// Value; the other end is read first so that it survives.
void TSpin::SetSpinMin(int min) {
  int lower = 0, upper = 0;
  GetRange(lower, upper);
  SetRange(min, upper);
}

void TSpin::SetSpinMax(int max) {
  int lower = 0, upper = 0;
  GetRange(lower, upper);
  SetRange(lower, max);
}

void TSpin::EvVScroll(UINT, UINT, HWND) { DefaultProcessing(); }

// Without the return to 1 the position would stay at an end of 0..2, with no room for another step
// the same way. The Return goes through TTEdit::EvChar, so a text its validator refuses is not
// announced.
void TSpin::EndClick(TWindow& buddy) {
  SetPos(1);
  buddy.SendMessage(EM_SETSEL, 0, -1);
  buddy.HandleMessage(WM_CHAR, VK_RETURN, 0);
}

void TSpin::Redraw(TWindow& buddy) {
  if (buddy.GetHandle() == nullptr) return;
  buddy.Invalidate(true);
  buddy.UpdateWindow();
}

TDblSpin::TDblSpin(TWindow* parent, int id, double delta, double min, double max, TWindow* buddy, bool snap,
                   TModule* module)
    : TSpin(parent, id, buddy, module), Snap(snap), Delta(delta), Min(min), Max(max) {
  Attr.Style |= UDS_ALIGNRIGHT;
  SetRange(0, 2);
  SetPos(1);
}

double TDblSpin::Grid(double value) const {
  // No grid without a step; the count of steps is a 32-bit number.
  if (!(Delta > 0.0)) return value;
  // With Delta 0.25, 0.40 gives (0.40 + 0.125) / 0.25 = 2.1, cut to 2 steps, so 0.5.
  const double steps = std::trunc((value + (value >= 0 ? 0.5 : -0.5) * Delta) / Delta);
  // Written as a negated test so that NaN is turned away too; the cast below needs a count that
  // fits.
  if (!(std::fabs(steps) <= INT32_MAX)) return value;
  return static_cast<std::int32_t>(steps) * Delta;
}

void TDblSpin::EvVScroll(UINT scrollCode, UINT position, HWND control) {
  if (!Focus) return;
  auto* buddy = dynamic_cast<TDblEdit*>(Buddy);
  if (buddy == nullptr) {
    TSpin::EvVScroll(scrollCode, position, control);
    return;
  }
  Value = buddy->GetValue();
  if (scrollCode == kClickStep) {
    const int direction = Direction(position);
    if (direction > 0) {
      Value += Delta;
      if (Snap) Value = Grid(Value);
      if (Value > Max) Value = Max;
    } else if (direction < 0) {
      // Moving onto the grid, or onto the shown decimals, may be the step itself.
      const double old = Value;
      // When the buddy's id leads to this spin, this call also replaces Value, which the next line
      // relies on. With Delta 0.5 and Snap, 1.2 moves to 1.0 and that is the whole step; 1.3 moves
      // up to 1.5, which is not below the old value, so Delta comes off and gives 1.0.
      buddy->SetValue(Snap ? Grid(Value) : Value);
      if (!(Value < old)) Value -= Delta;
      if (Value < Min) Value = Min;
    }
  }
  buddy->SetValue(Value);
  Redraw(*buddy);
  // Comes after the final text is written, so the Enter checks the stepped number.
  if (scrollCode == kClickEnd) EndClick(*buddy);
  TSpin::EvVScroll(scrollCode, position, control);
}

TIntSpin::TIntSpin(TWindow* parent, int id, int delta, int min, int max, TWindow* buddy, bool wrap, TModule* module)
    : TSpin(parent, id, buddy, module), Wrap(wrap), Delta(delta), Min(min), Max(max) {
  Attr.Style |= UDS_ALIGNRIGHT | UDS_ARROWKEYS;
  SetRange(0, 2);
  SetPos(1);
}

int TIntSpin::Step(int value, bool up, int delta, int min, int max, bool wrap) {
  // 64 bits, so a step past the int's ends lands on a bound; no grid without a step.
  const std::int64_t d = delta;
  std::int64_t v = value;
  // Integer division drops the remainder toward zero: with a step of 5, going up from 7 gives 12
  // and then 10.
  const auto grid = [d](std::int64_t x) { return d != 0 ? x / d * d : x; };
  if (up) {
    v = grid(v + d);
    if (v > max) v = wrap ? min : max;
  } else {
    const std::int64_t t = grid(v);
    // Dropping to the grid counts as the step if it lowers the value: with a step of 5, 7 goes to
    // 5, while 10 is already on the grid and goes to 5 by subtraction.
    v = t < v ? t : v - d;
    if (v < min) v = wrap ? max : min;
  }
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void TIntSpin::EvVScroll(UINT scrollCode, UINT position, HWND control) {
  if (!Focus) return;
  auto* buddy = dynamic_cast<TIntEdit*>(Buddy);
  if (buddy != nullptr) Value = buddy->GetValue();
  if (scrollCode == kClickStep && Direction(position) != 0)
    Value = Step(Value, Direction(position) > 0, Delta, Min, Max, Wrap);
  if (buddy != nullptr) {
    buddy->SetValue(Value);
    Redraw(*buddy);
  }
  if (scrollCode == kClickEnd) {
    if (buddy != nullptr) {
      EndClick(*buddy);
    } else {
      // With no buddy to take an Enter, the spin resets itself and tells the parent directly. The
      // message is sent, not posted, so the parent handles it while Value already holds the new
      // number.
      SetPos(1);
      if (const HWND parent = GetParentH())
        ::SendMessage(parent, morvane::kFieldEnter, static_cast<WPARAM>(GetId()), 0);
    }
  }
  TSpin::EvVScroll(scrollCode, position, control);
}

TTimeSpin::TTimeSpin(TWindow* parent, int id, TWindow* buddy, TModule* module) : TSpin(parent, id, buddy, module) {
  Attr.Style |= UDS_ALIGNRIGHT;
  SetRange(0, 2);
  SetPos(1);
}

void TTimeSpin::EvVScroll(UINT scrollCode, UINT position, HWND control) {
  // A control that writes its own position into the buddy is left to do so;
  // a display-only spin does not step either.
  auto* buddy = dynamic_cast<TTimeEdit*>(Buddy);
  // Unlike the other two spins, this one passes the message on even when its focus flag is
  // cleared.
  if ((GetStyle() & UDS_SETBUDDYINT) != 0 || !Focus || buddy == nullptr) {
    TSpin::EvVScroll(scrollCode, position, control);
    return;
  }
  Value = buddy->GetValue();
  if (scrollCode == kClickStep && Direction(position) != 0)
    Value = TIntSpin::Step(Value, Direction(position) > 0, Delta, Min, Max, Wrap);
  buddy->SetValue(Value);
  Redraw(*buddy);
  if (scrollCode == kClickEnd) EndClick(*buddy);
  TSpin::EvVScroll(scrollCode, position, control);
}
