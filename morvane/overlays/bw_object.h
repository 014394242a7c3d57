// The overlay objects of the 2-D beam view: aperture outlines, the cross-hair,
// the cursor lines and the cursor profiles, drawn into the view's 8-bit,
// palette-indexed drawing surface on every paint. Each object can keep the
// surface pixels it covers and put them back, so that a drag only restores
// the old pixels and draws the object at its new place, never rebuilding the
// surface.
//
// BWObject is their base: the surface (its rectangle, row length and bits),
// the configuration object through which an object finds the active beam
// window and the settings, the fixed-point conversions of the ellipse tracer,
// the step-list line tracer and the cursor-line clipper (which the 3-D view
// uses as well, on a plain BWObject with an empty rectangle and no surface).
//
// Step list: signed byte pairs (dx, dy), each -1, 0 or +1, one unit step of an
// 8-connected pixel path, ended by the pair (2, 2) (a reader stops at the
// first pair whose first byte is 2 or more). A path is walked by visiting the
// current point and then adding the pair, so the point the last step reaches is
// not visited.
//
// Coordinates are those of the surface: origin at its first pixel, x to the
// right, y down the rows; pixel (x, y) is the byte at y * width + x.
#pragma once

#include <cstdint>

#include "platform/win/kernel/windef.h"

class TConfig;

class BWObject {
 public:
  // The 2-D view passes its client rectangle (left and top 0), its surface
  // bits and the configuration object.
  BWObject(const RECT& rect, unsigned char* bits, TConfig* config);
  virtual ~BWObject();
  BWObject(const BWObject&) = delete;
  BWObject& operator=(const BWObject&) = delete;

  // The zoom level of the beam window the configuration object holds, 0 when
  // it holds none. List sizes are multiplied by 2 raised to it.
  int GetMagnification() const;

  // 30 fraction bits in 32: d * 2^30 truncated toward zero (saturating beyond
  // the range, which the tracer never reaches), and back.
  static std::int32_t DblToFix(double d);
  static double FixToDbl(std::int32_t l);

  // Appends the steps of the line from `from` to `to` at `list` and advances
  // it; writes no end pair. No byte is written at or beyond `end`: false when
  // the line did not fit (the list then holds the steps that did).
  static bool CalcLine(POINT from, POINT to, signed char*& list, const signed char* end);

  // The end points of the line through `centre` at `angle` degrees (0
  // horizontal, positive turning clockwise on the screen), clipped to the
  // bounds. The bounds' left edge is not used: x runs from 0 to right - 1.
  static void CalcCursor(const RECT& bounds, POINT centre, int angle, POINT& p1, POINT& p2);

 protected:
  bool Inside(long x, long y) const { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
  unsigned char& Pixel(long x, long y) const { return pBigSurfaceBits[y * width + x]; }
  // Consistency and memory errors: an ownerless box with an OK button.
  static void ShowError(const char* text, const char* caption);
  // The cursor angle: with the beam window's CursorAxis 1, the current
  // results' ellipse rotation, negated and truncated; otherwise 0.
  int CursorAngle() const;
  // The angle of the second cursor line: `angle` + 90, brought back into
  // -90 .. 90 by 180.
  static int PerpendicularAngle(int angle);

  bool SavedFlag = false;          // holds the pixels it covers, not yet put back
  RECT r;                          // the surface rectangle
  long width;                      // row length in bytes: r's width rounded up to a multiple of 4
  unsigned char* pBigSurfaceBits;  // the surface's first pixel
  TConfig* Config;                 // the configuration object
};

namespace morvane::overlays {

// Walks a step list from (x, y): visit(x, y) for every visited point.
template <class Visit>
inline void WalkSteps(const signed char* list, long x, long y, Visit&& visit) {
  for (; list[0] < 2; list += 2) {
    visit(x, y);
    x += list[0];
    y += list[1];
  }
}

// The end pair of a step list.
inline constexpr signed char kEndStep = 2;

}  // namespace morvane::overlays
