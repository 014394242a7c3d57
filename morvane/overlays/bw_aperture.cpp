// BWAperture: dispatch, rectangles, the outline colour and Restore. The
// ellipse tracer is in bw_aperture_ellipse.cpp.
#include "morvane/overlays/bw_aperture.h"

#include <cmath>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/overlays/internal/coordinates.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/palette.h"

using morvane::overlays::kEndStep;
using morvane::overlays::internal::kMaxOutlineCoordinate;
using morvane::overlays::internal::TruncInt;

namespace {

constexpr double kPi = 3.141592653589793;

bool IsEllipse(int shape) { return shape == 1 || shape == 3; }
bool IsRectangle(int shape) { return shape == 2 || shape == 4; }

}  // namespace

BWAperture::BWAperture(const RECT& rect, unsigned char* bits, morvane::BeamServices* beam, TConfig* config,
                       COLORREF colour)
    : BWObject(rect, bits, config), Beam(beam), ObjectColor(colour) {}

BWAperture::~BWAperture() = default;

void BWAperture::ReleaseLists() {
  PixelList.Release();
  DrawList.Release();
}

// Returns early without the frame, and calls neither drawing method for a shape outside 1 to 4. In
// both cases the lists and SavedFlag stay untouched, so an earlier saving draw can still be
// restored.
void BWAperture::Draw(HDC hdc, bool save, ApertureStruct aper, morvane::FrameBufferServices* frames, int frame) {
  TFrame<short>* current = frames ? frames->GetFramePtr(frame) : nullptr;
  if (!current || !current->header) return;
  const POINT size = current->header->Capture.CaptureSize;
  framewidth = size.x;
  frameheight = size.y;
  const int shape = aper.DrawShape;
  if (IsEllipse(shape)) {
    DrawEllipse(hdc, save, aper);
  } else if (IsRectangle(shape)) {
    DrawRect(hdc, save, aper);
  }
}

// The surface holds palette indices, so the colour first goes through GetNearestColor, which tells
// what the device would show, and then to the closest entry of the beam window's palette. A failed
// device lookup falls back on ObjectColor; a failed palette lookup gives no index, and
// PaintOutline then writes nothing.
bool BWAperture::ColourIndex(HDC hdc, unsigned char& index) const {
  const morvane::BeamServices* beam = Config ? Config->GetBeam() : nullptr;
  const HPALETTE palette = beam ? beam->GetPalette() : nullptr;
  if (!palette) return false;
  COLORREF shown = GetNearestColor(hdc, ObjectColor);
  if (shown == CLR_INVALID) shown = ObjectColor;
  const UINT nearest = GetNearestPaletteIndex(palette, shown);
  if (nearest == CLR_INVALID) return false;
  index = static_cast<unsigned char>(nearest);
  return true;
}

