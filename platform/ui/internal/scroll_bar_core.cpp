/*
 * Turns a scroll range, page and position into rectangles, names the part under a point, paints
 * the bar and follows a mouse press on it. Hit testing and painting both work from a ScrollLayout,
 * which has to be computed again once the state changes. TrackScrollPress therefore asks for a new
 * layout at each pointer move and repeat, and reports what happened through its scroll callback. A
 * thumb drag writes track_pos and leaves pos for the owner to change. The small axis helpers let
 * the same arithmetic serve vertical and horizontal bars.
 */
#include "platform/ui/internal/scroll_bar_core.h"

#include <algorithm>

#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/internal/tracking.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/rect.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

constexpr unsigned kRepeatMs = 50;
constexpr int kMinimumThumb = 8;

int Length(const RECT& r, bool vertical) { return vertical ? r.bottom - r.top : r.right - r.left; }
int Start(const RECT& r, bool vertical) { return vertical ? r.top : r.left; }
int Along(POINT p, bool vertical) { return vertical ? p.y : p.x; }

// Horizontal bars use these codes too, as SB_LINELEFT and its kin have the same values. The
// default stands for kLineDown; TrackScrollPress never asks for the code of kNone or kThumb.
WORD CodeOf(ScrollPart part) {
  switch (part) {
    case ScrollPart::kLineUp:
      return SB_LINEUP;
    case ScrollPart::kPageUp:
      return SB_PAGEUP;
    case ScrollPart::kPageDown:
      return SB_PAGEDOWN;
    default:
      return SB_LINEDOWN;
  }
}

}  // namespace

// The last page ends exactly at max: with 0 to 99 and a page of 10 the result is 90. Pages of 0
// and 1 both allow max itself. The result is never below min, which std::clamp in Clamp relies on.
int ScrollState::MaxPosition() const { return std::max(min, max - std::max(static_cast<int>(page) - 1, 0)); }

void ScrollState::Clamp() { pos = std::clamp(pos, min, MaxPosition()); }

void ScrollState::Apply(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) page = info.nPage;
  if (info.fMask & SIF_POS) pos = info.nPos;
  // Clamping comes last so that a new position is judged by the new range and page. It also runs
  // without SIF_POS, since a smaller range or larger page can push the old position out.
  Clamp();
}

void ScrollState::Fill(SCROLLINFO& info) const {
  if (info.fMask & SIF_RANGE) {
    info.nMin = min;
    info.nMax = max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = page;
  if (info.fMask & SIF_POS) info.nPos = pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = tracking ? track_pos : pos;
}

ScrollLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollState& state) {
  ScrollLayout layout;
  layout.vertical = vertical;
  layout.bar = bar;
  const int length = Length(bar, vertical);
  const int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  // On a short bar the arrows shrink to share the length: 16 thick and 20 long gives two arrows of
  // 10 and no shaft.
  const int arrow = std::min(thickness, length / 2);
  if (vertical) {
    layout.up = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
    layout.down = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    layout.shaft = RECT{bar.left, layout.up.bottom, bar.right, layout.down.top};
  } else {
    layout.up = RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
    layout.down = RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
    layout.shaft = RECT{layout.up.right, bar.top, layout.down.left, bar.bottom};
  }
  const int range = state.max - state.min;
  const int shaft = Length(layout.shaft, vertical);
  // With 0 to 9, a page of 10 shows everything and gets no thumb, while a page of 9 leaves
  // positions 0 and 1. The range is tested for being positive first, so the cast to UINT never
  // sees a negative number.
  if (range <= 0 || state.page > static_cast<UINT>(range) || shaft < kMinimumThumb ||
      state.disabled_arrows == ESB_DISABLE_BOTH) {
    return layout;  // nothing to scroll: no thumb
  }
  // The thumb takes the page's share of the shaft: 200 pixels, a page of 10 and 0 to 99 give 200 *
  // 10 / 100 = 20. Without a page it is as long as the bar is thick. The clamp below needs the
  // shaft to be at least kMinimumThumb, as checked above.
  int thumb = state.page ? MulDiv(shaft, static_cast<int>(state.page), range + 1) : thickness;
  thumb = std::clamp(thumb, kMinimumThumb, shaft);
  const int positions = state.MaxPosition() - state.min;
  const int shown = state.tracking ? state.track_pos : state.pos;
  // Maps the position onto the room the thumb leaves free. With that thumb of 20, position 45 of
  // 90 gives 45 * 180 / 90 = 90 pixels from the start of the shaft.
  const int offset =
      positions > 0 ? MulDiv(std::clamp(shown, state.min, state.MaxPosition()) - state.min, shaft - thumb, positions)
                    : 0;
  const int from = Start(layout.shaft, vertical) + offset;
  layout.thumb =
      vertical ? RECT{bar.left, from, bar.right, from + thumb} : RECT{from, bar.top, from + thumb, bar.bottom};
  return layout;
}

ScrollPart ScrollPartAt(const ScrollLayout& layout, POINT point) {
  if (PtInRect(&layout.up, point)) return ScrollPart::kLineUp;
  if (PtInRect(&layout.down, point)) return ScrollPart::kLineDown;
  // Without a thumb the shaft has no page areas, so a press there does nothing.
  if (!PtInRect(&layout.shaft, point) || IsRectEmpty(&layout.thumb)) return ScrollPart::kNone;
  if (PtInRect(&layout.thumb, point)) return ScrollPart::kThumb;
  return Along(point, layout.vertical) < Start(layout.thumb, layout.vertical) ? ScrollPart::kPageUp
                                                                              : ScrollPart::kPageDown;
}

