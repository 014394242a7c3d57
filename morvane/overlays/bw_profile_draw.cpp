// BWProfile::DrawProfile: one source's two curves and their level markers.
//
// The curve along the flatter cursor line is sampled column by column and
// plotted upwards from the bottom row; the one along the steeper line row by
// row and plotted rightwards from column 0. Full scale (2^pixel bits) spans a
// third of the surface. Positions whose row (or column) lies outside the shown
// region are skipped, and count as 0 for the markers.
#include <algorithm>
#include <climits>
#include <utility>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/lib/int_math.h"
#include "morvane/overlays/bw_profile.h"
#include "morvane/overlays/internal/coordinates.h"
#include "morvane/overlays/line_drawing.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/pen_brush.h"

using morvane::overlays::internal::TruncInt;

namespace {

constexpr int kNoSample = INT_MIN;  // a position outside the shown region
constexpr int kMarkerHalf = 25;     // half length of a level marker, surface pixels

bool InFrame(const TFrame<short>* frame, int x, int y) {
  const POINT size = frame->header->Capture.CaptureSize;
  return x >= 0 && y >= 0 && x < size.x && y < size.y && x < frame->Cols && y < frame->Rows;
}

// Calls mark(i, level) at the first position from `begin` toward `last`
// (inclusive) whose sample exceeds each level.
template <class Mark>
void ScanLevels(const int* samples, int begin, int last, int low, int high, Mark&& mark) {
  const int step = last >= begin ? 1 : -1;
  bool low_found = false, high_found = false;
  for (int i = begin;; i += step) {
    const int s = samples[i] == kNoSample ? 0 : samples[i];
    if (!low_found && s > low) {
      mark(i, low);
      low_found = true;
    }
    if (!high_found && s > high) {
      mark(i, high);
      high_found = true;
    }
    if ((low_found && high_found) || i == last) return;
  }
}

}  // namespace

// One of the two curves: the cursor line it follows and what its samples are
// read, scaled and marked with.
struct BWProfile::Curve {
  morvane::BeamServices* beam = nullptr;
  RECT region{};
  TFrame<short>* current = nullptr;
  TFrame<short>* reference = nullptr;
  int source = 0;
  int shift = 0;
  double xs = 0, ys = 0;  // surface pixels per value, across and up
  int low = 0, high = 0;  // the marked levels
  unsigned char colour = 0;
  // along_x: the curve of (p1, p2), sampled per column; otherwise the curve
  // of (p3, p4), sampled per row.
  bool along_x = true;
  POINT from{}, to{};
  int first = 0, last = 0;  // the columns (or rows) sampled

  int count() const { return last - first + 1; }
  // Surface position of a column (or row) of the frame.
  double Position(int along) const {
    double bx = 0.0, by = 0.0;
    beam->ConvertPixeltoBW(along_x ? along + 0.5 : 0.0, along_x ? 0.0 : along + 0.5, bx, by);
    return along_x ? bx : by;
  }
};

void BWProfile::DrawProfile(int scaleBase, int x, int y, TFrame<short>* current, TFrame<short>* reference, HDC hdc,
                            int source) {
  morvane::BeamServices* beam = Config ? Config->GetBeam() : nullptr;
  if (!beam || !current || !current->header || !current->p) return;
  const int full_scale = Config->GetMaxPixel(current->header);
  if (full_scale <= 0) return;
  Curve curve;
  curve.beam = beam;
  curve.region = beam->GetSPZRect();
  curve.current = current;
  curve.reference = reference;
  curve.source = source;
  curve.shift = current->header->PixelBitsFraction;
  curve.xs = (r.right - r.left) / (3.0 * full_scale);
  curve.ys = (r.bottom - r.top) / (3.0 * full_scale);
  curve.low = scaleBase;
  curve.high = morvane::ShiftRight(full_scale, beam->GetDisplay().Scale) + scaleBase;
  curve.colour = static_cast<unsigned char>((Config->GetPaletteBase() + 130) % 256);

  const int angle = CursorAngle();
  POINT p1{}, p2{}, p3{}, p4{};
  CalcCursor(curve.region, POINT{x, y}, angle, p1, p2);
  CalcCursor(curve.region, POINT{x, y}, PerpendicularAngle(angle), p3, p4);
  if (angle < -45 || angle > 45) {
    std::swap(p1, p3);
    std::swap(p2, p4);
  }

  const HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  const HGDIOBJ previous = SelectObject(hdc, pen);
  for (const bool along_x : {true, false}) {
    curve.along_x = along_x;
    curve.from = along_x ? p1 : p3;
    curve.to = along_x ? p2 : p4;
    curve.first = along_x ? curve.from.x : curve.from.y;
    curve.last = along_x ? curve.to.x : curve.to.y;
    if (curve.last <= curve.first) continue;
    if (!SampleCurve(curve, x, y)) break;
    PlotCurve(curve);
    MarkLevels(curve, hdc);
  }
  SelectObject(hdc, previous);
  DeleteObject(pen);
}

