// The "ScrollBar" class, and the scroll-bar calls for controls and windows.
#include "platform/ui/scroll_bar.h"

#include "platform/ui/internal/control.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/internal/scroll_bar_core.h"
#include "platform/ui/internal/window_scroll_bars.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Holds its own ScrollState, which the SBM_ messages read and write. User input goes the other
// way: it becomes WM_HSCROLL or WM_VSCROLL to the parent, which decides on the new position.
class ScrollBar final : public ControlBase {
 public:
  ScrollBar(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) { state_.max = 100; }

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override {
    ColoursFor(dc, WM_CTLCOLORSCROLLBAR);
    PaintScrollBar(dc, Layout(), state_, pressed_, IsWindowEnabled(hwnd()));
  }

 private:
  // One member per message that Handle does more for than a line or two.
  std::optional<LRESULT> OnLButtonDown(LPARAM lParam);
  std::optional<LRESULT> OnKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnSetPos(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetRange(UINT message, WPARAM wParam, LPARAM lParam);

  bool Vertical() const { return Style() & SBS_VERT; }
  // Measured afresh on each call, so painting and hit testing follow the current window size and
  // state_ without a cached layout to keep in step.
  ScrollLayout Layout() const {
    RECT client;
    GetClientRect(hwnd(), &client);
    return LayOutScrollBar(client, Vertical(), state_);
  }
  // The position travels in the high word, so only its low 16 bits arrive: 70000 reaches the
  // parent as 4464. The control's handle in lParam lets the parent tell this bar from its own
  // window bars. Without a parent the notification is dropped.
  void Scroll(WORD code, int position) {
    const HWND parent = Parent();
    if (!parent) return;
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                reinterpret_cast<LPARAM>(hwnd()));
  }
  int SetInfo(const SCROLLINFO& info, bool redraw);
  void Redraw() { InvalidateRect(hwnd(), nullptr, FALSE); }

  ScrollState state_;
  // The part drawn as pressed; the tracking callback in OnLButtonDown sets it.
  ScrollPart pressed_ = ScrollPart::kNone;
};

int ScrollBar::SetInfo(const SCROLLINFO& info, bool redraw) {
  state_.Apply(info);
  if (redraw) Redraw();
  return state_.pos;
}

// The hit test comes first, in client coordinates, and TrackScrollPress then runs the press
// through callbacks. Layout is handed over as a function, not a value, because the parent may
// change the range or position in answer to a notification.
std::optional<LRESULT> ScrollBar::OnLButtonDown(LPARAM lParam) {
  const POINT start{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const ScrollPart part = ScrollPartAt(Layout(), start);
  // Only a bar that is a tab stop takes the focus on a click; others leave it where it was.
  if ((GetWindowLong(hwnd(), GWL_STYLE) & WS_TABSTOP) && GetFocus() != hwnd()) SetFocus(hwnd());
  const HWND self = hwnd();
  TrackScrollPress(
      self, part, start, state_, [this] { return Layout(); },
      [self](POINT screen) {
        ScreenToClient(self, &screen);
        return screen;
      },
      [this](WORD code, int position) { Scroll(code, position); },
      [this](ScrollPart pressed) {
        pressed_ = pressed;
        Redraw();
      });
  return 0;
}

std::optional<LRESULT> ScrollBar::OnKeyDown(WPARAM wParam) {
  struct KeyCode {
    WPARAM key;
    WORD code;
  };
  // Both arrow pairs are mapped whatever the orientation, so Left and Up each send SB_LINEUP.
  static constexpr KeyCode kKeys[] = {
      {VK_UP, SB_LINEUP},    {VK_LEFT, SB_LINEUP},   {VK_DOWN, SB_LINEDOWN}, {VK_RIGHT, SB_LINEDOWN},
      {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM},
  };
  for (const KeyCode& key : kKeys) {
    if (key.key != wParam) continue;
    Scroll(key.code, 0);
    // Closes each key press as a finished scroll: Page Down sends SB_PAGEDOWN, then SB_ENDSCROLL.
    // state_.pos is untouched here; the parent has to set it.
    Scroll(SB_ENDSCROLL, 0);
    break;
  }
  return 0;
}

std::optional<LRESULT> ScrollBar::OnSetPos(WPARAM wParam, LPARAM lParam) {
  const int old = state_.pos;
  state_.pos = static_cast<int>(wParam);
  state_.Clamp();
  if (lParam) Redraw();
  return old;
}

std::optional<LRESULT> ScrollBar::OnSetRange(UINT message, WPARAM wParam, LPARAM lParam) {
  const int old = state_.pos;
  state_.min = static_cast<int>(wParam);
  state_.max = static_cast<int>(lParam);
  // Runs after both ends are stored, so it never sees a new minimum paired with the old maximum.
  state_.Clamp();
  if (message == SBM_SETRANGEREDRAW) Redraw();
  return old;
}

std::optional<LRESULT> ScrollBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between controls, and OnKeyDown
      // would not get them.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // A quick second click can arrive as a double click; it counts as another press, so rapid
    // clicking on an arrow loses no steps.
    case WM_LBUTTONDBLCLK:
      return OnLButtonDown(lParam);
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_ENABLE:
      Redraw();
      return 0;
    case SBM_SETPOS:
      return OnSetPos(wParam, lParam);
    case SBM_GETPOS:
      return state_.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      return OnSetRange(message, wParam, lParam);
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = state_.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = state_.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      // Replaces the earlier setting instead of adding to it, so 0 enables both arrows again.
      state_.disabled_arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      Redraw();
      return TRUE;
    case SBM_SETSCROLLINFO:
      return lParam ? SetInfo(*reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0) : 0;
    case SBM_GETSCROLLINFO:
      if (!lParam) return FALSE;
      state_.Fill(*reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    default:
      return std::nullopt;
  }
}

