// System colours and their stock brushes.
#include <array>
#include <mutex>

#include "platform/gdi/colour.h"
#include "platform/gdi/internal/objects.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"

namespace {

constexpr int kSystemColours = COLOR_INFOBK + 1;

}  // namespace

DWORD GetSysColor(int index) {
  // An index with no system colour behind it yields CLR_INVALID, which becomes 0 here, the same
  // value as black, so callers cannot tell the two apart.
  const COLORREF colour = gdi::DefaultSystemColour(index);
  return colour == CLR_INVALID ? 0 : colour;
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSystemColours) return nullptr;
  // The static initialiser runs once, on the first call with a valid index, and concurrent first
  // callers wait for it, so everyone shares one set of brushes.
  static const std::array<HBRUSH, kSystemColours>* brushes = [] {
    auto* table = new std::array<HBRUSH, kSystemColours>;  // stock objects live until exit
    for (int i = 0; i < kSystemColours; ++i) {
      auto brush = std::make_shared<gdi::internal::BrushObject>(BS_SOLID, gdi::DefaultSystemColour(i));
      brush->MarkStock();
      (*table)[static_cast<std::size_t>(i)] = gdi::internal::InsertAs<HBRUSH>(std::move(brush));
    }
    return table;
  }();
  return (*brushes)[static_cast<std::size_t>(index)];
}