bool BWProfile::SampleCurve(const Curve& curve, int x, int y) {
  const int count = curve.count();
  if (!samples_.Allocate(count)) {
    ShowError("Insufficient memory to draw profiles", "No Memory");
    return false;
  }
  int* samples = samples_.data();
  const bool along_x = curve.along_x;
  const POINT from = curve.from, to = curve.to;
  // The other coordinate as a line through the cursor: row = column * m + c
  // (or column = row * m + c).
  const double m = along_x ? static_cast<double>(to.y - from.y) / (to.x - from.x)
                           : static_cast<double>(to.x - from.x) / (to.y - from.y);
  const double c = along_x ? y - x * m : x - y * m;
  const int cross_first = along_x ? curve.region.top : curve.region.left;
  const int cross_last = (along_x ? curve.region.bottom : curve.region.right) - 1;
  for (int i = 0; i < count; ++i) {
    const int along = curve.first + i;
    const int cross = TruncInt(along * m + c + 0.5);
    const int u = along_x ? along : cross, v = along_x ? cross : along;
    samples[i] = (cross >= cross_first && cross <= cross_last && InFrame(curve.current, u, v))
                     ? ProfileValue(curve.current, curve.reference, u, v, curve.source, curve.shift)
                     : kNoSample;
  }
  return true;
}

void BWProfile::PlotCurve(const Curve& curve) {
  const int* samples = samples_.data();
  const int surface_height = r.bottom - r.top;
  bool started = false;
  for (int i = 0; i < curve.count(); ++i) {
    if (samples[i] == kNoSample) continue;
    const double at = curve.Position(curve.first + i);
    const double height = samples[i] * (curve.along_x ? curve.ys : curve.xs);
    const int px = TruncInt((curve.along_x ? at : height) + 0.5);
    const int py = TruncInt((curve.along_x ? (r.bottom - 1) - height : at) + 0.5);
    if (started) {
      ProfileLineTo(px, py);
    } else {
      ProfileMoveTo(px, py, 0, curve.colour, curve.along_x ? -1 : 1, pBigSurfaceBits, width, surface_height);
      started = true;
    }
  }
}

void BWProfile::MarkLevels(const Curve& curve, HDC hdc) {
  const auto mark = [&](int i, int level) {
    const double at = curve.Position(curve.first + i);
    if (curve.along_x) {
      const int level_y = TruncInt(r.bottom - level * curve.ys);
      MoveToEx(hdc, TruncInt(at - kMarkerHalf), level_y, nullptr);
      LineTo(hdc, TruncInt(at + kMarkerHalf), level_y);
    } else {
      const int level_x = TruncInt(level * curve.xs);
      MoveToEx(hdc, level_x, TruncInt(at - kMarkerHalf), nullptr);
      LineTo(hdc, level_x, TruncInt(at + kMarkerHalf));
    }
  };
  const int* samples = samples_.data();
  ScanLevels(samples, 0, curve.count() - 1, curve.low, curve.high, mark);
  ScanLevels(samples, curve.count() - 2, 0, curve.low, curve.high, mark);
}
