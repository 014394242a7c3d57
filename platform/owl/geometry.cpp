/*
 * Orders a rectangle's edges and computes the overlap and the bounding rectangle of two.
 */
#include "platform/owl/geometry.h"

#include <algorithm>

TRect& TRect::Normalize() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return *this;
}

TRect TRect::operator&(const TRect& other) const {
  TRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
          std::min(bottom, other.bottom));
  // Rectangles that miss leave crossed edges, such as left 20 and right 10; zeros replace them.
  if (r.IsEmpty()) r.SetEmpty();
  return r;
}

TRect TRect::operator|(const TRect& other) const {
  // An empty rectangle must not stretch the result.
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  return TRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
               std::max(bottom, other.bottom));
}
