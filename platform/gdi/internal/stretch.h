// The nearest-neighbour stretch kernel behind BitBlt, StretchBlt and
// StretchDIBits.
//
// Everything is decided before the rows are walked: the source column of every
// destination column and the source row of every destination row go into
// tables, the destination is clipped, and one loop per format pair and raster
// operation runs over row pointers. 8-bit to 8-bit SRCCOPY is a plain indexed
// byte copy.
#pragma once

#include <cstdint>

#include "platform/gdi/internal/rect_list.h"
#include "platform/gdi/surface.h"

namespace gdi::internal {

struct StretchRequest {
  RECT dest;    // surface pixels; a negative extent (right < left) mirrors
  RECT source;  // surface pixels, the same
  DWORD rop;    // SRCCOPY, SRCPAINT, SRCAND, SRCINVERT or NOTSRCCOPY
};

// Source index for each of `dest_count` destination pixels over `source_count`
// source pixels starting at `source_start` (floor((2i + 1) * sw / (2 * dw)),
// reversed when `mirror`).
void MapAxis(int source_start, int source_count, int dest_count, bool mirror, int* out);

// Copies source to dest through the clip list (surface pixels of `dest`).
// Source pixels outside the source surface leave their destination alone.
void Stretch(const Surface& source, Surface& dest, const StretchRequest& request, const RectList& clip);

// Whether a raster operation reads the source.
bool RopUsesSource(DWORD rop);
// Whether the stretch kernel knows it (source operations only).
bool SourceRopKnown(DWORD rop);

}  // namespace gdi::internal
