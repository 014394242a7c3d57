// The up-down control.
#include "platform/ui/up_down.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gdi/edges.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/internal/tracking.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/subclass.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Passed to FollowPress as the repeat interval while an arrow is held; OnLButtonDown has already
// made the first step by then.
constexpr unsigned kUpDownRepeatMs = 100;

// Declared ahead because SetBuddy needs its address, while its body needs the complete UpDown type
// for StateOf.
LRESULT BuddyKeys(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR reference);

// Holds one control's range, position, number base and buddy. position_ is what messages report,
// but with UDS_SETBUDDYINT the user may have typed over the buddy's text, so Step and the
// get-position messages call ReadBuddy first.
class UpDown final : public ControlBase {
 public:
  UpDown(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {}

  // Answers nullopt for a message this class does not take, which differs from an answer of 0.
  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A step up (+1) or down (-1), asked of the parent first.
  void Step(int direction);
  // Closes a run of steps with SB_ENDSCROLL; called when the arrow or the key is released, not
  // after each repeat.
  void EndStep();

 private:
  // One member per message that Handle does more for than a line or two.
  std::optional<LRESULT> OnLButtonDown(LPARAM lParam);
  std::optional<LRESULT> OnSetRange(int lower, int upper);
  std::optional<LRESULT> OnSetPos(int position);
  std::optional<LRESULT> OnGetPos32(LPARAM lParam);
  std::optional<LRESULT> OnSetBuddy(WPARAM wParam);
  std::optional<LRESULT> OnSetBase(WPARAM wParam);

  bool Horizontal() const { return Style() & UDS_HORZ; }
  // The half of the client area that belongs to the +1 or the -1 arrow; painting and hit testing
  // share it, so the two agree.
  RECT ArrowRect(int direction) const;
  void SetBuddy(HWND buddy);
  void ShowInBuddy();
  // The position the buddy's text says; false when it says no number in range.
  bool ReadBuddy();
  // Clamps and updates the buddy's text, but neither redraws the arrows nor tells the parent.
  void SetPosition(int position);
  void Redraw() { InvalidateRect(hwnd(), nullptr, FALSE); }
  void Paint(HDC dc) override;

  int lower_ = 100;  // Windows starts with this reversed range
  int upper_ = 0;
  int position_ = 0;
  int base_ = 10;
  // Not owned, and may be destroyed before this control, so IsWindow is asked before each use of
  // it as a window.
  HWND buddy_ = nullptr;
  int pressed_ = 0;  // +1 or -1 while an arrow is held
};

// Halves the client area at an integer middle, so an odd pixel goes to the right or bottom arrow:
// at height 21, up covers rows 0 to 9 and down rows 10 to 20.
RECT UpDown::ArrowRect(int direction) const {
  RECT client;
  GetClientRect(hwnd(), &client);
  if (Horizontal()) {
    const LONG middle = client.right / 2;
    // Left decreases, right increases.
    return direction > 0 ? RECT{middle, 0, client.right, client.bottom} : RECT{0, 0, middle, client.bottom};
  }
  const LONG middle = client.bottom / 2;
  return direction > 0 ? RECT{0, 0, client.right, middle} : RECT{0, middle, client.right, client.bottom};
}

// Detaches from the old buddy before taking the new one. Null only detaches, which is how
// WM_DESTROY uses it.
void UpDown::SetBuddy(HWND buddy) {
  // A subclass is found by its procedure and id together, so both must match what
  // SetWindowSubclass gets below.
  if (buddy_ && IsWindow(buddy_)) RemoveWindowSubclass(buddy_, &BuddyKeys, reinterpret_cast<UINT_PTR>(hwnd()));
  buddy_ = buddy;
  if (!buddy_ || !IsWindow(buddy_)) return;
  if (Style() & UDS_ARROWKEYS) {
    SetWindowSubclass(buddy_, &BuddyKeys, reinterpret_cast<UINT_PTR>(hwnd()), reinterpret_cast<DWORD_PTR>(hwnd()));
  }
  // Aligned: the arrows take the buddy's side, the buddy gives up their width.
  if (Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // The rectangles come in screen coordinates, but MoveWindow places a child in its parent's,
    // hence ScreenToClient. With a buddy 100 wide and arrows 16 wide, the buddy shrinks to 84;
    // UDS_ALIGNRIGHT puts the arrows at x + 84, while UDS_ALIGNLEFT puts them at x and the buddy
    // at x + 16. With both styles set, the right side wins.
    RECT rect{};
    GetWindowRect(buddy_, &rect);
    POINT corner{rect.left, rect.top};
    ScreenToClient(Parent(), &corner);
    RECT own{};
    GetWindowRect(hwnd(), &own);
    const int width = own.right - own.left;
    const int height = rect.bottom - rect.top;
    // A buddy narrower than the arrows ends at width 0 rather than a negative one.
    const int buddy_width = std::max<int>(rect.right - rect.left - width, 0);
    if (Style() & UDS_ALIGNRIGHT) {
      MoveWindow(buddy_, corner.x, corner.y, buddy_width, height, TRUE);
      MoveWindow(hwnd(), corner.x + buddy_width, corner.y, width, height, TRUE);
    } else {
      MoveWindow(buddy_, corner.x + width, corner.y, buddy_width, height, TRUE);
      MoveWindow(hwnd(), corner.x, corner.y, width, height, TRUE);
    }
  }
  ShowInBuddy();
}

// Writes position_ as text, in the form that base_ and UDS_NOTHOUSANDS choose. Does nothing
// without UDS_SETBUDDYINT or a live buddy.
void UpDown::ShowInBuddy() {
  if (!(Style() & UDS_SETBUDDYINT) || !buddy_ || !IsWindow(buddy_)) return;
  char text[32];
  if (base_ == 16) {
    // Only the low 16 bits are shown, in at least four digits: 255 gives 0x00FF.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(position_) & 0xFFFF);
  } else {
    // Digits with a comma before each group of three from the right.
    const std::string digits = std::to_string(std::abs(position_));
    const bool commas = !(Style() & UDS_NOTHOUSANDS);
    std::string shown = position_ < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes in where the digits still to come are a multiple of three. For 1234567 that
      // is at i = 1 (six left) and i = 4 (three left), giving 1,234,567; i > 0 keeps 123 from
      // starting with one.
      if (commas && i > 0 && (digits.size() - i) % 3 == 0) shown += ',';
      shown += digits[i];
    }
    std::snprintf(text, sizeof text, "%s", shown.c_str());
  }
  SetWindowText(buddy_, text);
}

