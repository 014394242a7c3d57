// Points and rectangles of doubles for physical positions (sensor pixels,
// micrometres, frame pixels with fractions), and the one rule by which Morvane
// turns such a value into an integer.
//
// `tagDBLPOINT` is packed to 1-byte alignment because results records embed it at
// odd offsets; with that, a point inside a packed record can be passed by
// reference and have its members called without a misaligned access.
#pragma once

#include <cstdint>

#include "platform/win/kernel/windef.h"

namespace morvane {

// Truncates toward zero, as Morvane turns every double into an integer (add 0.5
// first to round a positive value). NaN gives 0; values beyond the 32-bit range
// give the nearest end of it instead of undefined behaviour.
std::int32_t TruncateToInt(double value);

}  // namespace morvane

#pragma pack(push, 1)
struct tagDBLPOINT {
  double x;  // 0
  double y;  // 8
};
#pragma pack(pop)
static_assert(sizeof(tagDBLPOINT) == 16 && alignof(tagDBLPOINT) == 1);

class TDblPoint : public tagDBLPOINT {
 public:
  TDblPoint() = default;  // coordinates not initialised, like the plain record
  TDblPoint(double x_value, double y_value) : tagDBLPOINT{x_value, y_value} {}
  explicit TDblPoint(POINT point) : tagDBLPOINT{double(point.x), double(point.y)} {}

  // The nearest integer point for positive coordinates: truncate(v + 0.5), so
  // (2.5, -2.5) gives (3, -2).
  POINT Round() const;
};
static_assert(sizeof(TDblPoint) == 16);

struct tagDBLRECT {
  double left;
  double top;
  double right;
  double bottom;
};
static_assert(sizeof(tagDBLRECT) == 32);

class TDblRect : public tagDBLRECT {
 public:
  TDblRect() = default;  // coordinates not initialised
  TDblRect(double l, double t, double r, double b) : tagDBLRECT{} { Set(l, t, r, b); }

  void Set(double l, double t, double r, double b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  // Both may be negative: a rectangle is not normalised on its own.
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  // Orders left <= right and top <= bottom.
  TDblRect& Normalize();
  static void Swap(double& a, double& b);
};
static_assert(sizeof(TDblRect) == 32);
