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

void BWProfile::DrawProfile(int scaleBase, int x, int y, TFrame<short>* current, TFrame<short>* reference, HDC hdc,
                            int source) {
  morvane::BeamServices* beam = Config ? Config->GetBeam() : nullptr;
  if (!beam || !current || !current->header || !current->p) return;
  const RECT region = beam->GetSPZRect();
  const int full_scale = Config->GetMaxPixel(current->header);
  if (full_scale <= 0) return;
  const int surface_height = r.bottom - r.top;
  const double xs = (r.right - r.left) / (3.0 * full_scale);
  const double ys = surface_height / (3.0 * full_scale);
  const int shift = current->header->PixelBitsFraction;
  const int low = scaleBase;
  const int high = morvane::ShiftRight(full_scale, beam->GetDisplay().Scale) + scaleBase;
  const auto colour = static_cast<unsigned char>((Config->GetPaletteBase() + 130) % 256);

  const int angle = CursorAngle();
  POINT p1{}, p2{}, p3{}, p4{};
  CalcCursor(region, POINT{x, y}, angle, p1, p2);
  CalcCursor(region, POINT{x, y}, PerpendicularAngle(angle), p3, p4);
  if (angle < -45 || angle > 45) {
    std::swap(p1, p3);
    std::swap(p2, p4);
  }

  const HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  const HGDIOBJ previous = SelectObject(hdc, pen);
  // along_x: the curve of (p1, p2), sampled per column; otherwise the curve of
  // (p3, p4), sampled per row.
  for (const bool along_x : {true, false}) {
    const POINT from = along_x ? p1 : p3, to = along_x ? p2 : p4;
    const int first = along_x ? from.x : from.y, last = along_x ? to.x : to.y;
    if (last <= first) continue;
    const int count = last - first + 1;
    if (!samples_.Allocate(count)) {
      ShowError("Insufficient memory to draw profiles", "No Memory");
      break;
    }
    int* samples = samples_.data();
    // The other coordinate as a line through the cursor: row = column * m + c
    // (or column = row * m + c).
    const double m = along_x ? static_cast<double>(to.y - from.y) / (to.x - from.x)
                             : static_cast<double>(to.x - from.x) / (to.y - from.y);
    const double c = along_x ? y - x * m : x - y * m;
    const int cross_first = along_x ? region.top : region.left;
    const int cross_last = (along_x ? region.bottom : region.right) - 1;
    for (int i = 0; i < count; ++i) {
      const int along = first + i;
      const int cross = TruncInt(along * m + c + 0.5);
      const int u = along_x ? along : cross, v = along_x ? cross : along;
      samples[i] = (cross >= cross_first && cross <= cross_last && InFrame(current, u, v))
                       ? ProfileValue(current, reference, u, v, source, shift)
                       : kNoSample;
    }
    // Surface position of a column (or row) of the frame.
    const auto position = [&](int along) {
      double bx = 0.0, by = 0.0;
      beam->ConvertPixeltoBW(along_x ? along + 0.5 : 0.0, along_x ? 0.0 : along + 0.5, bx, by);
      return along_x ? bx : by;
    };

    bool started = false;
    for (int i = 0; i < count; ++i) {
      if (samples[i] == kNoSample) continue;
      const double at = position(first + i);
      const double height = samples[i] * (along_x ? ys : xs);
      const int px = TruncInt((along_x ? at : height) + 0.5);
      const int py = TruncInt((along_x ? (r.bottom - 1) - height : at) + 0.5);
      if (started) {
        ProfileLineTo(px, py);
      } else {
        ProfileMoveTo(px, py, 0, colour, along_x ? -1 : 1, pBigSurfaceBits, width, surface_height);
        started = true;
      }
    }

    const auto mark = [&](int i, int level) {
      const double at = position(first + i);
      if (along_x) {
        const int level_y = TruncInt(r.bottom - level * ys);
        MoveToEx(hdc, TruncInt(at - kMarkerHalf), level_y, nullptr);
        LineTo(hdc, TruncInt(at + kMarkerHalf), level_y);
      } else {
        const int level_x = TruncInt(level * xs);
        MoveToEx(hdc, level_x, TruncInt(at - kMarkerHalf), nullptr);
        LineTo(hdc, level_x, TruncInt(at + kMarkerHalf));
      }
    };
    ScanLevels(samples, 0, count - 1, low, high, mark);
    ScanLevels(samples, count - 2, 0, low, high, mark);
  }
  SelectObject(hdc, previous);
  DeleteObject(pen);
}
