// The track bar.
#include "platform/ui/track_bar.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/internal/tracking.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Implements a slider window that keeps its own position, paints itself and reports the user's
// moves to its parent. Handle sorts messages to the On… methods; keys and mouse presses go through
// Move, which sets the position, repaints and then sends the scroll message, while programs'
// messages change the same fields through SetPosition or directly. No pixel position is stored:
// the channel, the thumb and the ticks are worked out from the client area and the range each
// time, so painting and hit-testing agree. PixelOf and PositionAt are the two directions of that
// mapping.
constexpr int kThumbWidth = 11;   // along the channel
constexpr int kThumbLength = 21;  // across it
constexpr int kTickLength = 3;
constexpr unsigned kRepeatMs = 100;

// Range, position and step sizes are the state; geometry is derived on demand, so a resize needs
// no bookkeeping here. A change that affects the picture must invalidate the window.
class TrackBar final : public ControlBase {
 public:
  TrackBar(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // One member per message that Handle does more for than return a value.
  std::optional<LRESULT> OnSetFocus(UINT message);
  std::optional<LRESULT> OnEnable();
  std::optional<LRESULT> OnLButtonDown(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnKeyUp(WPARAM wParam);
  std::optional<LRESULT> OnSetPos(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetRange(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetRangeMin(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetRangeMax(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetTic(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnClearTics();
  std::optional<LRESULT> OnGetNumTics();
  std::optional<LRESULT> OnSetTicFreq(WPARAM wParam);
  std::optional<LRESULT> OnSetPageSize(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetLineSize(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetSel(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetSelStart(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetSelEnd(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnClearSel();
  std::optional<LRESULT> OnGetThumbRect(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnGetChannelRect(WPARAM, LPARAM lParam);

  // The style is read at each call, so every geometry method follows the current orientation.
  bool Vertical() const { return Style() & TBS_VERT; }
  // Lengths along and across the channel in client coordinates.
  int Along(POINT p) const { return Vertical() ? p.y : p.x; }
  int ThumbLength() const;
  int ThumbTop() const;  // the thumb's edge across the channel
  RECT Channel() const;
  int PixelOf(int position) const;
  int PositionAt(int pixel) const;
  RECT Thumb() const;
  // The single place where position_ changes, which keeps it within the range. The inner max gives
  // std::clamp a valid upper bound even when min_ is above max_; the position is then min_. The
  // FALSE skips the background erase, because Paint fills the whole client area itself.
  void SetPosition(int position) {
    position_ = std::clamp(position, min_, std::max(min_, max_));
    InvalidateRect(hwnd(), nullptr, FALSE);
  }
  // Moves by the user's hand and tells the parent.
  void Move(WORD code, int position);
  // Passes the current position, so the thumb stays put and only the code matters to the parent.
  void End() { Move(TB_ENDTRACK, position_); }
  void Press(POINT at);
  void Paint(HDC dc) override;

  // min_ can exceed max_ for a while, since the two ends can be set by separate messages. Code
  // that divides by the span or clamps to it must allow for that.
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int line_ = 1;
  int page_ = 20;
  // Kept at 1 or more by OnSetTicFreq; Paint steps by it and OnGetNumTics divides by it.
  int frequency_ = 1;
  // Only the ticks added with TBM_SETTIC, in the order they came, duplicates included. The end
  // ticks and the automatic ones are worked out when needed.
  std::vector<int> tics_;
  int selection_start_ = 0;
  int selection_end_ = 0;
  bool focused_ = false;
};

// Takes 12 pixels off the client's size across the channel: with ticks on both sides, 7 lie before
// the thumb and 5 after it. A client 30 high gives a thumb of 18; from 33 up it stays at 21, and
// it never goes below 8.
int TrackBar::ThumbLength() const {
  RECT client;
  GetClientRect(hwnd(), &client);
  const int across = Vertical() ? client.right : client.bottom;
  return std::clamp(across - 2 * (kTickLength + 3), 8, kThumbLength);
}

// Ticks before the thumb need room: 7 leaves 2 pixels of margin, 3 of tick and a gap of 2. Without
// them the thumb starts at 4.
int TrackBar::ThumbTop() const { return (Style() & (TBS_TOP | TBS_BOTH)) ? kTickLength + 4 : 4; }

// A strip 4 pixels thick through the middle of the thumb. The margin of 8 at each end is half a
// thumb plus 3, so the thumb stays inside the client area at both ends of the range.
RECT TrackBar::Channel() const {
  RECT client;
  GetClientRect(hwnd(), &client);
  const int margin = kThumbWidth / 2 + 3;
  const int middle = ThumbTop() + ThumbLength() / 2;
  if (Vertical()) return RECT{middle - 2, margin, middle + 2, client.bottom - margin};
  return RECT{margin, middle - 2, client.right - margin, middle + 2};
}

// Gives the thumb's centre for a position. With a client 216 wide the channel runs from 8 to 208,
// so position 25 of 0..100 lies at 8 + 50 = 58. An empty or reversed range maps to the start,
// which also keeps a zero divisor from MulDiv.
int TrackBar::PixelOf(int position) const {
  const RECT channel = Channel();
  const int start = Vertical() ? channel.top : channel.left;
  const int length = Vertical() ? channel.bottom - channel.top : channel.right - channel.left;
  return max_ > min_ ? start + MulDiv(position - min_, length, max_ - min_) : start;
}

// The inverse of PixelOf, rounded to the nearest position and clamped, so a pointer beyond the
// channel gives an end of the range. In the same 216-pixel client, pixel 58 gives 25 and pixel 300
// gives 146, clamped to 100. The length is at least 1 so that a tiny window doesn't divide by
// zero.
int TrackBar::PositionAt(int pixel) const {
  const RECT channel = Channel();
  const int start = Vertical() ? channel.top : channel.left;
  const int length = std::max<int>(Vertical() ? channel.bottom - channel.top : channel.right - channel.left, 1);
  return std::clamp(min_ + MulDiv(pixel - start, max_ - min_, length), min_, std::max(min_, max_));
}

// The extra 1 on the far side makes the width odd and the right or bottom edge exclusive: centre
// 58 gives 53 to 64, which is 11 pixels.
RECT TrackBar::Thumb() const {
  const int centre = PixelOf(position_);
  const int top = ThumbTop(), length = ThumbLength();
  if (Vertical()) return RECT{top, centre - kThumbWidth / 2, top + length, centre + kThumbWidth / 2 + 1};
  return RECT{centre - kThumbWidth / 2, top, centre + kThumbWidth / 2 + 1, top + length};
}

void TrackBar::Move(WORD code, int position) {
  SetPosition(position);
  // Paints at once, so the thumb is already in its new place while the parent handles the message.
  UpdateWindow(hwnd());
  if (const HWND parent = Parent()) {
    // Only the two thumb codes carry the position, and only its low 16 bits: 70000 arrives as
    // 4464. For other codes, or wide ranges, the parent has to ask with TBM_GETPOS. The value sent
    // is position_ after clamping, not the argument.
    const bool carries_position = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, static_cast<WORD>(carries_position ? position_ : 0)),
                reinterpret_cast<LPARAM>(hwnd()));
  }
}

void TrackBar::Press(POINT at) {
  const HWND self = hwnd();
  const RECT thumb = Thumb();
  if (PtInRect(&thumb, at)) {
    // How far from the thumb's centre it was gripped, so that it doesn't jump to the pointer.
    // Gripped at 61 with the centre at 58, the grip is 3; a pointer at 81 then means pixel 78,
    // position 35 in the 216-pixel example.
    const int grip = Along(at) - PixelOf(position_);
    bool moved = false;
    auto drag = [&](POINT screen) {
      ScreenToClient(self, &screen);
      const int position = PositionAt(Along(screen) - grip);
      // The first call reports even an unchanged position; later calls report only a change.
      if (position == position_ && moved) return;
      moved = true;
      Move(TB_THUMBTRACK, position);
    };
    // On false, neither the final position nor TB_ENDTRACK is sent, and no member is touched
    // again. The callbacks refer to locals of this method, so they must not outlive the call.
    if (!FollowPress(self, drag, nullptr, kRepeatMs)) return;
    // A press during which drag never ran sends TB_ENDTRACK alone.
    if (moved) Move(TB_THUMBPOSITION, position_);
    End();
    return;
  }
  // In the channel: a page towards the pointer, again while held.
  POINT pointer = at;
  // Steps stop at the pointer rather than passing it: from 20 with a page of 20 and a target of
  // 50, the moves go to 40, then 50, and after that nothing is sent. The target is worked out anew
  // each time, as follow may have moved the pointer.
  auto page = [&] {
    const int target = PositionAt(Along(pointer));
    if (target < position_) Move(TB_PAGEUP, std::max(position_ - page_, target));
    if (target > position_) Move(TB_PAGEDOWN, std::min(position_ + page_, target));
  };
  // The first page is taken here, before the press is followed, so even a short click moves the
  // thumb.
  page();
  auto follow = [&](POINT screen) {
    ScreenToClient(self, &screen);
    pointer = screen;
  };
  if (!FollowPress(self, follow, page, kRepeatMs)) return;
  End();
}

// Draws from back to front: background, channel, ticks, thumb, focus. Everything is redrawn over a
// fresh fill, which the invalidations without erase rely on.
void TrackBar::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  const HBRUSH background = ColoursFor(dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  RECT channel = Channel();
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
  // Ticks: both ends, every `frequency_` with TBS_AUTOTICKS, and those set.
  if (!(Style() & TBS_NOTICKS)) {
    std::vector<int> marks = {min_, max_};
    if ((Style() & TBS_AUTOTICKS) && frequency_ > 0) {
      // Both bounds are left out, since the ends are already in marks. A range of 0..100 with a
      // frequency of 30 adds 30, 60 and 90.
      for (int p = min_ + frequency_; p < max_; p += frequency_) marks.push_back(p);
    }
    marks.insert(marks.end(), tics_.begin(), tics_.end());
    const int after = ThumbTop() + ThumbLength() + 2;
    const int before = ThumbTop() - 2 - kTickLength;
    // No side flag puts ticks after the thumb, TBS_TOP before it, and TBS_BOTH on both sides, even
    // together with TBS_TOP. For a vertical bar, after means right and before means left.
    const bool below = !(Style() & TBS_TOP) || (Style() & TBS_BOTH);
    const bool above = (Style() & (TBS_TOP | TBS_BOTH)) != 0;
    for (const int mark : marks) {
      const int at = PixelOf(mark);
      // -1 marks a side without ticks; a side in use has a coordinate of 2 or more.
      for (const int from : {below ? after : -1, above ? before : -1}) {
        if (from < 0) continue;
        const RECT tick =
            Vertical() ? RECT{from, at, from + kTickLength, at + 1} : RECT{at, from, at + 1, from + kTickLength};
        FillRect(dc, &tick, GetSysColorBrush(COLOR_BTNTEXT));
      }
    }
  }
  if (!(Style() & TBS_NOTHUMB)) {
    const RECT t = Thumb();
    // With ticks on one side the thumb is a five-sided shape whose point faces them; with TBS_BOTH
    // it is a plain rectangle.
    const bool pointed = !(Style() & TBS_BOTH);
    const bool towards_top = Style() & TBS_TOP;
    std::vector<POINT> shape;
    // 5, the offset of the middle pixel of an 11-pixel side, where the tip goes. Polygon draws its
    // corner points too, hence the right - 1 and bottom - 1 in the shapes.
    const int half = kThumbWidth / 2;
    if (!pointed) {
      shape = {{t.left, t.top}, {t.right - 1, t.top}, {t.right - 1, t.bottom - 1}, {t.left, t.bottom - 1}};
    } else if (Vertical()) {
      shape = towards_top ? std::vector<POINT>{{t.left + half, t.top},
                                               {t.right - 1, t.top},
                                               {t.right - 1, t.bottom - 1},
                                               {t.left + half, t.bottom - 1},
                                               {t.left, t.top + half}}
                          : std::vector<POINT>{{t.left, t.top},
                                               {t.right - 1 - half, t.top},
                                               {t.right - 1, t.top + half},
                                               {t.right - 1 - half, t.bottom - 1},
                                               {t.left, t.bottom - 1}};
    } else {
      shape = towards_top ? std::vector<POINT>{{t.left + half, t.top},
                                               {t.right - 1, t.top + half},
                                               {t.right - 1, t.bottom - 1},
                                               {t.left, t.bottom - 1},
                                               {t.left, t.top + half}}
                          : std::vector<POINT>{{t.left, t.top},
                                               {t.right - 1, t.top},
                                               {t.right - 1, t.bottom - 1 - half},
                                               {t.left + half, t.bottom - 1},
                                               {t.left, t.bottom - 1 - half}};
    }
    HPEN outline = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    {
      // The inner block ends the selection before DeleteObject, as a pen must not be deleted while
      // selected into a DC. The brushes belong to the system and are not deleted.
      Selected pen(dc, outline), brush(dc, GetSysColorBrush(IsWindowEnabled(hwnd()) ? COLOR_BTNFACE : COLOR_3DLIGHT));
      Polygon(dc, shape.data(), static_cast<int>(shape.size()));
    }
    DeleteObject(outline);
    // The lit edges: the first two sides from the corner at the top left.
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    {
      Selected pen(dc, light);
      MoveToEx(dc, t.left + 1, t.bottom - 2, nullptr);
      LineTo(dc, t.left + 1, t.top + 1);
      LineTo(dc, t.right - 2, t.top + 1);
    }
    DeleteObject(light);
  }
  // DrawFocusRect inverts with XOR, so it needs the freshly filled background; drawn twice over
  // the same pixels it would vanish.
  if (focused_) DrawFocusRect(dc, &client);
}

// Serves both focus messages; the message itself tells which state to store.
std::optional<LRESULT> TrackBar::OnSetFocus(UINT message) {
  focused_ = message == WM_SETFOCUS;
  InvalidateRect(hwnd(), nullptr, FALSE);
  return 0;
}

// The thumb's fill depends on whether the window is enabled, so a change needs a repaint.
std::optional<LRESULT> TrackBar::OnEnable() {
  InvalidateRect(hwnd(), nullptr, FALSE);
  return 0;
}

// Takes the focus before following the press, so the arrow keys work on this bar afterwards. The
// coordinates are read as signed.
std::optional<LRESULT> TrackBar::OnLButtonDown(WPARAM, LPARAM lParam) {
  if (GetFocus() != hwnd()) SetFocus(hwnd());
  Press(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return 0;
}

// Targets may fall outside the range, because SetPosition clamps them. The parent is told even
// when the thumb is already at the end. Lower values lie at the left or top, so Up and Left both
// subtract.
std::optional<LRESULT> TrackBar::OnKeyDown(WPARAM wParam) {
  switch (wParam) {
    case VK_LEFT:
    case VK_UP:
      Move(TB_LINEUP, position_ - line_);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      Move(TB_LINEDOWN, position_ + line_);
      break;
    case VK_PRIOR:
      Move(TB_PAGEUP, position_ - page_);
      break;
    case VK_NEXT:
      Move(TB_PAGEDOWN, position_ + page_);
      break;
    case VK_HOME:
      Move(TB_TOP, min_);
      break;
    case VK_END:
      Move(TB_BOTTOM, max_);
      break;
    default:
      return 0;
  }
  return 0;
}

// Holding a key repeats WM_KEYDOWN and its moves, while the release comes once, so one TB_ENDTRACK
// closes the whole run. The keys must match those in OnKeyDown.
std::optional<LRESULT> TrackBar::OnKeyUp(WPARAM wParam) {
  if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_PRIOR ||
      wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END) {
    End();
  }
  return 0;
}

std::optional<LRESULT> TrackBar::OnSetPos(WPARAM, LPARAM lParam) {
  SetPosition(static_cast<int>(lParam));
  return 0;
}

// Both ends are signed 16-bit words, so MAKELONG(-50, 50) gives -50..50; wider ranges need the
// separate messages. The position is then clamped again: 80 becomes 50.
std::optional<LRESULT> TrackBar::OnSetRange(WPARAM, LPARAM lParam) {
  min_ = static_cast<SHORT>(LOWORD(lParam));
  max_ = static_cast<SHORT>(HIWORD(lParam));
  SetPosition(position_);
  return 0;
}

// Takes a full int. Raising the minimum past the old maximum moves the position at once: from 50
// in 0..100, a minimum of 200 gives 200, before a new maximum arrives.
std::optional<LRESULT> TrackBar::OnSetRangeMin(WPARAM, LPARAM lParam) {
  min_ = static_cast<int>(lParam);
  SetPosition(position_);
  return 0;
}

std::optional<LRESULT> TrackBar::OnSetRangeMax(WPARAM, LPARAM lParam) {
  max_ = static_cast<int>(lParam);
  SetPosition(position_);
  return 0;
}

// Accepts only positions strictly inside the range, as the ends have ticks of their own.
std::optional<LRESULT> TrackBar::OnSetTic(WPARAM, LPARAM lParam) {
  if (static_cast<int>(lParam) <= min_ || static_cast<int>(lParam) >= max_) return FALSE;
  tics_.push_back(static_cast<int>(lParam));
  InvalidateRect(hwnd(), nullptr, FALSE);
  return TRUE;
}

// The end ticks and the automatic ones stay.
std::optional<LRESULT> TrackBar::OnClearTics() {
  tics_.clear();
  InvalidateRect(hwnd(), nullptr, FALSE);
  return 0;
}

// Counts what Paint draws: two ends, the added ticks and the automatic ones. The -1 keeps a tick
// that would land on the maximum from counting twice: 0..90 by 30 gives 89 / 30 = 2, so 4 without
// added ticks. A reversed range adds no automatic ticks.
std::optional<LRESULT> TrackBar::OnGetNumTics() {
  if (Style() & TBS_NOTICKS) return 0;
  return static_cast<LRESULT>(
      2 + tics_.size() +
      ((Style() & TBS_AUTOTICKS) && frequency_ > 0 ? std::max((max_ - min_ - 1) / frequency_, 0) : 0));
}

std::optional<LRESULT> TrackBar::OnSetTicFreq(WPARAM wParam) {
  // A frequency of 0 would make the loop in Paint endless, so the least is 1.
  frequency_ = std::max(static_cast<int>(wParam), 1);
  InvalidateRect(hwnd(), nullptr, FALSE);
  return 0;
}

// Nothing drawn depends on the page size, so no repaint is needed.
std::optional<LRESULT> TrackBar::OnSetPageSize(WPARAM, LPARAM lParam) {
  const int old = page_;
  page_ = static_cast<int>(lParam);
  return old;
}

std::optional<LRESULT> TrackBar::OnSetLineSize(WPARAM, LPARAM lParam) {
  const int old = line_;
  line_ = static_cast<int>(lParam);
  return old;
}

// The words are read as signed, as in OnSetRange; the separate start and end messages take a full
// int.
std::optional<LRESULT> TrackBar::OnSetSel(WPARAM, LPARAM lParam) {
  selection_start_ = static_cast<SHORT>(LOWORD(lParam));
  selection_end_ = static_cast<SHORT>(HIWORD(lParam));
  return 0;
}

std::optional<LRESULT> TrackBar::OnSetSelStart(WPARAM, LPARAM lParam) {
  selection_start_ = static_cast<int>(lParam);
  return 0;
}

std::optional<LRESULT> TrackBar::OnSetSelEnd(WPARAM, LPARAM lParam) {
  selection_end_ = static_cast<int>(lParam);
  return 0;
}

std::optional<LRESULT> TrackBar::OnClearSel() {
  selection_start_ = selection_end_ = 0;
  return 0;
}

// Worked out from the current client area and position, in client coordinates. A null pointer is
// ignored.
std::optional<LRESULT> TrackBar::OnGetThumbRect(WPARAM, LPARAM lParam) {
  if (lParam) *reinterpret_cast<RECT*>(lParam) = Thumb();
  return 0;
}

std::optional<LRESULT> TrackBar::OnGetChannelRect(WPARAM, LPARAM lParam) {
  if (lParam) *reinterpret_cast<RECT*>(lParam) = Channel();
  return 0;
}

std::optional<LRESULT> TrackBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Without this, a dialog would use the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return OnSetFocus(message);
    case WM_ENABLE:
      return OnEnable();
    case WM_LBUTTONDOWN:
    // A quick second click arrives as a double-click and must page again like the first.
    case WM_LBUTTONDBLCLK:
      return OnLButtonDown(wParam, lParam);
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_KEYUP:
      return OnKeyUp(wParam);
    case TBM_GETPOS:
      return position_;
    case TBM_SETPOS:
      return OnSetPos(wParam, lParam);
    case TBM_GETRANGEMIN:
      return min_;
    case TBM_GETRANGEMAX:
      return max_;
    case TBM_SETRANGE:
      return OnSetRange(wParam, lParam);
    case TBM_SETRANGEMIN:
      return OnSetRangeMin(wParam, lParam);
    case TBM_SETRANGEMAX:
      return OnSetRangeMax(wParam, lParam);
    case TBM_SETTIC:
      return OnSetTic(wParam, lParam);
    case TBM_GETTIC:
      // The index counts only added ticks, from 0, so it doesn't match the total from
      // TBM_GETNUMTICS. The unsigned cast turns an index past the end into -1.
      return static_cast<std::size_t>(wParam) < tics_.size() ? tics_[wParam] : -1;
    case TBM_CLEARTICS:
      return OnClearTics();
    case TBM_GETNUMTICS:
      return OnGetNumTics();
    case TBM_SETTICFREQ:
      return OnSetTicFreq(wParam);
    case TBM_SETPAGESIZE:
      return OnSetPageSize(wParam, lParam);
    case TBM_GETPAGESIZE:
      return page_;
    case TBM_SETLINESIZE:
      return OnSetLineSize(wParam, lParam);
    case TBM_GETLINESIZE:
      return line_;
    case TBM_SETSEL:
      return OnSetSel(wParam, lParam);
    case TBM_SETSELSTART:
      return OnSetSelStart(wParam, lParam);
    case TBM_SETSELEND:
      return OnSetSelEnd(wParam, lParam);
    case TBM_GETSELSTART:
      return selection_start_;
    case TBM_GETSELEND:
      return selection_end_;
    case TBM_CLEARSEL:
      return OnClearSel();
    case TBM_GETTHUMBRECT:
      return OnGetThumbRect(wParam, lParam);
    case TBM_GETCHANNELRECT:
      return OnGetChannelRect(wParam, lParam);
    default:
      // An empty result, unlike 0, tells the caller that the message was not handled here.
      return std::nullopt;
  }
}

}  // namespace

// Must run before the first window of this class is created, since window creation fails for an
// unregistered class.
void RegisterTrackBarClass() { RegisterControlClass(TRACKBAR_CLASS, &ControlProc<TrackBar>); }

}  // namespace ui::internal
