// Straight lines written straight into the bytes of an 8-bit, palette-indexed
// drawing surface, for the places where many short lines must be fast or each
// pixel needs a test of its own: the 3-D view's wire frame and contour lines
// (HiddenLine_C, with a floating horizon), its cursor lines (DashLine_C) and the
// 2-D view's cursor profiles (ProfileMoveTo / ProfileLineTo).
//
// A surface is its first byte and its row length in bytes (the stride): pixel
// (x, y) is bits[y * stride + x], rows top down. Every routine walks the same
// integer line (internal/line_walk.h): the start pixel is not written, every
// later pixel up to and including the end pixel is.
//
// Callers keep their points inside the surface; the routines in addition never
// write outside it: a pixel (or thickening pixel) outside columns
// 0 .. stride - 1 and rows 0 .. height - 1 is skipped. A segment whose two ends
// lie inside is walked without a test per pixel.
//
//   ProfileMoveTo(x0, y0, 0, colour, -1, bits, stride, height);
//   for (...) ProfileLineTo(x, y);
#pragma once

#include <cstdint>

// Draws (x1, y1)-(x2, y2) with its colour running from c1 at the first end to
// c2 at the second, showing only the pixels outside the floating horizon:
// a pixel is written when its row lies above MinY[x] or below MaxY[x]; with
// `update` non-zero the rows written are recorded in MinYP / MaxYP, the horizon
// being built (MinY / MaxY are only read, so a segment is hidden only by lines
// committed earlier). The walk runs from the end with the larger row (from the
// second end when the rows are equal). The four horizon arrays hold at least
// `stride` entries. `height` is the number of rows of the surface.
void HiddenLine_C(int x1, int y1, int x2, int y2, unsigned char c1, unsigned char c2, unsigned char* bits,
                  unsigned stride, int* MinY, int* MaxY, int* MinYP, int* MaxYP, unsigned char update, int height);

// Draws (x1, y1)-(x2, y2) in one colour; every pixel of the segment but the
// first (the name is historical: the line is not dashed).
void DashLine_C(int x1, int y1, int x2, int y2, unsigned char colour, unsigned char* bits, int stride, int height);

// Starts a polyline at (x, y) (a row of 0 becomes 1, so that the thickening
// pixel one row up stays inside) with the colours c1 and c2; with `thick`
// non-zero (its sign does not matter) each pixel gets a second one, one row up
// on shallow segments and one column right on steep ones. Writes no pixel.
// There is one pen for the whole program (GUI thread only): polylines must not
// be drawn interleaved.
void ProfileMoveTo(int x, int y, unsigned char c1, unsigned char c2, int thick, unsigned char* bits, int stride,
                   int height);

// Draws from the pen's current point to (x, y) (a row of 0 becomes 1) and makes
// it the current point: c1 at each pixel, then c2 at its thickening pixel, so
// an unthickened line has colour c2.
void ProfileLineTo(int x, int y);

// A timing pair kept with the line routines for measuring them: GetTime stores
// the processor's time-stamp counter, DiffTime gives second - first in counts
// (each reading taken as low part + high part x 2^32).
void GetTime(std::uint64_t* time);
double DiffTime(const std::uint64_t* first, const std::uint64_t* second);
