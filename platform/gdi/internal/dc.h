// The device context behind an HDC: what it draws on, what is selected into it
// and its drawing state. The public calls are cut by family (lines, shapes,
// text, blits, palette, clipping, state) and each reaches this object through
// FindDc.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/internal/objects.h"
#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/text.h"

namespace gdi::internal {

enum class DcKind {
  kMemory,   // draws into its selected bitmap
  kDisplay,  // the display or a window: display capabilities and system palette
};

template <class T>
struct Selection {
  HGDIOBJ handle = nullptr;
  std::shared_ptr<T> object;
};

class DeviceContext : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::kDc;
  explicit DeviceContext(DcKind kind);
  ~DeviceContext() override;

  DcKind dc_kind() const { return dc_kind_; }
  HDC handle() const { return handle_; }
  void set_handle(HDC handle) { handle_ = handle; }

  // What is drawn on; null for the display DC and for a memory DC whose
  // bitmap has no pixels.
  Surface* surface() const { return surface_.get(); }
  const std::shared_ptr<Surface>& surface_ref() const { return surface_; }
  POINT origin() const { return origin_; }
  void SetTarget(std::shared_ptr<Surface> surface, POINT origin, RECT visible, std::vector<RECT> excluded = {});
  // The area the target allows, in surface pixels, before the clip region.
  const RectList& reach() const { return reach_; }

  // Logical point to surface pixel.
  int ToSurfaceX(int x) const { return x + origin_.x; }
  int ToSurfaceY(int y) const { return y + origin_.y; }

  // The clip region in DC coordinates, absent when none is selected; the area
  // drawing may reach in surface pixels (visible area, surface bounds and clip
  // region together); and the DC's whole area in DC coordinates.
  const std::optional<RectList>& clip() const { return clip_; }
  void SetClip(std::optional<RectList> clip);
  const RectList& effective_clip() const { return effective_clip_; }
  RECT DcArea() const;

  // The pixel value of a colour on this DC's surface (see colour.h), and its
  // RGB value with a PALETTEINDEX looked up in the selected palette.
  std::uint32_t PixelOf(COLORREF colour) const;
  COLORREF RgbOf(COLORREF colour) const;

  Selection<PenObject> pen;
  Selection<BrushObject> brush;
  Selection<FontObject> font;
  Selection<PaletteObject> palette;
  Selection<BitmapObject> bitmap;  // memory DCs only
  bool palette_background = false;

  int rop2 = R2_COPYPEN;
  int bk_mode = OPAQUE;
  COLORREF bk_colour = RGB(255, 255, 255);
  COLORREF text_colour = RGB(0, 0, 0);
  UINT text_align = TA_LEFT | TA_TOP;
  int stretch_mode = BLACKONWHITE;
  POINT position{0, 0};
  int dash_phase = 0;  // pixels of the dash pattern used since the last MoveToEx

 private:
  void RecomputeClip();

  DcKind dc_kind_;
  HDC handle_ = nullptr;
  std::shared_ptr<Surface> surface_;
  POINT origin_{0, 0};
  RECT visible_{0, 0, 0, 0};
  std::vector<RECT> excluded_;
  RectList reach_;
  std::optional<RectList> clip_;
  RectList effective_clip_;
};

// Creates a DC with the default selections and stores it in the table.
HDC InsertDc(std::shared_ptr<DeviceContext> dc);
std::shared_ptr<DeviceContext> FindDc(HDC dc);

// The brush a handle names: a brush object or a system-colour brush
// (HBRUSH)(COLOR_* + 1); null for anything else.
std::shared_ptr<const BrushObject> ResolveBrush(HBRUSH brush);

}  // namespace gdi::internal
