// TPoint, TSize and TRect: the class library's geometry, the Win32 records
// with the member functions the programs call. They convert both ways with
// POINT, SIZE and RECT, so they pass straight to the layer's calls.
//
// A TRect has its right and bottom edges outside it, like RECT: Width() is
// right - left, and a rectangle with no width or no height IsEmpty().
#pragma once

#include "platform/win/kernel/windef.h"

class TSize : public SIZE {
 public:
  TSize() : SIZE{0, 0} {}
  TSize(int dx, int dy) : SIZE{dx, dy} {}
  TSize(const SIZE& size) : SIZE(size) {}  // NOLINT: converts like the record it is
  explicit TSize(const POINT& point) : SIZE{point.x, point.y} {}

  int X() const { return cx; }
  int Y() const { return cy; }
  TSize operator+(const TSize& other) const { return TSize(cx + other.cx, cy + other.cy); }
  TSize operator-(const TSize& other) const { return TSize(cx - other.cx, cy - other.cy); }
  TSize operator-() const { return TSize(-cx, -cy); }
  bool operator==(const TSize& other) const { return cx == other.cx && cy == other.cy; }
};

class TPoint : public POINT {
 public:
  TPoint() : POINT{0, 0} {}
  TPoint(int x_, int y_) : POINT{x_, y_} {}
  TPoint(const POINT& point) : POINT(point) {}  // NOLINT
  explicit TPoint(const SIZE& size) : POINT{size.cx, size.cy} {}

  int X() const { return x; }
  int Y() const { return y; }
  TPoint& Offset(int dx, int dy) {
    x += dx;
    y += dy;
    return *this;
  }
  TPoint OffsetBy(int dx, int dy) const { return TPoint(x + dx, y + dy); }
  TPoint operator+(const TSize& size) const { return TPoint(x + size.cx, y + size.cy); }
  TPoint operator-(const TSize& size) const { return TPoint(x - size.cx, y - size.cy); }
  TSize operator-(const TPoint& other) const { return TSize(x - other.x, y - other.y); }
  TPoint& operator+=(const TSize& size) { return Offset(size.cx, size.cy); }
  TPoint& operator-=(const TSize& size) { return Offset(-size.cx, -size.cy); }
  bool operator==(const TPoint& other) const { return x == other.x && y == other.y; }
};

class TRect : public RECT {
 public:
  TRect() : RECT{0, 0, 0, 0} {}
  TRect(int left_, int top_, int right_, int bottom_) : RECT{left_, top_, right_, bottom_} {}
  TRect(const RECT& rect) : RECT(rect) {}  // NOLINT
  TRect(const TPoint& origin, const TSize& extent)
      : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}
  TRect(const TPoint& top_left, const TPoint& bottom_right)
      : RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y} {}

  void Set(int left_, int top_, int right_, int bottom_) {
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
  }
  void SetEmpty() { Set(0, 0, 0, 0); }

  int Left() const { return left; }
  int Top() const { return top; }
  int Right() const { return right; }
  int Bottom() const { return bottom; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  TSize Size() const { return TSize(Width(), Height()); }
  TPoint TopLeft() const { return TPoint(left, top); }
  TPoint TopRight() const { return TPoint(right, top); }
  TPoint BottomLeft() const { return TPoint(left, bottom); }
  TPoint BottomRight() const { return TPoint(right, bottom); }

  bool IsEmpty() const { return left >= right || top >= bottom; }
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool Contains(const TPoint& point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }
  bool Contains(const TRect& other) const {
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
  }
  bool Touches(const TRect& other) const {
    return other.left < right && other.right > left && other.top < bottom && other.bottom > top;
  }

  TRect& Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  TRect OffsetBy(int dx, int dy) const { return TRect(*this).Offset(dx, dy); }
  TRect& Inflate(int dx, int dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
    return *this;
  }
  TRect InflatedBy(int dx, int dy) const { return TRect(*this).Inflate(dx, dy); }
  TRect& MoveTo(int x, int y) { return Offset(x - left, y - top); }
  // Left and top at most right and bottom.
  TRect& Normalize();
  TRect Normalized() const { return TRect(*this).Normalize(); }

  // The overlap (empty when they miss) and the smallest rectangle around both.
  TRect operator&(const TRect& other) const;
  TRect operator|(const TRect& other) const;
  TRect& operator&=(const TRect& other) { return *this = *this & other; }
  TRect& operator|=(const TRect& other) { return *this = *this | other; }
  TRect operator+(const TSize& size) const { return OffsetBy(size.cx, size.cy); }
  TRect operator-(const TSize& size) const { return OffsetBy(-size.cx, -size.cy); }
  bool operator==(const TRect& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }
};
