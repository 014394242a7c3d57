/*
 * Measures two sample texts on the screen's device context in a temporary font and turns their
 * widths into field sizes.
 */
#include "morvane/controls/edit_sizes.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/windows.h"

namespace morvane {

EditSizes MeasureEditSizes() {
  constexpr int kSpinWidth = 16;
  constexpr int kHeight = 24;
  HDC dc = ::GetDC(nullptr);
  HFONT font = CreateFontA(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE whole{}, decimal{};
  GetTextExtentPoint32A(dc, "-444444444", 10, &whole);
  GetTextExtentPoint32A(dc, "-4.444e+444", 11, &decimal);
  // The font must leave the device context before it is deleted, and the context gets its old font
  // back before release.
  SelectObject(dc, old);
  DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  return EditSizes{TSize(whole.cx + kSpinWidth, kHeight), TSize(decimal.cx + kSpinWidth, kHeight)};
}

}  // namespace morvane
