/*
 * Shows a frame as a false-colour image with overlays and lets the mouse work on it. SetFrame runs
 * each pixel through the display table into a frame-sized 8-bit bitmap, and Paint stretches the
 * zoomed part of that bitmap onto the canvas and draws the overlays over it. FZoomRect, in frame
 * pixels, and FImageRect, in screen pixels, are shared by drawing and mouse code and define the
 * mapping between the two. Hover picks a target and leaves it in FCursor, MouseDown stores the
 * starting state, and Drag works out each new position from that state and the press point.
 */
#include "components/display/beam2d/beam2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "components/display/beam2d/aperture_outline.h"
#include "components/display/palette/palette_map.h"
#include "platform/gdi/colour.h"

namespace components::display {
namespace {

int W(const vcl::TRect& r) { return r.right - r.left; }
int H(const vcl::TRect& r) { return r.bottom - r.top; }
int Trunc(double v) {
  // The test is negated so that NaN, which fails every comparison, also leaves here. Both limits
  // keep the cast inside the range of int, where converting a larger double would be undefined.
  if (!(v > -2e9)) return -2000000000;
  if (!(v < 2e9)) return 2000000000;
  return static_cast<int>(std::trunc(v));
}

// A copy of a palette: the bitmap owns what it is given, the palette map owns its own.
HPALETTE CopyPalette(HPALETTE palette) {
  if (!palette) return nullptr;
  std::vector<PALETTEENTRY> entries(256);
  const UINT count = GetPaletteEntries(palette, 0, 256, entries.data());
  if (count == 0) return nullptr;
  // LOGPALETTE already contains one entry, so only count - 1 more are added. The return on a zero
  // count above also keeps that subtraction from wrapping.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(count);
  std::copy_n(entries.data(), count, logical->palPalEntry);
  return CreatePalette(logical);
}

// The two ends of the line of slope m through (px, py), inside `r` (right
// and bottom exclusive): the left end at r.left, the right one at
// r.right - 1, each moved along the line to the top or bottom edge when it
// lies beyond it.
std::pair<vcl::TPoint, vcl::TPoint> ClipLine(double m, double px, double py, const vcl::TRect& r) {
  // A slope this steep would make the intercept below useless, so the line is taken as upright and
  // runs over the full height of r.
  if (!std::isfinite(m) || std::fabs(m) > 1e12) {  // vertical
    return {{Trunc(px), r.top}, {Trunc(px), r.bottom - 1}};
  }
  const double c = py - m * px;
  // Worked example with m = 1 through (10, 5) and r from (0, 0) to (20, 10): c is -5. At x = 0 the
  // line is at y = -5, above the top, so that end becomes (5, 0). At x = 19 it is at 14, so the
  // other end becomes (14, 9).
  auto end = [&](double x) {
    double y = m * x + c;
    if (y < r.top) {
      y = r.top;
      x = (r.top - c) / m;
    } else if (y >= r.bottom) {
      y = r.bottom - 1;
      x = (r.bottom - 1 - c) / m;
    }
    return std::pair{x, y};
  };
  const auto [x1, y1] = end(r.left);
  const auto [x2, y2] = end(r.right - 1);
  return {{Trunc(x1), Trunc(y1)}, {Trunc(x2), Trunc(y2)}};
}

}  // namespace

TBeam2D::TBeam2D(vcl::TComponent* AOwner)
    : TBeam(AOwner), FFrameBitmap(std::make_unique<vcl::TBitmap>()), FSteps(kStepBufferBytes) {
  FFrameBitmap->SetPixelFormat(vcl::pf8bit);
  FFrameBitmap->SetPalette(CopyPalette(FPalette));
}

TBeam2D::~TBeam2D() = default;

void TBeam2D::SetPalette(HPALETTE palette) {
  FPalette = palette;
  FFrameBitmap->SetPalette(CopyPalette(palette));
  // The stored pixels are table entries, so they are rewritten at once if the bitmap already fits
  // the frame. Otherwise the next SetFrame fills it.
  if (FFrameBitmap->Width() == FFrameWidth && FFrameBitmap->Height() == FFrameHeight) SetFrameBitmap();
}

// The crosshair is written into the frame bitmap itself, so hiding it means filling the bitmap
// again from the frame. Showing it takes effect when DrawCrosshair next runs.
void TBeam2D::SetShowCrosshair(bool show) {
  FShowCrosshair = show;
  SetFrameBitmap();
}

// The order matters: the table must be made and the bitmap sized before SetFrameBitmap, which
// looks pixels up in the one and returns early if the other does not match the frame. A new size
// resets cursor and zoom rectangle first, and the cursor modes may then move the cursor again.
void TBeam2D::SetFrame(TVCLFrame<int>* frame) {
  TBeam::SetFrame(frame);
  TVCLFrame<int>* work = GetFFrame();
  if (!work) return;
  const VCLHeader& h = *work->GetHeader();
  // The bitmap's own size is compared too, so it is also set up when only the stored width and
  // height already match.
  const bool resized = h.Width != FFrameWidth || h.Height != FFrameHeight || FFrameBitmap->Width() != h.Width ||
                       FFrameBitmap->Height() != h.Height;
  FFrameWidth = h.Width;
  FFrameHeight = h.Height;
  MakeLUT(work);
  if (resized) FFrameBitmap->SetSize(h.Width, h.Height);
  SetFrameBitmap();
  if (resized) {
    FFrameCursor = {h.Width / 2, h.Height / 2};
    FZoomRect = vcl::Rect(0, 0, h.Width, h.Height);
  }
  const ResultsStruct& r = h.Results;
  if (FCursorMode == 1) {
    // The centroid is rounded and the peak is cut: with FAspect 1, a centroid column of 7.5 gives
    // 8, while a peak column of 5.9 gives 5.
    FFrameCursor = {Trunc(r.CentroidX.Value + 0.5), Trunc(r.CentroidY.Value * FAspect + 0.5)};
  } else if (FCursorMode == 2) {
    FFrameCursor = {Trunc(r.PeakLocX.Value), Trunc(r.PeakLocY.Value * FAspect)};
  }
  // std::clamp needs a lower bound no greater than the upper one, which the inner max ensures for
  // a frame of size zero. A NaN result has become a large negative number in Trunc and ends at 0
  // here.
  FFrameCursor.x = std::clamp<int>(FFrameCursor.x, 0, std::max(0, FFrameWidth - 1));
  FFrameCursor.y = std::clamp<int>(FFrameCursor.y, 0, std::max(0, FFrameHeight - 1));
  // Zero width stands for a region not yet set, which gets the middle half of the frame: 640 x 480
  // gives (160, 120, 480, 360). A region already set keeps its left and top and is only cut at
  // right and bottom.
  if (W(FRegion) == 0) {
    FRegion = vcl::Rect(h.Width / 4, h.Height / 4, 3 * h.Width / 4, 3 * h.Height / 4);
  } else if (resized) {
    FRegion.right = std::min<int>(FRegion.right, h.Width);
    FRegion.bottom = std::min<int>(FRegion.bottom, h.Height);
  }
  Resize();
}

void TBeam2D::SetFrameBitmap() {
  TVCLFrame<int>* work = GetFFrame();
  if (!work || FFrameBitmap->Width() != FFrameWidth || FFrameBitmap->Height() != FFrameHeight) return;
  // For 8 bits at scale 0 the shift is 7, so a pixel of 100 * 128 looks up entry 100. Each step of
  // FDisplayScale doubles the looked-up value. The count can drop below zero, as with 2 bits at
  // scale 3, which gives -2; a plain >> would be undefined there.
  const int shift = DisplayBits(*work->GetHeader()) - 1 - FDisplayScale;
  for (int y = 0; y < FFrameHeight; ++y) {
    const int* source = work->GetRow(y);
    std::uint8_t* row = FFrameBitmap->ScanLine(y);
    for (int x = 0; x < FFrameWidth; ++x) row[x] = LUT(ShiftRight(source[x], shift));
  }
  // Marks replace pixels after the table lookup, so they must follow the loop above. Points
  // outside the frame are skipped, since they would write beyond the row.
  if (FShowPixPoint) {
    for (const PixPoint* p = FPixPointList; p; p = p->Next)
      if (p->X >= 0 && p->X < FFrameWidth && p->Y >= 0 && p->Y < FFrameHeight)
        FFrameBitmap->ScanLine(p->Y)[p->X] = kMarkedPixel;
  }
}

// Only the pointer is kept, and SetFrameBitmap walks the list on each refill while marks are
// shown, so the nodes must live that long. The flag is passed back unchanged just to redraw.
// Without a frame the list is not taken.
void TBeam2D::SetPixPointList(PixPoint* list) {
  if (!GetFFrame()) return;
  FPixPointList = list;
  SetShowPixPoint(FShowPixPoint);
}

void TBeam2D::SetShowPixPoint(bool show) {
  // Without a frame the flag itself is left as it was, so a call made before the first frame has
  // no effect.
  if (!GetFFrame()) return;
  FShowPixPoint = show;
  SetFrameBitmap();
}

// Bars two pixels wide around the centre, clipped to the bitmap.
void TBeam2D::DrawCrosshair() {
  if (!GetFFrame() || !FShowCrosshair || FFrameBitmap->Width() != FFrameWidth || FFrameBitmap->Height() != FFrameHeight)
    return;
  const int cx = FFrameWidth / 2, cy = FFrameHeight / 2;
  auto put = [&](int x, int y) {
    if (x >= 0 && x < FFrameWidth && y >= 0 && y < FFrameHeight) FFrameBitmap->ScanLine(y)[x] = kSaturated;
  };
  // The run from -15 to 16 is 32 pixels long and lies evenly about the pair cx, cx + 1. The bars
  // are frame pixels, so they grow with the zoom, and they stay in the bitmap until SetFrameBitmap
  // refills it.
  for (int i = -15; i <= 16; ++i) {
    put(cx + i, cy);
    put(cx + i, cy + 1);
    put(cx, cy + i);
    put(cx + 1, cy + i);
  }
}

// Maps frame coordinates through the zoom rectangle into the image rectangle and rounds. At twice
// the size, column 10.5 gives 21. Callers add 0.5 to a pixel index to aim at its middle. With an
// empty zoom rectangle the coordinates are only truncated.
vcl::TPoint TBeam2D::BeamToScreen(double x, double y) {
  if (W(FZoomRect) == 0 || H(FZoomRect) == 0) return {Trunc(x), Trunc(y)};
  return {Trunc((x - FZoomRect.left) * W(FImageRect) / W(FZoomRect) + FImageRect.left + 0.5),
          Trunc((y - FZoomRect.top) * H(FImageRect) / H(FZoomRect) + FImageRect.top + 0.5)};
}

// The reverse mapping, also rounded: at twice the size, screen column 21 gives 10.5 + 0.5 = 11.
// FramePoint cuts instead and gives 10, the pixel actually shown there.
vcl::TPoint TBeam2D::ScreenToBeam(double x, double y) {
  if (W(FImageRect) == 0 || H(FImageRect) == 0) return {Trunc(x), Trunc(y)};
  return {Trunc((x - FImageRect.left) * W(FZoomRect) / W(FImageRect) + FZoomRect.left + 0.5),
          Trunc((y - FImageRect.top) * H(FZoomRect) / H(FImageRect) + FZoomRect.top + 0.5)};
}

void TBeam2D::Paint() {
  if (!GetFFrame() || !FActive || !FCanvas || FFrameBitmap->Width() == 0) return;
  // The crosshair goes into the frame bitmap, so it has to be drawn before the copy. The other
  // overlays go onto the panel and would be covered if drawn before it.
  DrawCrosshair();
  FCanvas->CopyRect(FImageRect, FFrameBitmap->Canvas(), FZoomRect);
  DrawApertureOverlay();
  DrawRegion();
  DrawCursor();
  TBeam::Paint();
}

// Relies on the checks in Paint for the frame and the canvas. The axis tests are negated so that a
// NaN axis draws nothing.
void TBeam2D::DrawApertureOverlay() {
  const ApertureStruct& frame_ap = FFrame->GetHeader()->Aperture;
  if (!FShowAperture || !(frame_ap.Major > 0) || !(frame_ap.Minor > 0) || W(FZoomRect) == 0) return;
  // The copied aperture is moved to screen units: with 320 columns shown over 640 pixels, k is 2
  // and axes of 100 and 60 become 200 and 120.
  const double k = static_cast<double>(W(FImageRect)) / W(FZoomRect);
  const vcl::TPoint centre = BeamToScreen(frame_ap.CenterXLoc, frame_ap.CenterYLoc);
  ApertureStruct ap = frame_ap;
  ap.CenterXLoc = centre.x;
  ap.CenterYLoc = centre.y;
  ap.Major *= k;
  ap.Minor *= k;
  const double a = ap.Major / 2, b = ap.Minor / 2;
  // This is 1 on the outline of the unturned ellipse and smaller inside. With screen axes of 4000
  // around the middle of a 640 x 480 image, a corner gives (320² + 240²) / 2000² = 0.04, so the
  // view counts as covered. Axes of 200 and 120 give 26.24.
  auto value = [&](int px, int py) {
    return (px - ap.CenterXLoc) * (px - ap.CenterXLoc) / (a * a) +
           (py - ap.CenterYLoc) * (py - ap.CenterYLoc) / (b * b);
  };
  const double top_left = value(FImageRect.left, FImageRect.top);
  const double bottom_right = value(FImageRect.right, FImageRect.bottom);
  FCanvas->SetClipRect(FImageRect);
  FCanvas->Brush.Style = vcl::bsClear;
  if (top_left > 1.1 || bottom_right > 1.1) {
    FCanvas->Pen = vcl::TPen{FApertureColor, vcl::psSolid, 1};
    DrawAperture(ap);
  } else {
    // The aperture covers the whole view: its outline would not show.
    FCanvas->Pen = vcl::TPen{vcl::clRed, vcl::psSolid, 1};
    FCanvas->Ellipse(FImageRect.left, FImageRect.top, FImageRect.right - 1, FImageRect.bottom - 1);
  }
  FCanvas->SetClipRect(vcl::TRect{});
}

// Takes an aperture in screen units and writes palette indices straight into the panel bitmap,
// which must therefore have 8 bits per pixel. The canvas and its clip rectangle play no part here,
// so put does its own clipping.
void TBeam2D::DrawAperture(const ApertureStruct& aperture) {
  if (!FBitmap || FBitmap->PixelFormat() != vcl::pf8bit) return;
  int x = 0, y = 0;
  CalcEllipse(aperture, &x, &y, FSteps);
  UINT index = FPalette ? GetNearestPaletteIndex(FPalette, vcl::ColorToRGB(FApertureColor)) : CLR_INVALID;
  // The fixed entry serves both when there is no palette and when the lookup fails, as
  // GetNearestPaletteIndex reports failure with CLR_INVALID.
  if (index == CLR_INVALID) index = kAperture2DEntry;
  const int width = FBitmap->Width(), height = FBitmap->Height();
  // Inside the bitmap and, as the rest of the overlays, the image rectangle.
  const int right = std::min<int>(width, FImageRect.right), bottom = std::min<int>(height, FImageRect.bottom);
  auto put = [&] {
    if (x >= FImageRect.left && x < right && y >= FImageRect.top && y < bottom && x >= 0 && y >= 0)
      FBitmap->ScanLine(y)[x] = static_cast<std::uint8_t>(index);
  };
  // x and y are not reset between the passes: the second starts where the first ended, opposite
  // the start, and the reversed steps trace the other half. For axes too small to draw, the chain
  // begins with its end mark and neither pass writes a pixel.
  for (int sign : {1, -1}) {
    for (std::size_t i = 0; i + 1 < FSteps.size() && FSteps[i] != kChainEnd; i += 2) {
      put();
      x += sign * FSteps[i];
      y += sign * FSteps[i + 1];
    }
  }
}

void TBeam2D::DrawRegion() {
  if (!FShowRegion) return;
  const vcl::TPoint p1 = BeamToScreen(FRegion.left + 0.5, FRegion.top + 0.5);
  const vcl::TPoint p2 = BeamToScreen(FRegion.right + 0.5, FRegion.bottom + 0.5);
  FCanvas->SetClipRect(FImageRect);
  FCanvas->Brush.Style = vcl::bsClear;
  FCanvas->Pen = vcl::TPen{vcl::clRed, vcl::psSolid, 1};
  FCanvas->Rectangle(p1.x, p1.y, p2.x, p2.y);
  // The same rectangle is drawn again in dashes over the solid red, so red remains in the gaps.
  // The clear brush keeps both from filling the region.
  FCanvas->Pen = vcl::TPen{FLineColor, vcl::psDash, 1};
  FCanvas->Rectangle(p1.x, p1.y, p2.x, p2.y);
  FCanvas->SetClipRect(vcl::TRect{});
}

void TBeam2D::DrawCursor() {
  TVCLFrame<int>* work = GetFFrame();
  if (!work || !FShowCursor || !FCanvas) return;
  // DrawProfile leaves its own solid pen on the canvas, so it must run before the dashed pen for
  // the lines is set.
  DrawProfile();
  vcl::TPoint p = BeamToScreen(FFrameCursor.x + 0.5, FFrameCursor.y + 0.5);
  // The cursor may lie outside the zoomed part. Its lines are then held at the border of the view
  // instead of vanishing.
  p.x = std::max<int>(p.x, 0);
  p.y = std::max<int>(p.y, 0);
  if (p.x >= FImageRect.right) p.x = FImageRect.right - 2;
  if (p.y >= FImageRect.bottom) p.y = FImageRect.bottom - 2;
  FCanvas->Pen = vcl::TPen{vcl::clWhite, vcl::psDash, 1};
  FCanvas->Brush = vcl::TBrush{vcl::clBlack, vcl::bsSolid};
  const double phi = work->GetHeader()->Results.Rotation.Value;
  if (FAzimuthAxes && phi != 0) {
    // Screen rows grow downwards, hence the negated angle. The two slopes multiply to -1, so the
    // lines are perpendicular. An angle of 0 would divide by zero and takes the plain branch
    // below.
    for (double m : {std::tan(-phi), -1 / std::tan(-phi)}) {
      const auto [from, to] = ClipLine(m, p.x, p.y, FImageRect);
      FCanvas->MoveTo(from.x, from.y);
      FCanvas->LineTo(to.x, to.y);
    }
  } else {
    FCanvas->MoveTo(FImageRect.left, p.y);
    FCanvas->LineTo(FImageRect.right, p.y);
    FCanvas->MoveTo(p.x, FImageRect.top);
    FCanvas->LineTo(p.x, FImageRect.bottom);
  }
}

void TBeam2D::DrawProfile() {
  TVCLFrame<int>* work = GetFFrame();
  if (!work || !FCanvas || W(FZoomRect) <= 0 || H(FZoomRect) <= 0) return;
  const VCLHeader& h = *work->GetHeader();
  const double phi = h.Results.Rotation.Value;
  const double x0 = FFrameCursor.x, y0 = FFrameCursor.y;
  std::pair<vcl::TPoint, vcl::TPoint> xline{{0, FFrameCursor.y}, {FFrameWidth - 1, FFrameCursor.y}};
  std::pair<vcl::TPoint, vcl::TPoint> yline{{FFrameCursor.x, 0}, {FFrameCursor.x, FFrameHeight - 1}};
  if (FAzimuthAxes && phi != 0) {
    const double m1 = std::tan(-phi), m2 = -1 / std::tan(-phi);
    // Past 45 degrees the slopes swap roles, so that xline stays the flatter line. For phi = 1.2,
    // m1 is about -2.57 and m2 about 0.39, and xline takes m2. The stepping below moves at most
    // one row per column and could not follow a steeper line.
    const bool steep = std::fabs(phi) >= std::numbers::pi / 4;
    xline = ClipLine(steep ? m2 : m1, x0, y0, FZoomRect);
    yline = ClipLine(steep ? m1 : m2, x0, y0, FZoomRect);
  }
  // Pixels hold 128 per grey level, which value divides out. An 8-bit pixel of 255 * 128 thus
  // gives 255, equal to full, and reaches a third of the image. Negative pixels and places outside
  // the frame count as 0.
  const double full = std::ldexp(1.0, DisplayBits(h)) - 1;
  auto value = [&](int row, int column) {
    if (row < 0 || row >= FFrameHeight || column < 0 || column >= FFrameWidth) return 0.0;
    return std::max(0, work->GetPixel(row, column)) / 128.0;
  };
  FCanvas->Pen = vcl::TPen{vcl::clWhite, vcl::psSolid, 1};
  std::vector<vcl::TPoint> points;

  // Along the x line, column by column through the zoomed part.
  {
    vcl::TPoint s = xline.first, e = xline.second;
    if (s.x > e.x) std::swap(s, e);
    // Integer line stepping: d decides whether the next column stays in the row. From (0, 0) to
    // (4, 2), d starts at 0 and the rows read are 0, 1, 1, 2, 2. The stepping begins at s, so a
    // sloping line must not start left of the zoomed part; ClipLine with FZoomRect sees to that.
    const int dx = e.x - s.x, dy = std::abs(e.y - s.y), step = e.y >= s.y ? 1 : -1;
    int d = 2 * dy - dx, row = s.y;
    for (int x = FZoomRect.left; x < FZoomRect.right; ++x) {
      double v = 0;
      if (x >= s.x && x <= e.x) {
        v = value(row, x);
        if (d < 0) {
          d += 2 * dy;
        } else {
          d += 2 * dy - 2 * dx;
          row += step;
        }
      }
      // Columns beyond the ends of the line still add a point at height 0, so the curve spans the
      // whole image width.
      points.push_back({BeamToScreen(x + 0.5, 0).x, FImageRect.bottom - Trunc(v * (H(FImageRect) / 3.0) / full) - 1});
    }
    if (!points.empty()) FCanvas->Polyline(points.data(), static_cast<int>(points.size()));
  }
  points.clear();
  // Along the y line, row by row.
  {
    vcl::TPoint s = yline.first, e = yline.second;
    if (s.y > e.y) std::swap(s, e);
    // The same stepping with rows and columns exchanged: y advances by one each time and d decides
    // when the column moves.
    const int dy = e.y - s.y, dx = std::abs(e.x - s.x), step = e.x >= s.x ? 1 : -1;
    int d = 2 * dx - dy, column = s.x;
    for (int y = FZoomRect.top; y < FZoomRect.bottom; ++y) {
      double v = 0;
      if (y >= s.y && y <= e.y) {
        v = value(y, column);
        if (d < 0) {
          d += 2 * dx;
        } else {
          d += 2 * dx - 2 * dy;
          column += step;
        }
      }
      points.push_back({FImageRect.left + Trunc(v * (W(FImageRect) / 3.0) / full), BeamToScreen(0, y + 0.5).y});
    }
    if (!points.empty()) FCanvas->Polyline(points.data(), static_cast<int>(points.size()));
  }
}

void TBeam2D::MouseDown(vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
  if (TBeam::MouseDown(button, x, y)) return;
  if (!GetFFrame() || button != vcl::mbLeft) return;
  // The target is the one Hover found on the last move. While FDragging is set Hover does not run,
  // so the target stays fixed until the drag ends. With no target, a press starts a pan, but only
  // when zoomed in.
  if (FCursor != kCursorNone) {
    FDragging = true;
    FDragRegion = FRegion;
  } else if (FZoom > 0) {
    FDragging = true;
    FDragZoomRect = FZoomRect;
    FDragCursor = FFrameCursor;
    FCursor = kCursorPan;
  }
}

void TBeam2D::MouseMove(vcl::TShiftState, int x, int y) {
  if (TBeam::MouseMove(x, y)) return;
  if (!GetFFrame()) return;
  if (FDragging)
    Drag(x, y);
  else
    Hover(x, y);
}

// Later tests overrule earlier ones: an edge beats the centre, and near a corner a vertical edge
// beats a horizontal one. The cursor is tried only when nothing of the region is hit.
void TBeam2D::Hover(int x, int y) {
  FCursor = kCursorNone;
  if (FShowRegion) {
    const vcl::TPoint c =
        BeamToScreen((FRegion.left + FRegion.right) / 2 + 0.5, (FRegion.top + FRegion.bottom) / 2 + 0.5);
    // The grab radius doubles with each zoom level: 10, 20, 40 pixels. The cap at 20 keeps the
    // shift within int.
    if (std::hypot(x - c.x, y - c.y) < static_cast<double>(10 << std::min(FZoom, 20))) FCursor = kCursorMove;
    const vcl::TPoint p1 = BeamToScreen(FRegion.left + 0.5, FRegion.top + 0.5);
    const vcl::TPoint p2 = BeamToScreen(FRegion.right + 0.5, FRegion.bottom + 0.5);
    if (x > p1.x && x < p2.x) {
      // FEdgeY records which edge was hit, -1 for the top and 1 for the bottom, and Drag uses it
      // as a sign. FEdgeX does the same for left and right.
      if (std::abs(y - p1.y) < 8) FCursor = kCursorNorthSouth, FEdgeY = -1;
      if (std::abs(y - p2.y) < 8) FCursor = kCursorNorthSouth, FEdgeY = 1;
    }
    if (y > p1.y && y < p2.y) {
      if (std::abs(x - p1.x) < 8) FCursor = kCursorWestEast, FEdgeX = -1;
      if (std::abs(x - p2.x) < 8) FCursor = kCursorWestEast, FEdgeX = 1;
    }
  }
  if (FCursor == kCursorNone && FShowCursor) {
    const vcl::TPoint p = BeamToScreen(FFrameCursor.x + 0.5, FFrameCursor.y + 0.5);
    if (std::hypot(x - p.x, y - p.y) < 10) FCursor = kCursorCross;
  }
}

vcl::TPoint TBeam2D::FramePoint(int x, int y) const {
  x = std::clamp<int>(x, FImageRect.left, std::max<int>(FImageRect.left, FImageRect.right - 1));
  // The inner max keeps the bounds in order for std::clamp even when the image is empty.
  y = std::clamp<int>(y, FImageRect.top, std::max<int>(FImageRect.top, FImageRect.bottom - 1));
  const double sx = W(FZoomRect) ? static_cast<double>(W(FImageRect)) / W(FZoomRect) : 1;
  const double sy = H(FZoomRect) ? static_cast<double>(H(FImageRect)) / H(FZoomRect) : 1;
  return {Trunc((x - FImageRect.left) / sx + FZoomRect.left), Trunc((y - FImageRect.top) / sy + FZoomRect.top)};
}

// Shifts the region without changing its size. Right and bottom end at most at the frame size
// minus 1: in a 640-wide frame, 589..689 is moved back by 50 to 539..639.
void TBeam2D::PushRegionInside() {
  if (FRegion.left < 0) FRegion.right -= FRegion.left, FRegion.left = 0;
  if (FRegion.top < 0) FRegion.bottom -= FRegion.top, FRegion.top = 0;
  if (FRegion.right >= FFrameWidth) {
    const int shift = FRegion.right - FFrameWidth + 1;
    FRegion.left -= shift;
    FRegion.right -= shift;
  }
  if (FRegion.bottom >= FFrameHeight) {
    const int shift = FRegion.bottom - FFrameHeight + 1;
    FRegion.top -= shift;
    FRegion.bottom -= shift;
  }
}

void TBeam2D::Drag(int x, int y) {
  const double sx = W(FZoomRect) ? static_cast<double>(W(FImageRect)) / W(FZoomRect) : 1;
  const double sy = H(FZoomRect) ? static_cast<double>(H(FImageRect)) / H(FZoomRect) : 1;
  switch (FCursor) {
    case kCursorCross:
      FFrameCursor = FramePoint(x, y);
      break;
    case kCursorMove: {
      const vcl::TPoint c = FramePoint(x, y);
      const int w = W(FRegion), h = H(FRegion);
      FRegion = vcl::Rect(c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2);
      PushRegionInside();
      vcl::Fire(FOnRegionChange, this);
      break;
    }
    case kCursorNorthSouth: {
      y = std::clamp<int>(y, FImageRect.top, std::max<int>(FImageRect.top, FImageRect.bottom - 1));
      // The opposite edge moves by the same amount the other way, so the centre stays. Pulling the
      // top edge from 100 up to 90 gives d = 10 * -1 = -10, and a region of 100..150 becomes
      // 90..160. Starting from FDragRegion keeps moves from adding up.
      const int d = Trunc((FMouseDown.y - y) / sy) * FEdgeY;
      const vcl::TRect candidate =
          vcl::Rect(FDragRegion.left, FDragRegion.top + d, FDragRegion.right, FDragRegion.bottom - d);
      // A drag that would turn the region inside out leaves the last good one in place, but the
      // change event still fires.
      if (candidate.top < candidate.bottom) FRegion = candidate;
      vcl::Fire(FOnRegionChange, this);
      break;
    }
    case kCursorWestEast: {
      x = std::clamp<int>(x, FImageRect.left, std::max<int>(FImageRect.left, FImageRect.right - 1));
      const int d = Trunc((FMouseDown.x - x) / sx) * FEdgeX;
      const vcl::TRect candidate =
          vcl::Rect(FDragRegion.left + d, FDragRegion.top, FDragRegion.right - d, FDragRegion.bottom);
      if (candidate.left < candidate.right) FRegion = candidate;
      vcl::Fire(FOnRegionChange, this);
      break;
    }
    default: {
      // A drag across the whole image covers the whole hidden range. With 320 of 640 columns
      // shown, 64 of 640 screen pixels to the left move the view 32 columns to the right.
      const int dx = W(FImageRect)
                         ? Trunc(static_cast<double>(FMouseDown.x - x) / W(FImageRect) * (FFrameWidth - W(FZoomRect)))
                         : 0;
      const int dy = H(FImageRect)
                         ? Trunc(static_cast<double>(FMouseDown.y - y) / H(FImageRect) * (FFrameHeight - H(FZoomRect)))
                         : 0;
      FZoomRect = vcl::Rect(FDragZoomRect.left + dx, FDragZoomRect.top + dy, FDragZoomRect.right + dx,
                            FDragZoomRect.bottom + dy);
      CheckZoomRect(FZoomRect);
      // Computed after CheckZoomRect may have altered the rectangle, so the cursor keeps its
      // offset from the final left and top edges and stays inside the view.
      FFrameCursor.x =
          std::clamp<int>(FZoomRect.left + FDragCursor.x - FDragZoomRect.left, FZoomRect.left, FZoomRect.right - 1);
      FFrameCursor.y =
          std::clamp<int>(FZoomRect.top + FDragCursor.y - FDragZoomRect.top, FZoomRect.top, FZoomRect.bottom - 1);
      break;
    }
  }
}

}  // namespace components::display
