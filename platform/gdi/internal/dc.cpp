/*
 * Keeps the state that drawing calls work from: the selected objects, the target surface, the clip
 * and the mapping between logical and device units. A new context selects stock objects, and
 * InsertDc then stores it and tells it its handle. Changing the target or the clip region
 * recomputes the effective clip at once, so painters can use it as it stands. Drawing calls find
 * the context through FindDc, resolve their brush and convert colours to pixel values for the
 * current surface.
 */
#include "platform/gdi/internal/dc.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/internal/font_engine.h"

#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/surface8.h"

namespace gdi::internal {
namespace {

template <class T>
Selection<T> Stock(int index) {
  HGDIOBJ handle = StockObject(index);
  return Selection<T>{handle, FindAs<T>(handle)};
}

}  // namespace

DeviceContext::DeviceContext(DcKind kind) : GdiObject(kKind), dc_kind_(kind) {
  pen = Stock<PenObject>(BLACK_PEN);
  brush = Stock<BrushObject>(WHITE_BRUSH);
  font = Stock<FontObject>(SYSTEM_FONT);
  palette = Stock<PaletteObject>(DEFAULT_PALETTE);
  if (kind == DcKind::kMemory) {
    HBITMAP handle = DefaultBitmap();
    bitmap = Selection<BitmapObject>{handle, FindAs<BitmapObject>(handle)};
    std::shared_ptr<Surface> surface = bitmap.object->surface;
    // The size is read before the surface pointer is moved into SetTarget on the next line.
    const RECT all{0, 0, surface->width(), surface->height()};
    SetTarget(std::move(surface), POINT{0, 0}, all);
  }
}

DeviceContext::~DeviceContext() {
  // A bitmap may be in only one DC at a time, so the mark is cleared to let another take it. It is
  // cleared only if it names this DC.
  if (bitmap.object && bitmap.object->selected_into == handle_) bitmap.object->selected_into = nullptr;
}

void DeviceContext::SetTarget(std::shared_ptr<Surface> surface, POINT origin, RECT visible,
                              std::vector<RECT> excluded) {
  surface_ = std::move(surface);
  origin_ = origin;
  visible_ = visible;
  excluded_ = std::move(excluded);
  RecomputeClip();
}

RECT DeviceContext::DcArea() const {
  // The reverse of ToSurfaceX and ToSurfaceY: a visible area of {100,50,300,200} with origin
  // (100,50) gives {0,0,200,150}.
  return RECT{visible_.left - origin_.x, visible_.top - origin_.y, visible_.right - origin_.x,
              visible_.bottom - origin_.y};
}

void DeviceContext::SetClip(std::optional<RectList> clip) {
  clip_ = std::move(clip);
  RecomputeClip();
}

void DeviceContext::RecomputeClip() {
  if (!surface_) {
    reach_ = RectList();
    effective_clip_ = RectList();
    return;
  }
  RectList area(IntersectRects(visible_, RECT{0, 0, surface_->width(), surface_->height()}));
  for (const RECT& r : excluded_) area.Subtract(r);
  // Saved before the clip region is applied, because reach() reports what the target alone allows.
  reach_ = area;
  // An absent clip region leaves the area whole, while an empty one leaves nothing to draw on.
  if (clip_) {
    // The stored region stays in DC coordinates and only a copy is shifted, so it can be applied
    // afresh when the origin changes.
    RectList region = *clip_;
    region.Offset(origin_.x, origin_.y);
    area.IntersectWith(region);
  }
  effective_clip_ = std::move(area);
}

COLORREF DeviceContext::RgbOf(COLORREF colour) const {
  // A high byte of 1 marks a PALETTEINDEX value, with the entry number in the low 16 bits:
  // 0x01000005 is entry 5. An entry past the end gives black.
  if ((colour & 0xFF000000) == 0x01000000) {
    const std::size_t index = colour & 0xFFFF;
    const auto& entries = palette.object->entries;
    if (index >= entries.size()) return RGB(0, 0, 0);
    const PALETTEENTRY& e = entries[index];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return colour & 0x00FFFFFF;
}

std::uint32_t DeviceContext::PixelOf(COLORREF colour) const {
  if (!surface_) return 0;
  // On an 8-bit surface a palette index is itself the pixel value, so it skips the trip through
  // RGB, which might land on another entry of the same colour.
  if (surface_->format() == PixelFormat::kIndexed8 && (colour & 0xFF000000) == 0x01000000) {
    return colour & 0xFF;
  }
  return surface_->PixelOfColour(RgbOf(colour));
}

namespace {

int Scale(int value, LONG numerator, LONG denominator) {
  if (denominator == 0) return value;
  // Multiplying as double avoids integer overflow, and lround rounds halves away from zero: 3 at
  // 1/2 gives 2, and -3 gives -2.
  return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace

// The window origin comes off before scaling and the viewport origin goes on after. With window
// origin 10, extents 100 to 200 and viewport origin 5, x = 30 becomes 20 * 2 + 5 = 45, and
// ToLogicalX brings it back to 30.
int Mapping::ToDeviceX(int x) const { return Scale(x - window_org.x, viewport_ext.cx, window_ext.cx) + viewport_org.x; }
int Mapping::ToDeviceY(int y) const { return Scale(y - window_org.y, viewport_ext.cy, window_ext.cy) + viewport_org.y; }
int Mapping::ToLogicalX(int x) const {
  return Scale(x - viewport_org.x, window_ext.cx, viewport_ext.cx) + window_org.x;
}
int Mapping::ToLogicalY(int y) const {
  return Scale(y - viewport_org.y, window_ext.cy, viewport_ext.cy) + window_org.y;
}
// Sizes ignore the origins, and stay positive even when extents of opposite sign flip the axis.
int Mapping::DeviceWidth(int logical) const { return std::abs(Scale(logical, viewport_ext.cx, window_ext.cx)); }
int Mapping::DeviceHeight(int logical) const { return std::abs(Scale(logical, viewport_ext.cy, window_ext.cy)); }
int Mapping::LogicalWidth(int device) const { return std::abs(Scale(device, window_ext.cx, viewport_ext.cx)); }
int Mapping::LogicalHeight(int device) const { return std::abs(Scale(device, window_ext.cy, viewport_ext.cy)); }

std::shared_ptr<const FontFace> DeviceContext::TextFace() {
  const FontObject& selected = *font.object;
  if (!mapping.Scales() || !selected.face) return selected.face;
  LOGFONTA scaled = selected.logfont;
  // 0 means the default character height, which scales like any other.
  const LONG height = scaled.lfHeight == 0 ? -11 : scaled.lfHeight;
  // The sign is kept through the scaling because it carries meaning: negative asks for a character
  // height, positive for a cell height.
  scaled.lfHeight = height < 0 ? -mapping.DeviceHeight(-height) : mapping.DeviceHeight(height);
  // A height rounded down to 0 would ask for the default size instead of a tiny one.
  if (scaled.lfHeight == 0) scaled.lfHeight = -1;
  scaled.lfWidth = mapping.DeviceWidth(scaled.lfWidth);
  // One scaled face is remembered. Font object, height and width are enough as a key because the
  // other fields come from that same font; a failed open is not kept and is tried again.
  if (scaled_face_ && scaled_for_ == &selected && scaled_height_ == scaled.lfHeight &&
      scaled_width_ == scaled.lfWidth) {
    return scaled_face_;
  }
  scaled_face_ = FontFace::Open(scaled);
  scaled_for_ = &selected;
  scaled_height_ = scaled.lfHeight;
  scaled_width_ = scaled.lfWidth;
  return scaled_face_;
}

HDC InsertDc(std::shared_ptr<DeviceContext> dc) {
  // The handle exists only after insertion, which takes the pointer away, so a raw pointer is kept
  // to finish the setup.
  DeviceContext* raw = dc.get();
  HDC handle = reinterpret_cast<HDC>(InsertObject(std::move(dc)));
  raw->set_handle(handle);
  // Stock bitmaps are shared by many DCs and are never marked as taken.
  if (raw->bitmap.object && !raw->bitmap.object->stock()) raw->bitmap.object->selected_into = handle;
  return handle;
}

std::shared_ptr<DeviceContext> FindDc(HDC dc) { return FindAs<DeviceContext>(dc); }

std::shared_ptr<const BrushObject> ResolveBrush(HBRUSH brush) {
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Values 1 to 64 never reach the object table: 16 is colour 15, the button face, while 26 to 64
  // name no colour and give null. The brush made here lives only as long as the caller holds it.
  if (value >= 1 && value <= 64) {
    const COLORREF colour = gdi::DefaultSystemColour(static_cast<int>(value) - 1);
    if (colour == CLR_INVALID) return nullptr;
    return std::make_shared<const BrushObject>(BS_SOLID, colour);
  }
  return FindAs<BrushObject>(brush);
}

}  // namespace gdi::internal
