/*
 * Set arithmetic on disjoint rectangles. Intersection works pair by pair, Subtract splits what it
 * cuts, and Unite appends only what Subtract leaves of the other list, so the rectangles stay
 * disjoint. Neighbours are not merged, so the list's length depends on how it was built.
 */
#include "platform/gdi/internal/rect_list.h"

#include <algorithm>

#include "platform/gdi/gdi_objects.h"

namespace gdi::internal {

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT IntersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that miss would give inverted edges; they become all zeros instead.
  if (IsEmptyRect(r)) return RECT{0, 0, 0, 0};
  return r;
}

RectList::RectList(const RECT& rect) {
  // Empty rectangles are not stored, so an empty list means no pixels.
  if (!IsEmptyRect(rect)) rects_.push_back(rect);
}

RECT RectList::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int RectList::Kind() const {
  if (rects_.empty()) return NULLREGION;
  // This counts stored rectangles, so two that together form one rectangle still report
  // COMPLEXREGION.
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RectList::Contains(int x, int y) const {
  for (const RECT& r : rects_) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

void RectList::IntersectWith(const RECT& rect) {
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    RECT i = IntersectRects(r, rect);
    if (!IsEmptyRect(i)) out.push_back(i);
  }
  rects_ = std::move(out);
}

void RectList::IntersectWith(const RectList& other) {
  std::vector<RECT> out;
  for (const RECT& a : rects_) {
    for (const RECT& b : other.rects_) {
      // Each piece lies inside one rectangle of either list, so the pieces cannot overlap.
      RECT i = IntersectRects(a, b);
      if (!IsEmptyRect(i)) out.push_back(i);
    }
  }
  rects_ = std::move(out);
}

void RectList::Subtract(const RECT& cut) {
  if (IsEmptyRect(cut)) return;
  std::vector<RECT> out;
  for (const RECT& r : rects_) {
    const RECT i = IntersectRects(r, cut);
    if (IsEmptyRect(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: the bands above and below the cut, then the parts
    // left and right of it within the cut's rows.
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  rects_ = std::move(out);
}

void RectList::Subtract(const RectList& other) {
  for (const RECT& r : other.rects_) Subtract(r);
}

void RectList::Unite(const RectList& other) {
  RectList added = other;
  // Uniting (0,0,10,10) with (5,0,15,10) appends just (10,0,15,10).
  added.Subtract(*this);
  rects_.insert(rects_.end(), added.rects_.begin(), added.rects_.end());
}

void RectList::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

}  // namespace gdi::internal
