/*
 * Draws and measures control text through GDI. Drawing puts back the background mode and text
 * colour it changes, so the caller can go on using the device context. Measuring depends on the
 * font the caller has already selected there, while a font's own cell is read through a temporary
 * memory context.
 */
#include "platform/ui/internal/control_paint.h"

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/rect.h"

namespace ui::internal {

Selected::Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}

Selected::~Selected() {
  if (old_) SelectObject(dc_, old_);
}

void DrawControlText(HDC dc, std::string_view text, RECT rect, UINT format, Enabled enabled) {
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const int length = static_cast<int>(text.size());
  if (enabled == Enabled::kYes) {
    DrawTextA(dc, text.data(), length, &rect, format);
  } else {
    const COLORREF old_colour = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shadow = rect;
    OffsetRect(&shadow, 1, 1);
    DrawTextA(dc, text.data(), length, &shadow, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.data(), length, &rect, format);
    SetTextColor(dc, old_colour);
  }
  SetBkMode(dc, old_mode);
}

SIZE MeasureControlText(HDC dc, std::string_view text, UINT format, LONG width) {
  RECT rect{0, 0, width, 0};
  // The rectangle starts with no height, so vertical centring or bottom alignment has nothing to
  // work against and is masked out.
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &rect, (format | DT_CALCRECT) & ~(DT_VCENTER | DT_BOTTOM));
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

SIZE FontCell(HFONT font) {
  const HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICA metrics{};
  {
    // The inner scope ends before DeleteDC, so the font is out of the context when that is
    // deleted.
    Selected selected(dc, font);
    GetTextMetricsA(dc, &metrics);
  }
  DeleteDC(dc);
  return SIZE{metrics.tmAveCharWidth, metrics.tmHeight};
}

}  // namespace ui::internal