namespace {

// The shaft in the classic look: the scroll-bar colour dotted with white on
// every other pixel (when the scroll-bar colour is the button face, as in the
// classic scheme, the thumb would not stand out of a plain shaft).
void PaintShaft(HDC dc, const RECT& shaft) {
  FillRect(dc, &shaft, GetSysColorBrush(COLOR_SCROLLBAR));
  const COLORREF dot = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (LONG y = shaft.top; y < shaft.bottom; ++y) {
    // The first dot of a row depends on both y and the left edge, so dots fall where x + y is even
    // wherever the shaft begins.
    for (LONG x = shaft.left + ((y + shaft.left) & 1); x < shaft.right; x += 2) SetPixel(dc, x, y, dot);
  }
}

}  // namespace

void PaintScrollBar(HDC dc, const ScrollLayout& layout, const ScrollState& state, ScrollPart pressed, bool enabled) {
  PaintShaft(dc, layout.shaft);
  // Darkens the stretch of shaft between the pressed side's arrow and the thumb. It must follow
  // PaintShaft, which would otherwise cover it.
  if (!IsRectEmpty(&layout.thumb) && (pressed == ScrollPart::kPageUp || pressed == ScrollPart::kPageDown)) {
    RECT held = layout.shaft;
    if (pressed == ScrollPart::kPageUp) {
      (layout.vertical ? held.bottom : held.right) = Start(layout.thumb, layout.vertical);
    } else {
      (layout.vertical ? held.top : held.left) = layout.vertical ? layout.thumb.bottom : layout.thumb.right;
    }
    FillRect(dc, &held, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  const UINT up_kind = layout.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  const UINT down_kind = layout.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  const bool no_thumb = IsRectEmpty(&layout.thumb);
  RECT up = layout.up, down = layout.down;
  // An arrow is greyed for its own ESB bit, and both are when the bar is disabled or has no thumb.
  DrawFrameControl(dc, &up, DFC_SCROLL,
                   up_kind | (pressed == ScrollPart::kLineUp ? DFCS_PUSHED : 0) |
                       (!enabled || no_thumb || (state.disabled_arrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0));
  DrawFrameControl(dc, &down, DFC_SCROLL,
                   down_kind | (pressed == ScrollPart::kLineDown ? DFCS_PUSHED : 0) |
                       (!enabled || no_thumb || (state.disabled_arrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0));
  if (enabled && !no_thumb) {
    RECT thumb = layout.thumb;
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
  }
}

void TrackScrollPress(HWND capture, ScrollPart part, POINT start, ScrollState& state,
                      const std::function<ScrollLayout()>& layout, const std::function<POINT(POINT screen)>& to_bar,
                      const std::function<void(WORD code, int position)>& scroll,
                      const std::function<void(ScrollPart pressed)>& redraw) {
  if (part == ScrollPart::kNone) return;
  const bool thumb = part == ScrollPart::kThumb;
  const ScrollLayout first = layout();
  // Where on the thumb it was caught; the drag keeps this distance so the thumb does not jump to
  // the pointer. A press at 111 on a thumb starting at 106 gives 5.
  const int grip = Along(start, first.vertical) - Start(first.thumb, first.vertical);
  if (!thumb) scroll(CodeOf(part), 0);
  redraw(part);
  bool over = true;
  POINT pointer = start;
  auto drag = [&](POINT screen) {
    const ScrollLayout now = layout();
    pointer = to_bar(screen);
    if (!thumb) {
      // Leaving the part draws it released and pauses the repeats; coming back resumes both.
      over = ScrollPartAt(now, pointer) == part;
      redraw(over ? part : ScrollPart::kNone);
      return;
    }
    const int free = Length(now.shaft, now.vertical) - Length(now.thumb, now.vertical);
    // Reverses the mapping of LayOutScrollBar. With the shaft at 16, a free length of 180 and a
    // grip of 5, a pointer at 111 is 90 along, which is position 45 of 90.
    const int along =
        std::clamp(Along(pointer, now.vertical) - grip - Start(now.shaft, now.vertical), 0, std::max(free, 0));
    const int position = state.min + (free > 0 ? MulDiv(along, state.MaxPosition() - state.min, free) : 0);
    // Moves that stay on one position send nothing more. The tracking test lets the first move
    // through even if track_pos holds the same number from an earlier drag.
    if (state.tracking && position == state.track_pos) return;
    // Set before the redraw, since the layout shows track_pos only while tracking is on.
    state.tracking = true;
    state.track_pos = position;
    redraw(part);
    scroll(SB_THUMBTRACK, position);
  };
  // Held arrows and shaft repeat while the pointer stays on the part (the
  // shaft stops once the thumb has reached the pointer).
  auto again = [&] {
    if (over && ScrollPartAt(layout(), pointer) == part) scroll(CodeOf(part), 0);
  };
  // A thumb passes an empty function, so no repeat timer is started for it.
  if (!FollowPress(capture, drag, thumb ? std::function<void()>() : std::function<void()>(again), kRepeatMs)) {
    return;  // the bar went with its window
  }
  // A thumb pressed but never moved skips SB_THUMBPOSITION and sends just SB_ENDSCROLL. Tracking
  // ends before the callback, so a layout made during it shows pos again.
  if (thumb && state.tracking) {
    state.tracking = false;
    scroll(SB_THUMBPOSITION, state.track_pos);
  }
  state.tracking = false;
  scroll(SB_ENDSCROLL, 0);
  // A scroll callback may have destroyed the window.
  if (IsWindow(capture)) redraw(ScrollPart::kNone);
}

}  // namespace ui::internal
