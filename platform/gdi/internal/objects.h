// The objects behind GDI handles, and the process-wide table that maps handle
// values to them. Objects are shared: a DC holds what is selected into it, so
// deleting a handle never pulls memory from under a DC.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"

namespace gdi::internal {

class FontFace;

enum class ObjectKind { kPen, kBrush, kFont, kPalette, kBitmap, kRegion, kDc };

class GdiObject {
 public:
  explicit GdiObject(ObjectKind kind) : kind_(kind) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  ObjectKind kind() const { return kind_; }
  bool stock() const { return stock_; }
  void MarkStock() { stock_ = true; }

 private:
  ObjectKind kind_;
  bool stock_ = false;
};

struct PenObject : GdiObject {
  static constexpr ObjectKind kKind = ObjectKind::kPen;
  PenObject(int style, int width, COLORREF colour) : GdiObject(kKind), style(style), width(width), colour(colour) {}
  int style;
  int width;
  COLORREF colour;
};

struct BrushObject : GdiObject {
  static constexpr ObjectKind kKind = ObjectKind::kBrush;
  BrushObject(UINT style, COLORREF colour) : GdiObject(kKind), style(style), colour(colour) {}
  UINT style;
  COLORREF colour;
};

struct PaletteObject : GdiObject {
  static constexpr ObjectKind kKind = ObjectKind::kPalette;
  explicit PaletteObject(std::vector<PALETTEENTRY> entries) : GdiObject(kKind), entries(std::move(entries)) {}
  std::vector<PALETTEENTRY> entries;
};

struct BitmapObject : GdiObject {
  static constexpr ObjectKind kKind = ObjectKind::kBitmap;
  explicit BitmapObject(std::shared_ptr<Surface> surface) : GdiObject(kKind), surface(std::move(surface)) {}
  std::shared_ptr<Surface> surface;
  HDC selected_into = nullptr;  // the memory DC holding it; stock bitmaps never record one
};

struct RegionObject : GdiObject {
  static constexpr ObjectKind kKind = ObjectKind::kRegion;
  explicit RegionObject(RectList area) : GdiObject(kKind), area(std::move(area)) {}
  RectList area;
};

struct FontObject : GdiObject {
  static constexpr ObjectKind kKind = ObjectKind::kFont;
  FontObject(const LOGFONTA& logfont, std::shared_ptr<const FontFace> face)
      : GdiObject(kKind), logfont(logfont), face(std::move(face)) {}
  LOGFONTA logfont;
  std::shared_ptr<const FontFace> face;  // null when no font file could be loaded
};

// Stores the object and returns its new handle value (never null, never reused).
HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(const void* handle);
// Removes the handle; false when it names nothing.
bool EraseObject(const void* handle);

template <class T>
std::shared_ptr<T> FindAs(const void* handle) {
  std::shared_ptr<GdiObject> object = FindObject(handle);
  if (!object || object->kind() != T::kKind) return nullptr;
  return std::static_pointer_cast<T>(object);
}

// Typed handle for a fresh object.
template <class Handle>
Handle InsertAs(std::shared_ptr<GdiObject> object) {
  return static_cast<Handle>(InsertObject(std::move(object)));
}

// The stock object for a GetStockObject index, null when there is none; and
// the 1 x 1 monochrome bitmap every memory DC starts with.
HGDIOBJ StockObject(int index);
HBITMAP DefaultBitmap();

}  // namespace gdi::internal
