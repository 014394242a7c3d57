// Rectangular regions.
#include "platform/gdi/region.h"

#include <utility>

#include "platform/gdi/internal/objects.h"
#include "platform/win/kernel/last_error.h"

using gdi::internal::RectList;
using gdi::internal::RegionObject;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Edges given in the wrong order are swapped, so the region's rectangle has left <= right and
  // top <= bottom: 10, 0, 4, 5 becomes 4, 0, 10, 5. Equal edges pass through unchanged.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return gdi::internal::InsertAs<HRGN>(std::make_shared<RegionObject>(RectList(RECT{left, top, right, bottom})));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto d = gdi::internal::FindAs<RegionObject>(dest);
  auto a = gdi::internal::FindAs<RegionObject>(src1);
  // A copy never looks src2 up, so its handle may be null or stale; b stands in as a just to pass
  // the check below.
  auto b = mode == RGN_COPY ? a : gdi::internal::FindAs<RegionObject>(src2);
  if (!d || !a || !b || mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The work is done on a copy and stored at the end, so dest may be the same region as src1 or
  // src2.
  RectList result = a->area;
  switch (mode) {
    case RGN_AND:
      result.IntersectWith(b->area);
      break;
    case RGN_OR:
      result.Unite(b->area);
      break;
    // Built as (a - b) plus (b - a). With a spanning 0..10 and b 5..15 in x, result keeps 0..5 and
    // other 10..15.
    case RGN_XOR: {
      RectList other = b->area;
      other.Subtract(a->area);
      result.Subtract(b->area);
      result.Unite(other);
      break;
    }
    case RGN_DIFF:
      result.Subtract(b->area);
      break;
    default:  // RGN_COPY
      break;
  }
  d->area = std::move(result);
  return d->area.Kind();
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = gdi::internal::FindAs<RegionObject>(region);
  if (!r || box == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  *box = r->area.Bounds();
  return r->area.Kind();
}
