// The progress bar.
#include "platform/ui/progress_bar.h"

#include <algorithm>

#include "platform/gdi/edges.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/window_position.h"

namespace ui::internal {
namespace {

constexpr int kBlockGap = 2;

// Handle changes the fields and invalidates the window; Paint works out the whole picture from
// them, so nothing drawn is remembered between paints.
class ProgressBar final : public ControlBase {
 public:
  ProgressBar(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Clamps to the range, repaints only when the clamped value differs, and returns the previous
  // position. std::clamp needs an upper bound not below its lower one, hence the std::max: with
  // min_ 50 and max_ 20 the position settles at 50.
  int SetPosition(int position) {
    const int old = position_;
    position_ = std::clamp(position, min_, std::max(min_, max_));
    if (position_ != old) InvalidateRect(hwnd(), nullptr, FALSE);
    return old;
  }
  void Paint(HDC dc) override;

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
  COLORREF bar_ = CLR_DEFAULT;
  COLORREF background_ = CLR_DEFAULT;
};

void ProgressBar::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  HBRUSH back = background_ == CLR_DEFAULT ? nullptr : CreateSolidBrush(background_);
  FillRect(dc, &client, back ? back : GetSysColorBrush(COLOR_BTNFACE));
  // Only a brush made here is deleted; GetSysColorBrush returns a shared system brush, which must
  // not be.
  if (back) DeleteObject(back);
  RECT inside = client;
  DrawEdge(dc, &inside, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&inside, -1, -1);
  // Leaves before the division by max_ - min_ and before a fill brush exists that would need
  // deleting.
  if (max_ <= min_ || IsRectEmpty(&inside)) return;
  const bool vertical = Style() & PBS_VERTICAL;
  const int length = vertical ? inside.bottom - inside.top : inside.right - inside.left;
  // MulDiv rounds to nearest through a 64-bit product: position 25 of 0..100 over 198 pixels gives
  // 50.
  const int filled = MulDiv(position_ - min_, length, max_ - min_);
  HBRUSH fill = bar_ == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(bar_);
  if (Style() & PBS_SMOOTH) {
    RECT bar = inside;
    if (vertical) {
      bar.top = bar.bottom - filled;
    } else {
      bar.right = bar.left + filled;
    }
    FillRect(dc, &bar, fill);
  } else {
    // Blocks two-thirds as long as the bar is thick, whole blocks only.
    const int thickness = vertical ? inside.right - inside.left : inside.bottom - inside.top;
    const int block = std::max(thickness * 2 / 3, 2);
    // A block is drawn once filled passes its start, and is cut only at the end of the bar. With
    // thickness 15 a block is 10 and the stride 12, so filled 30 draws blocks from 0, 12 and 24,
    // the last reaching 34.
    for (int from = 0; from < filled; from += block + kBlockGap) {
      const int to = std::min(from + block, length);
      const RECT piece = vertical ? RECT{inside.left, inside.bottom - to, inside.right, inside.bottom - from}
                                  : RECT{inside.left + from, inside.top, inside.left + to, inside.bottom};
      FillRect(dc, &piece, fill);
    }
  }
  if (bar_ != CLR_DEFAULT) DeleteObject(fill);
}

std::optional<LRESULT> ProgressBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PBM_SETRANGE: {
      const LRESULT old = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
      min_ = LOWORD(lParam);
      max_ = HIWORD(lParam);
      SetPosition(position_);
      // SetPosition repaints only if the position moved, but a new range changes the filled share
      // even when it stays: 50 is half of 0..100 and a quarter of 0..200.
      InvalidateRect(hwnd(), nullptr, FALSE);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(static_cast<WORD>(min_), static_cast<WORD>(max_));
      min_ = static_cast<int>(wParam);
      max_ = static_cast<int>(lParam);
      SetPosition(position_);
      InvalidateRect(hwnd(), nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE:
      return wParam ? min_ : max_;
    case PBM_SETPOS:
      return SetPosition(static_cast<int>(wParam));
    case PBM_GETPOS:
      return position_;
    case PBM_DELTAPOS:
      // A negative delta moves back; the result stops at either end instead of wrapping as
      // PBM_STEPIT does.
      return SetPosition(position_ + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      const int old = step_;
      step_ = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      const int old = position_;
      int next = position_ + step_;
      // At 95 with step 10 in 0..100, next is 105 and becomes 5. Landing exactly on max_ does not
      // wrap.
      if (next > max_) next = min_ + (next - max_);  // past the end: round again
      SetPosition(next);
      return old;
    }
    case PBM_SETBARCOLOR: {
      const COLORREF old = bar_;
      bar_ = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd(), nullptr, FALSE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      const COLORREF old = background_;
      background_ = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd(), nullptr, FALSE);
      return old;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASS, &ControlProc<ProgressBar>); }

}  // namespace ui::internal
