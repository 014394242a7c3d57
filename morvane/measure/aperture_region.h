// The aperture as row spans: a drawn shape (circle, square, ellipse,
// rectangle, at an angle) becomes the spans of the pixel centres inside it,
// and those are clipped to a frame.
//
//   SpanTable region, yxx;
//   GetRegion(aperture, region);
//   ClipSpansToFrame(region.data(), n_rows, n_cols, yxx.data());
//
// Angles: ApertureStruct::Rotation is in whole degrees, counter-clockwise on
// the screen; with rows growing downwards the shapes are built with
// theta = -Rotation.
#pragma once

#include <span>

#include "morvane/measure/aperture_spans.h"
#include "morvane/records/settings_acquisition.h"

namespace morvane {

// Where the unbounded line through (x1, y1) and (x2, y2) crosses row y: sets x
// and returns 1, or returns 0 for a horizontal line (no crossing).
int PointOnLine(double& x, double y, double x1, double y1, double x2, double y2);

// Writes the spans of the shape into `out`, ended by the end marker. Rows above
// the frame (y < 0) and columns left of it are left out; nothing is clipped at
// the right or the bottom except that rows at or below out.size() - 1 are
// dropped (a frame has at most kMaxFrameRows rows, so a SpanTable loses
// nothing). DrawShape 0 (none), an unknown shape or a shape holding no pixel
// centre gives an empty list.
void GetRegion(const ApertureStruct& aperture, std::span<Span> out);

// Copies a region into `yxx` (room for kMaxSpans), clipped to a frame of
// n_rows x n_cols: rows above the frame are skipped, the copy stops below it,
// columns are limited to 0 .. n_cols - 1.
void ClipSpansToFrame(const Span* region, int n_rows, int n_cols, Span* yxx);

// Fills `yxx` (room for kMaxSpans) with the whole frame, one full row per row.
void WholeFrameSpans(int n_rows, int n_cols, Span* yxx);

}  // namespace morvane