void BWAperture::DrawRect(HDC hdc, bool save, ApertureStruct aper) {
  ReleaseLists();
  SavedFlag = false;
  const bool square = aper.DrawShape == morvane::draw_shape::kSquare;
  const double w = aper.Major;
  const double h = square ? aper.Major : aper.Minor;
  const int rotation = square ? 0 : aper.Rotation;
  // Also false for NaN.
  if (!(w >= 1.0 && h >= 1.0) || !Beam) return;
  // The cosine of 90 degrees comes out near 6e-17 in double, not 0. That residue could leave the
  // sums below just off a whole number before TruncInt, so the quarter turns get an exact 0.
  const double c = (rotation == 90 || rotation == -90) ? 0.0 : std::cos(rotation * kPi / 180.0);
  const double s = std::sin(rotation * kPi / 180.0);

  const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  const int centre_x = TruncInt(aper.CenterXLoc), centre_y = TruncInt(aper.CenterYLoc);
  POINT p[4];
  for (int i = 0; i < 4; ++i) {
    const int x = TruncInt(corners[i][0]), y = TruncInt(corners[i][1]);
    // A positive rotation turns the positive x direction towards negative y: with rotation 90, c
    // is 0 and s is 1, so the offset (10, 0) becomes (0, -10).
    const int fx = TruncInt(x * c + y * s) + centre_x;
    const int fy = TruncInt(-x * s + y * c) + centre_y;
    double bx = 0.0, by = 0.0;
    Beam->ConvertPixeltoBW(fx + 0.5, fy + 0.5, bx, by);
    // A corner this far out only comes from damaged values: no outline.
    if (!(std::abs(bx) < kMaxOutlineCoordinate && std::abs(by) < kMaxOutlineCoordinate)) return;
    p[i] = POINT{TruncInt(bx + 0.5), TruncInt(by + 0.5)};
  }

  const double l1 = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double l2 = std::hypot(p[2].x - p[1].x, p[2].y - p[1].y);
  // Room follows the perimeter in points, and a step takes two bytes. Sides of 100 and 50 give n =
  // 310, so at zoom 0 PixelList gets 310 entries and DrawList 620 bytes; each zoom level doubles
  // both.
  const long n = static_cast<long>(2 * (l1 + l2) + 10);
  const int zoom = GetMagnification();
  PixelListLimit = n << zoom;
  DrawListLimit = (2 * n) << zoom;
  if (!DrawList.Allocate(DrawListLimit) || (save && !PixelList.Allocate(PixelListLimit))) {
    ReleaseLists();
    ShowError("Insufficient memory to draw aperture", "No Memory");
    return;
  }

  signed char* list = DrawList.data();
  const signed char* end = DrawList.end() - 2;  // room for the end pair
  bool fits = true;
  // CalcLine advances list past what it wrote, so the four lines join into one path. The modulo
  // brings the last line back to p[0].
  for (int i = 0; i < 4 && fits; ++i) fits = CalcLine(p[i], p[(i + 1) % 4], list, end);
  if (!fits) {
    ReleaseLists();
    ShowError("DrawList pointer overrun", "DrawRect() Error");
    return;
  }
  list[0] = kEndStep;
  list[1] = kEndStep;
  // The list holds relative steps only, so the start must be set before SaveOutline or
  // PaintOutline walks it.
  Sx1 = p[0].x;
  Sy1 = p[0].y;

  if (save && !SaveOutline(false)) {
    ReleaseLists();
    ShowError("PixelList pointer overrun", "DrawRect() Error");
    return;
  }
  PaintOutline(hdc, false);
  FinishDraw(save, aper);
}

bool BWAperture::SaveOutline(bool ellipse) {
  unsigned char* kept = PixelList.data();
  const unsigned char* end = PixelList.end();
  bool fits = true;
  WalkOutline(ellipse, [&](long x, long y) {
    const bool inside = Inside(x, y);
    if (!inside && !ellipse) return;
    if (kept == end) {
      fits = false;
      return;
    }
    *kept++ = inside ? Pixel(x, y) : 0;
  });
  return fits;
}

void BWAperture::PaintOutline(HDC hdc, bool ellipse) {
  unsigned char colour = 0;
  if (!ColourIndex(hdc, colour)) return;
  WalkOutline(ellipse, [&](long x, long y) {
    if (Inside(x, y)) Pixel(x, y) = colour;
  });
}

// Restore has to walk the same path again, so the step list is held as long as the pixels are.
void BWAperture::FinishDraw(bool save, const ApertureStruct& aper) {
  SavedFlag = save;
  if (save) {
    SavedAper = aper;
  } else {
    DrawList.Release();
  }
}

// Repeats the walk and the Inside test of SaveOutline, so the kept bytes meet their own pixels
// again. A point visited twice has two entries with the same original value, so the order of
// writing does not matter. The flag is cleared first, which makes a second call do nothing.
void BWAperture::Restore(HDC) {
  if (!SavedFlag) return;
  SavedFlag = false;
  const int shape = SavedAper.DrawShape;
  if ((IsEllipse(shape) || IsRectangle(shape)) && DrawList.exists() && PixelList.exists()) {
    const bool ellipse = IsEllipse(shape);
    const unsigned char* kept = PixelList.data();
    const unsigned char* end = PixelList.end();
    // An ellipse keeps an entry for every visited point, a rectangle only for
    // the points inside.
    WalkOutline(ellipse, [&](long x, long y) {
      const bool inside = Inside(x, y);
      if ((!inside && !ellipse) || kept == end) return;
      if (inside) Pixel(x, y) = *kept;
      ++kept;
    });
  }
  ReleaseLists();
}
