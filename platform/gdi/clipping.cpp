// The DC's clip region.
#include <utility>

#include "platform/gdi/internal/dc.h"
#include "platform/gdi/region.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::RectList;

namespace {

// Kind of the area drawing can reach.
int ReachKind(const gdi::internal::DeviceContext& dc) { return dc.effective_clip().Kind(); }

// Applies `change` to a copy of the DC's clip and then stores the copy through SetClip. The result
// is the kind of the area that can still be drawn on, which may be smaller than the new clip
// itself.
template <class Change>
int ChangeClip(HDC handle, Change change) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // Without a clip region the edit starts from the DC's whole area, so there is something to
  // intersect with or cut from.
  RectList clip = dc->clip() ? *dc->clip() : RectList(dc->DcArea());
  change(clip);
  dc->SetClip(std::move(clip));
  return ReachKind(*dc);
}

// A rectangle in logical units as device pixels, the clip region's units.
RECT ToDevice(const gdi::internal::DeviceContext& dc, int left, int top, int right, int bottom) {
  const gdi::internal::Mapping& m = dc.mapping;
  if (m.Identity()) return RECT{left, top, right, bottom};
  int l = m.ToDeviceX(left), r = m.ToDeviceX(right), t = m.ToDeviceY(top), b = m.ToDeviceY(bottom);
  // A mapping can flip an axis, which would leave the edges in the wrong order for a region
  // rectangle.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l, t, r, b};
}

}  // namespace

int SelectClipRgn(HDC handle, HRGN region) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  // A null region removes the clip altogether; this differs from selecting an empty region, which
  // would let nothing be drawn.
  if (region == nullptr) {
    dc->SetClip(std::nullopt);
    return ReachKind(*dc);
  }
  auto r = gdi::internal::FindAs<gdi::internal::RegionObject>(region);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  dc->SetClip(r->area);
  return ReachKind(*dc);
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = gdi::internal::FindDc(handle);
  // This lookup serves only to convert the rectangle. For an unknown handle the empty RECT is
  // never used, because ChangeClip looks the handle up again and reports the error.
  const RECT area = dc ? ToDevice(*dc, left, top, right, bottom) : RECT{};
  return ChangeClip(handle, [&](RectList& clip) { clip.IntersectWith(area); });
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = gdi::internal::FindDc(handle);
  const RECT area = dc ? ToDevice(*dc, left, top, right, bottom) : RECT{};
  return ChangeClip(handle, [&](RectList& clip) { clip.Subtract(area); });
}

int GetClipBox(HDC handle, RECT* box) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc || box == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  RECT b = dc->effective_clip().Bounds();
  const POINT o = dc->origin();
  // The effective clip is in surface pixels, so the origin is taken off first and the mapping
  // undone second. With origin x = 100, bounds of 120 to 220 become 20 to 120. An empty clip skips
  // both steps, so its bounds are returned unshifted.
  if (!dc->effective_clip().empty()) b = RECT{b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
  const gdi::internal::Mapping& m = dc->mapping;
  if (!m.Identity() && !dc->effective_clip().empty()) {
    int l = m.ToLogicalX(b.left), r = m.ToLogicalX(b.right), t = m.ToLogicalY(b.top), bt = m.ToLogicalY(b.bottom);
    if (l > r) std::swap(l, r);
    if (t > bt) std::swap(t, bt);
    b = RECT{l, t, r, bt};
  }
  *box = b;
  return ReachKind(*dc);
}
