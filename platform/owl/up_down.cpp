/*
 * Wraps the up-down and track bar controls in objects that can be configured before their windows
 * exist. Setters for range, position and ticks store the value in a field and also send it if
 * there is a window; SetupWindow sends the stored values once the window is made. The matching
 * getters ask the live control, which the user may have moved, and use the fields only without a
 * window.
 */
#include "platform/owl/up_down.h"

#include "platform/ui/track_bar.h"
#include "platform/ui/up_down.h"

TUpDown::TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module), Buddy(buddy) {
  // Assigned rather than or-ed, so nothing of the base's style remains. UDS_SETBUDDYINT makes the
  // control write its position into the buddy's text.
  Attr.Style = WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS;
}

TUpDown::TUpDown(TWindow* parent, int resourceId, TWindow* buddy, TModule* module)
    : TControl(parent, resourceId, module), Buddy(buddy) {}

LPCSTR TUpDown::GetClassName() { return UPDOWN_CLASS; }

void TUpDown::SetupWindow() {
  TControl::SetupWindow();
  // Children are created in the order they were made, so a sibling buddy has a handle here only if
  // it was constructed first. The buddy is attached before the position is sent, so that it shows
  // that position.
  if (Buddy && Buddy->GetHandle()) SetBuddy(Buddy->GetHandle());
  SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(Lower), Upper);
  SendMessage(UDM_SETPOS32, 0, Pos);
}

void TUpDown::SetRange(int lower, int upper) {
  Lower = lower;
  Upper = upper;
  if (HWindow) SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

void TUpDown::GetRange(int& lower, int& upper) const {
  lower = Lower;
  upper = Upper;
  if (HWindow) SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

int TUpDown::SetPos(int pos) {
  // Read before the change, so the result is where the user left the control, not the last value
  // set here.
  const int old = GetPos();
  Pos = pos;
  if (HWindow) SendMessage(UDM_SETPOS32, 0, pos);
  return old;
}

int TUpDown::GetPos() const { return HWindow ? static_cast<int>(SendMessage(UDM_GETPOS32)) : Pos; }

void TUpDown::SetBuddy(HWND buddy) {
  if (HWindow) SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy));
}

HWND TUpDown::GetBuddy() const { return reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)); }

int TUpDown::SetBase(int base) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base))); }

TSlider::TSlider(TWindow* parent, int id, int x, int y, int w, int h, bool vertical, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style |= TBS_AUTOTICKS | (vertical ? TBS_VERT : TBS_HORZ);
}

TSlider::TSlider(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module) {}

LPCSTR TSlider::GetClassName() { return TRACKBAR_CLASS; }

void TSlider::SetupWindow() {
  TControl::SetupWindow();
  // Both ends travel in one LPARAM as 16-bit words, the lower end in the low word: 0 to 100 is
  // sent as 0x00640000.
  SendMessage(TBM_SETRANGE, FALSE, MAKELPARAM(static_cast<WORD>(Min), static_cast<WORD>(Max)));
  // Sent after the range, because a track bar holds its position within the range it has at that
  // moment.
  SendMessage(TBM_SETPOS, TRUE, Position);
  // A gap of 0, the initial value, leaves the control's own tick spacing.
  if (TicGap > 0) SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(TicGap));
}

void TSlider::SetRange(int min, int max) {
  Min = min;
  Max = max;
  if (HWindow) SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(min), static_cast<WORD>(max)));
}

void TSlider::GetRange(int& min, int& max) const {
  min = HWindow ? static_cast<int>(SendMessage(TBM_GETRANGEMIN)) : Min;
  max = HWindow ? static_cast<int>(SendMessage(TBM_GETRANGEMAX)) : Max;
}

void TSlider::SetPosition(int position) {
  Position = position;
  if (HWindow) SendMessage(TBM_SETPOS, TRUE, position);
}

int TSlider::GetPosition() const { return HWindow ? static_cast<int>(SendMessage(TBM_GETPOS)) : Position; }

void TSlider::SetRuler(int ticGap) {
  TicGap = ticGap;
  if (HWindow && ticGap > 0) SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(ticGap));
}
