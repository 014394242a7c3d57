// What the scroll-bar control and a window's own scroll bars share: the
// state, the layout of arrows, shaft and thumb, painting, and the loop that
// follows a press until the button goes up.
#pragma once

#include <functional>

#include "platform/ui/scroll_bar.h"
#include "platform/win/message.h"

namespace ui::internal {

struct ScrollState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track_pos = 0;
  bool tracking = false;     // a thumb drag is under way: the thumb shows track_pos
  UINT disabled_arrows = 0;  // ESB_DISABLE_* bits

  // The largest position the page allows.
  int MaxPosition() const;
  // Clamps pos into min..MaxPosition().
  void Clamp();
  // SetScrollInfo and GetScrollInfo on the state: the fields fMask names.
  void Apply(const SCROLLINFO& info);
  void Fill(SCROLLINFO& info) const;
};

enum class ScrollPart { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

struct ScrollLayout {
  bool vertical = true;
  RECT bar{};
  RECT up{};     // left arrow when horizontal
  RECT down{};   // right arrow when horizontal
  RECT shaft{};  // between the arrows
  RECT thumb{};  // empty when the bar cannot scroll
};

ScrollLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollState& state);
ScrollPart ScrollPartAt(const ScrollLayout& layout, POINT point);

// Paints the whole bar; `pressed` is drawn pushed.
void PaintScrollBar(HDC dc, const ScrollLayout& layout, const ScrollState& state, ScrollPart pressed, bool enabled);

// Follows a press on `part` at `start` (both in the coordinates `to_bar`
// turns screen points into) with the mouse captured by `capture`: sends
// `scroll(code, position)` at once and again while the part is held (a timer
// on `capture`), thumb drags as SB_THUMBTRACK, then SB_THUMBPOSITION (after a
// drag) and SB_ENDSCROLL. `state` is the bar's own, read afresh as the owner
// moves it; `redraw` repaints the bar. Messages meanwhile are dispatched.
void TrackScrollPress(HWND capture, ScrollPart part, POINT start, ScrollState& state,
                      const std::function<ScrollLayout()>& layout, const std::function<POINT(POINT screen)>& to_bar,
                      const std::function<void(WORD code, int position)>& scroll,
                      const std::function<void(ScrollPart pressed)>& redraw);

}  // namespace ui::internal