// Takes the buddy's text into position_. With no text to consult it answers true and leaves
// position_ alone; on a false answer position_ also keeps its last good value.
bool UpDown::ReadBuddy() {
  if (!(Style() & UDS_SETBUDDYINT) || !buddy_ || !IsWindow(buddy_)) return true;
  char text[64] = "";
  GetWindowText(buddy_, text, sizeof text);
  std::string digits;
  // Dropping the commas lets text from ShowInBuddy be read back: 1,234 becomes 1234.
  for (const char* c = text; *c; ++c) {
    if (*c != ',') digits += *c;
  }
  char* end = nullptr;
  // In base 16 strtol accepts the 0x prefix that ShowInBuddy writes.
  const long value = std::strtol(digits.c_str(), &end, base_ == 16 ? 16 : 10);
  // The whole text must be a number, so 12a is refused. Empty text needs its own test, because
  // there strtol stops at the terminator just as after a good number.
  if (digits.empty() || !end || *end != '\0') return false;
  if (value < std::min(lower_, upper_) || value > std::max(lower_, upper_)) return false;
  position_ = static_cast<int>(value);
  return true;
}

// min and max make this work for a reversed range too: with 100 down to 0, a request for 500 gives
// 100.
void UpDown::SetPosition(int position) {
  position_ = std::clamp(position, std::min(lower_, upper_), std::max(lower_, upper_));
  ShowInBuddy();
}

