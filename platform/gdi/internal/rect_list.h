// A set of pixels as non-overlapping rectangles (right and bottom exclusive):
// the representation of regions and of a DC's effective clip.
#pragma once

#include <vector>

#include "platform/win/kernel/windef.h"

namespace gdi::internal {

bool IsEmptyRect(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);  // empty when they miss

class RectList {
 public:
  RectList() = default;
  explicit RectList(const RECT& rect);

  const std::vector<RECT>& rects() const { return rects_; }
  bool empty() const { return rects_.empty(); }
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  bool Contains(int x, int y) const;

  void IntersectWith(const RECT& rect);
  void IntersectWith(const RectList& other);
  void Subtract(const RECT& rect);
  void Subtract(const RectList& other);
  void Unite(const RectList& other);
  void Offset(int dx, int dy);

 private:
  std::vector<RECT> rects_;
};

}  // namespace gdi::internal
