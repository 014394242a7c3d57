/*
 * Does rectangle arithmetic on plain structs, plus a scaled integer division. Null pointers are
 * answered with a result instead of being followed: the functions that write return FALSE, and a
 * null rectangle counts as empty. The emptiness test is the base for overlap and union, which use
 * it to choose their result.
 */
#include "platform/win/rect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT destination, const RECT* source) {
  if (!destination || !source) return FALSE;
  *destination = *source;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
  // Reversed edges count as empty too, such as left 10 with right 5.
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                            : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  // Left and top are inside, right and bottom are not, so a point on the edge shared by two
  // adjoining rectangles belongs to one of them.
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (!destination || !a || !b) return FALSE;
  // Built in a local so that `destination` may be `a` or `b`. Spans 0..10 and 10..20 give left 10
  // and right 10, which is empty: touching is not overlapping.
  const RECT overlap{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                     std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&overlap)) {
    *destination = RECT{};
    return FALSE;
  }
  *destination = overlap;
  return TRUE;
}

BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b) {
  if (!destination || !a || !b) return FALSE;
  // Empty inputs are sorted out first, since their coordinates would otherwise stretch the result.
  if (IsRectEmpty(a)) {
    *destination = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *destination = *a;
  } else {
    *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
  }
  return IsRectEmpty(destination) ? FALSE : TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = std::int64_t{number} * numerator;
  // Half the divisor is added to the magnitude, and the sign is put back afterwards. For -7 * 1 /
  // 2: (7 + 1) / 2 = 4, giving -4.
  const std::int64_t half = std::abs(std::int64_t{denominator}) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t{denominator});
  const std::int64_t result = negative ? -magnitude : magnitude;
  // A quotient that does not fit an int also gives -1, which a caller cannot tell from a true -1.
  return result > INT32_MAX || result < INT32_MIN ? -1 : static_cast<int>(result);
}
