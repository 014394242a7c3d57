// Drawing pieces the controls share: text in the classic enabled and
// disabled (etched) looks, and scoped selection of GDI objects.
#pragma once

#include <string_view>

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

namespace ui::internal {

// Selects an object for the scope's life and puts the old one back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object);
  ~Selected();
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

enum class Enabled { kNo, kYes };

// DrawText with a transparent background in the DC's text colour, or, when
// disabled, etched: highlight one pixel down and right under grey text.
void DrawControlText(HDC dc, std::string_view text, RECT rect, UINT format, Enabled enabled);

// The size DrawText would take for the text with `format` (DT_CALCRECT);
// `width` bounds word-wrapped text.
SIZE MeasureControlText(HDC dc, std::string_view text, UINT format, LONG width = 0x7FFF);

// The font's cell height (tmHeight) and average character width.
SIZE FontCell(HFONT font);

}  // namespace ui::internal
