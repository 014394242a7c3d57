// A window's own scroll bars.
#include <map>
#include <mutex>

#include "platform/ui/internal/window_scroll_bars.h"
#include "platform/win/rect.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_observer.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// Both directions are kept together, so a window has one entry even when it shows a single bar.
struct Bars {
  ScrollState horizontal;
  ScrollState vertical;
};

// Only the window's own thread uses its bars; the table is shared.
struct Table final : winlayer::WindowObserver {
  std::mutex mutex;
  std::map<HWND, Bars> by_window;

  // Forgets a destroyed window, since Windows may give the same handle value to a later one.
  void OnWindowChange(HWND hwnd, winlayer::WindowChange change) override {
    if (change != winlayer::WindowChange::kDestroyed) return;
    std::lock_guard lock(mutex);
    by_window.erase(hwnd);
  }
};

// The static's initializer runs once even if threads race here, so the observer is added a single
// time.
Table& TheTable() {
  static Table* table = [] {
    auto* t = new Table;  // lives until exit, like the observer list
    winlayer::AddWindowObserver(t);
    return t;
  }();
  return *table;
}

RECT BarRect(const winlayer::NonClientLayout& layout, int bar) {
  return bar == SB_VERT ? layout.vertical_scroll : layout.horizontal_scroll;
}

}  // namespace

// Makes the entry on first use. The reference outlives the lock: std::map does not move its nodes
// when other windows come and go, so it holds until this window is destroyed.
ScrollState& WindowScrollState(HWND hwnd, int bar) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  Bars& bars = table.by_window[hwnd];
  return bar == SB_VERT ? bars.vertical : bars.horizontal;
}

// A wParam of 1 asks for the whole frame to be repainted.
void RedrawWindowScrollBars(HWND hwnd) {
  if (IsWindowVisible(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

void PaintWindowScrollBars(HWND hwnd, HDC dc, const winlayer::NonClientLayout& layout) {
  for (const int bar : {SB_HORZ, SB_VERT}) {
    const RECT rect = BarRect(layout, bar);
    // An empty rectangle means the layout has no such bar; skipping here also avoids making a
    // state entry for it.
    if (IsRectEmpty(&rect)) continue;
    const ScrollState& state = WindowScrollState(hwnd, bar);
    PaintScrollBar(dc, LayOutScrollBar(rect, bar == SB_VERT, state), state, ScrollPart::kNone, IsWindowEnabled(hwnd));
  }
}

void TrackWindowScrollBar(HWND hwnd, int bar, POINT screen) {
  RECT window{};
  GetWindowRect(hwnd, &window);
  // Turns screen points into window ones, asking for the window's place each time in case it moves
  // during the press. With the window at (300, 200), the point (310, 250) becomes (10, 50).
  auto to_bar = [hwnd](POINT p) {
    RECT now{};
    GetWindowRect(hwnd, &now);
    return POINT{p.x - now.left, p.y - now.top};
  };
  // Laid out anew on each call, so it reflects the current scroll state and frame size.
  auto layout = [hwnd, bar] {
    winlayer::NonClientLayout frame;
    winlayer::LayOutNonClient(hwnd, frame);
    return LayOutScrollBar(BarRect(frame, bar), bar == SB_VERT, WindowScrollState(hwnd, bar));
  };
  const ScrollPart part = ScrollPartAt(layout(), to_bar(screen));
  if (part == ScrollPart::kNone || !IsWindowEnabled(hwnd)) return;
  const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  ScrollState& state = WindowScrollState(hwnd, bar);
  TrackScrollPress(
      hwnd, part, to_bar(screen), state, layout, to_bar,
      [hwnd, message](WORD code, int position) {
        // An earlier message's handler may have destroyed the window. The lParam of 0 marks the
        // window's own bar, where a scroll bar control would pass its handle.
        if (IsWindow(hwnd)) SendMessage(hwnd, message, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
      },
      [hwnd](ScrollPart pressed) {
        (void)pressed;
        RedrawWindowScrollBars(hwnd);
      });
}

}  // namespace ui::internal