bool HasBar(HWND hwnd, int bar) {
  const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  return (bar == SB_VERT && (style & WS_VSCROLL)) || (bar == SB_HORZ && (style & WS_HSCROLL));
}

}  // namespace

void RegisterScrollBarClass() { RegisterControlClass(WC_SCROLLBAR, &ControlProc<ScrollBar>); }

}  // namespace ui::internal

namespace internal = ui::internal;

// SB_CTL means hwnd is itself a scroll bar control and gets a message; SB_HORZ and SB_VERT name a
// window's own bars, whose state is kept apart. That state is updated even while the bar is not
// shown. The result is the position after Apply, which may differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd)) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (bar == SB_CTL)
    return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  internal::ScrollState& state = internal::WindowScrollState(hwnd, bar);
  state.Apply(*info);
  // Copied before the redraw, since state is a reference and the return value should be the one
  // this call set.
  const int position = state.pos;
  if (redraw && internal::HasBar(hwnd, bar)) internal::RedrawWindowScrollBars(hwnd);
  return position;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  internal::WindowScrollState(hwnd, bar).Fill(*info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
  // Read first, because SetScrollInfo overwrites the position and returns the new one.
  const int old = GetScrollPos(hwnd, bar);
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  // 0 is also a valid position, so callers that must detect failure need GetScrollInfo.
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
  // Checked here because SetScrollInfo returns a position, which cannot signal a bad window.
  if (!IsWindow(hwnd)) return FALSE;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minimum, LPINT maximum) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  // On failure the caller's variables are left unwritten; either pointer may be null when only one
  // end is wanted.
  if (!GetScrollInfo(hwnd, bar, &info)) return FALSE;
  if (minimum) *minimum = info.nMin;
  if (maximum) *maximum = info.nMax;
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  for (const int which : {SB_HORZ, SB_VERT}) {
    // SB_BOTH passes for both bars, while SB_HORZ or SB_VERT updates just its own.
    if (bar != SB_BOTH && static_cast<int>(bar) != which) continue;
    internal::WindowScrollState(hwnd, which).disabled_arrows = arrows & ESB_DISABLE_BOTH;
  }
  internal::RedrawWindowScrollBars(hwnd);
  return TRUE;
}

// A control is shown or hidden as a window; a window's own bars exist as style bits, so those are
// switched instead.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const DWORD changed = show ? (style | bits) : (style & ~bits);
  // Nothing to switch, so the frame is not recalculated.
  if (changed == style) return TRUE;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(changed));
  // A style change alone leaves the old frame in place; SWP_FRAMECHANGED has it recalculated so
  // that the client area makes room for the bar or regains it. The other flags make the zero
  // position and size ignored.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}
