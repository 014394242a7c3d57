/*
 * Computes how far the client area lies inside the window on each side, by adding up fixed sizes
 * chosen from the style bits.
 */
#include "platform/win/internal/frame_metrics.h"

#include "platform/win/window_styles.h"

namespace winlayer::internal {

RECT FrameInsets(DWORD style, DWORD ex_style, bool menu, ScrollBars scroll_bars) {
  LONG border = 0;
  if (style & WS_THICKFRAME) {
    border = kThickFrame;
  } else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
    border = kFixedFrame;
  } else if (style & WS_BORDER) {
    border = kThinBorder;
  }
  if (ex_style & WS_EX_CLIENTEDGE) border += 2;
  if (ex_style & WS_EX_STATICEDGE) border += 1;
  RECT insets{border, border, border, border};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. A captioned sizing
  // frame with a menu gets a top of 4 + 19 + 19 = 42.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    insets.top += (ex_style & WS_EX_TOOLWINDOW) ? kToolCaptionHeight : kCaptionHeight;
  }
  if (menu && !(style & WS_CHILD)) insets.top += kMenuHeight;
  if (scroll_bars == ScrollBars::kCounted) {
    if (style & WS_VSCROLL) insets.right += kScrollBarSize;
    if (style & WS_HSCROLL) insets.bottom += kScrollBarSize;
  }
  return insets;
}

}  // namespace winlayer::internal