void UpDown::Step(int direction) {
  const HWND self = hwnd();
  // Starts from what the user typed, if it is valid; otherwise from the last good position, so the
  // result can be ignored.
  ReadBuddy();
  // With the range reversed, "up" counts down.
  int delta = upper_ < lower_ ? -direction : direction;
  NMUPDOWN change{};
  change.iPos = position_;
  change.iDelta = delta;
  const bool refused = NotifyWith(change.hdr, UDN_DELTAPOS) != 0;
  // The parent's handler may have destroyed the control. The handle was copied to a local
  // beforehand, so this test needs no member.
  if (!IsWindow(self)) return;
  if (!refused) {
    delta = change.iDelta;
    // Read after the notification, because the handler may have set another range meanwhile.
    const int low = std::min(lower_, upper_), high = std::max(lower_, upper_);
    int next = position_ + delta;
    if (next < low || next > high) {
      // Wrapping lands on the opposite end and does not carry the excess: in 0 to 100, a step of 5
      // from 98 gives 0, not 2.
      if (Style() & UDS_WRAP) {
        next = next > high ? low : high;
      } else {
        next = std::clamp(next, low, high);
      }
    }
    if (next != position_) {
      position_ = next;
      ShowInBuddy();
    }
  }
  // The message has room for only 16 bits of position, so 70000 arrives as 4464; UDM_GETPOS32
  // gives the full value.
  if (const HWND parent = Parent()) {
    SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position_)), reinterpret_cast<LPARAM>(self));
  }
}

void UpDown::EndStep() {
  if (const HWND parent = Parent()) {
    SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(position_)),
                reinterpret_cast<LPARAM>(hwnd()));
  }
}

void UpDown::Paint(HDC dc) {
  const bool enabled = IsWindowEnabled(hwnd());
  // An arrow has somewhere to go unless the position is at its end of the range; with UDS_WRAP it
  // always has.
  const bool can_low = position_ != std::min(lower_, upper_) || (Style() & UDS_WRAP);
  const bool can_high = position_ != std::max(lower_, upper_) || (Style() & UDS_WRAP);
  for (const int direction : {+1, -1}) {
    RECT arrow = ArrowRect(direction);
    UINT kind = Horizontal() ? (direction > 0 ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT)
                             : (direction > 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
    // In a reversed range the +1 arrow lowers the number, so it must be tested against the low
    // end. A new control, at 0 in the range 100 to 0, therefore shows its +1 arrow inactive.
    const bool counts_up = (upper_ < lower_) ? direction < 0 : direction > 0;
    if (!enabled || !(counts_up ? can_high : can_low)) kind |= DFCS_INACTIVE;
    if (pressed_ == direction) kind |= DFCS_PUSHED;
    DrawFrameControl(dc, &arrow, DFC_SCROLL, kind);
  }
}

// Steps once, then again while the arrow stays pressed and the pointer on it.
std::optional<LRESULT> UpDown::OnLButtonDown(LPARAM lParam) {
  if (!IsWindowEnabled(hwnd())) return 0;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT up = ArrowRect(+1);
  // A point outside the +1 arrow counts as the -1 arrow, so one of the two is always chosen.
  const int direction = PtInRect(&up, p) ? +1 : -1;
  const HWND self = hwnd();
  if (buddy_ && IsWindow(buddy_) && GetFocus() != buddy_) SetFocus(buddy_);
  // Set before Redraw, since Paint draws the pushed arrow from this field.
  pressed_ = direction;
  Redraw();
  Step(direction);
  POINT pointer{};
  bool over = true;
  // Follows the pointer during the press. The arrow is worked out again each time, so a resize
  // while it is held is respected.
  auto move = [&](POINT screen) {
    pointer = screen;
    ScreenToClient(self, &pointer);
    const RECT arrow = ArrowRect(direction);
    over = PtInRect(&arrow, pointer);
  };
  auto again = [&] {
    // Off the arrow the repeats make no step; they resume when the pointer comes back, as the
    // press itself goes on.
    if (over) Step(direction);
  };
  // On false, return without touching a member or sending SB_ENDSCROLL.
  if (!FollowPress(self, move, again, kUpDownRepeatMs)) return 0;
  pressed_ = 0;
  Redraw();
  EndStep();
  return 0;
}

// Keeps the ends as given, reversed or not, then brings the position inside: 80 becomes 50 when
// the range becomes 0 to 50.
std::optional<LRESULT> UpDown::OnSetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  SetPosition(position_);
  Redraw();
  return 0;
}

std::optional<LRESULT> UpDown::OnSetPos(int position) {
  const int old = position_;
  SetPosition(position);
  Redraw();
  return old;
}

