/*
 * Builds the fixed set of stock objects and the default bitmap once, on first request, and hands
 * out their handles by index. StockObject and DefaultBitmap both go through Stock, whose static
 * initialiser runs MakeStock; that fills the table by way of Keep, which puts each object into the
 * process-wide handle table.
 */
#include <array>
#include <cstring>
#include <mutex>

#include "platform/gdi/colour.h"
#include "platform/gdi/internal/font_engine.h"
#include "platform/gdi/internal/objects.h"
#include "platform/gdi/internal/system_palette.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/surface8.h"

namespace gdi::internal {
namespace {

// One more than DEFAULT_GUI_FONT (17), the highest index filled; an index MakeStock does not fill
// stays null.
constexpr int kStockCount = 18;

std::shared_ptr<GdiObject> StockFont(const char* face, int height, int weight, BYTE pitch) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = pitch;
  // The zeroed LOGFONT supplies the terminator, as the last byte is not written.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  // The font object is made even when Open returns null, so the handle exists without a face.
  return std::make_shared<FontObject>(lf, FontFace::Open(lf));
}

struct StockTable {
  std::array<HGDIOBJ, kStockCount> objects{};
  HBITMAP default_bitmap = nullptr;
};

HGDIOBJ Keep(std::shared_ptr<GdiObject> object) {
  // Marked before insertion, so no lookup can find the object without its stock flag.
  object->MarkStock();
  return InsertObject(std::move(object));
}

// Must not call StockObject or DefaultBitmap, which would re-enter the static initialiser in
// Stock.
StockTable* MakeStock() {
  auto* t = new StockTable;  // lives until exit, like the objects
  t->objects[WHITE_BRUSH] = Keep(std::make_shared<BrushObject>(BS_SOLID, RGB(255, 255, 255)));
  t->objects[LTGRAY_BRUSH] = Keep(std::make_shared<BrushObject>(BS_SOLID, RGB(192, 192, 192)));
  t->objects[GRAY_BRUSH] = Keep(std::make_shared<BrushObject>(BS_SOLID, RGB(128, 128, 128)));
  t->objects[DKGRAY_BRUSH] = Keep(std::make_shared<BrushObject>(BS_SOLID, RGB(64, 64, 64)));
  t->objects[BLACK_BRUSH] = Keep(std::make_shared<BrushObject>(BS_SOLID, RGB(0, 0, 0)));
  t->objects[NULL_BRUSH] = Keep(std::make_shared<BrushObject>(BS_NULL, RGB(0, 0, 0)));
  t->objects[WHITE_PEN] = Keep(std::make_shared<PenObject>(PS_SOLID, 1, RGB(255, 255, 255)));
  t->objects[BLACK_PEN] = Keep(std::make_shared<PenObject>(PS_SOLID, 1, RGB(0, 0, 0)));
  t->objects[NULL_PEN] = Keep(std::make_shared<PenObject>(PS_NULL, 1, RGB(0, 0, 0)));
  // The classic system font is a bold sans serif with a 16-pixel cell.
  t->objects[SYSTEM_FONT] = Keep(StockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS));
  t->objects[DEVICE_DEFAULT_FONT] = Keep(StockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS));
  // Negative heights are em sizes and positive ones cell heights. This font and DEFAULT_GUI_FONT
  // resolve to the same file and height, so they share one FontFace.
  t->objects[ANSI_VAR_FONT] = Keep(StockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
  t->objects[DEFAULT_GUI_FONT] = Keep(StockFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
  t->objects[ANSI_FIXED_FONT] = Keep(StockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN));
  t->objects[OEM_FIXED_FONT] = Keep(StockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN));
  t->objects[SYSTEM_FIXED_FONT] = Keep(StockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN));
  std::vector<PALETTEENTRY> statics(StaticColours().begin(), StaticColours().end());
  t->objects[DEFAULT_PALETTE] = Keep(std::make_shared<PaletteObject>(std::move(statics)));

  // Memory DCs start on a 1 x 1 monochrome bitmap: an 8-bit surface whose table
  // holds black and white only.
  auto mono = Surface8::Create(1, 1, RowOrder::kTopDown, 2);
  const RGBQUAD black_white[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // Index 0 is black and index 1 white.
  mono->SetColours(0, 2, black_white);
  t->default_bitmap = static_cast<HBITMAP>(Keep(std::make_shared<BitmapObject>(std::move(mono))));
  return t;
}

StockTable& Stock() {
  // Initialisation of a local static is thread-safe, so concurrent first calls still build one
  // table.
  static StockTable* table = MakeStock();
  return *table;
}

}  // namespace

HGDIOBJ StockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return Stock().objects[static_cast<std::size_t>(index)];
}

HBITMAP DefaultBitmap() { return Stock().default_bitmap; }

}  // namespace gdi::internal