std::optional<LRESULT> UpDown::OnGetPos32(LPARAM lParam) {
  // The flag reports an error, so it is the reverse of ReadBuddy's answer; the returned position
  // is then the last good one.
  const bool read = ReadBuddy();
  if (lParam) *reinterpret_cast<BOOL*>(lParam) = read ? FALSE : TRUE;
  return position_;
}

std::optional<LRESULT> UpDown::OnSetBuddy(WPARAM wParam) {
  const HWND old = buddy_;
  SetBuddy(reinterpret_cast<HWND>(wParam));
  return reinterpret_cast<LRESULT>(old);
}

std::optional<LRESULT> UpDown::OnSetBase(WPARAM wParam) {
  // Any other base changes nothing and answers 0, which cannot be mistaken for an old base.
  if (wParam != 10 && wParam != 16) return 0;
  const int old = base_;
  base_ = static_cast<int>(wParam);
  // Rewrites the text in the new base, since ReadBuddy parses it by base_ from now on.
  ShowInBuddy();
  return old;
}

std::optional<LRESULT> UpDown::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // UDS_AUTOBUDDY: the control made just before it.
      if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(hwnd(), GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      // Takes BuddyKeys off the buddy, which may outlive this control and would go on referring to
      // its window.
      SetBuddy(nullptr);
      return 0;
    case WM_ENABLE:
      Redraw();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return OnLButtonDown(lParam);
    case UDM_SETRANGE:
      // The 16-bit form has lower in the high word and upper in the low one. The SHORT casts keep
      // the sign: 0xFFF6 is -10.
      return OnSetRange(static_cast<SHORT>(HIWORD(lParam)), static_cast<SHORT>(LOWORD(lParam)));
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
    case UDM_SETRANGE32:
      return OnSetRange(static_cast<int>(wParam), static_cast<int>(lParam));
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = lower_;
      if (lParam) *reinterpret_cast<int*>(lParam) = upper_;
      return 0;
    case UDM_SETPOS:
      return OnSetPos(static_cast<SHORT>(LOWORD(lParam)));
    case UDM_SETPOS32:
      return OnSetPos(static_cast<int>(lParam));
    case UDM_GETPOS: {
      // A separate statement, because ReadBuddy may change position_ and must finish before it is
      // packed.
      const bool read = ReadBuddy();
      return MAKELONG(static_cast<WORD>(position_), read ? 0 : 1);
    }
    case UDM_GETPOS32:
      return OnGetPos32(lParam);
    case UDM_SETBUDDY:
      return OnSetBuddy(wParam);
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(buddy_);
    case UDM_SETBASE:
      return OnSetBase(wParam);
    case UDM_GETBASE:
      return base_;
    default:
      return std::nullopt;
  }
}

// The buddy's Up and Down keys step the control (UDS_ARROWKEYS).
LRESULT BuddyKeys(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR reference) {
  // SetBuddy stored the up-down's window handle as the reference, not a pointer to its state, so
  // the state is looked up afresh for each key.
  const auto up_down = reinterpret_cast<HWND>(reference);
  const bool arrow = (static_cast<DWORD>(GetWindowLong(up_down, GWL_STYLE)) & UDS_HORZ)
                         ? (wParam == VK_LEFT || wParam == VK_RIGHT)
                         : (wParam == VK_UP || wParam == VK_DOWN);
  if ((message == WM_KEYDOWN || message == WM_KEYUP) && arrow && IsWindowEnabled(up_down)) {
    if (auto state = StateOf<UpDown>(up_down)) {
      if (message == WM_KEYDOWN) {
        // A held key sends WM_KEYDOWN again and again, and each one steps; the single WM_KEYUP
        // ends the run.
        state->Step(wParam == VK_UP || wParam == VK_RIGHT ? +1 : -1);
      } else {
        state->EndStep();
      }
      // The key stops here, so the buddy does not also act on it, for instance by moving its
      // caret.
      return 0;
    }
  }
  return DefSubclassProc(buddy, message, wParam, lParam);
}

}  // namespace

void RegisterUpDownClass() { RegisterControlClass(UPDOWN_CLASS, &ControlProc<UpDown>); }

}  // namespace ui::internal
