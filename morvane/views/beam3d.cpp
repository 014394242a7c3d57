// TBeam3D: construction, the paint pipeline and the surfaces drawn.
#include "morvane/views/beam3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/int_math.h"
#include "morvane/overlays/bw_object.h"
#include "morvane/records/messages.h"
#include "morvane/views/beam_geometry.h"
#include "morvane/views/tilt_rotate.h"
#include "platform/gdi/blit.h"

namespace {

// Where the bar of the missing-frame sign starts and ends inside its circle.
constexpr double kSign3dInset = 0.1463932107496464;
// This and the next constant are offsets that DrawSurfaces adds to the configured palette base,
// not palette indices in themselves.
constexpr int kReferenceColour = 132;
constexpr int kCurrentWithReferenceColour = 131;
using morvane::kTemporaryFrame;

// The % operator keeps the sign of v, so m is added before a second %: with m = 360, -5 gives -5,
// then 355, and 725 gives 5. It needs a positive m.
int PositiveModulo(long long v, int m) { return static_cast<int>(((v % m) + m) % m); }

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TBeam3D, TBeam)
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_RBUTTONDBLCLK,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
END_RESPONSE_TABLE;
// clang-format on

TBeam3D::TBeam3D(TMDIClient& parent, TConfig* config, TFrameBuffer* frameBuffer, BeamDataStruct* beamData)
    : TBeam(parent, config, frameBuffer, beamData), BaseLUT(2 * morvane::kLUTHalf) {
  // LUT points at the middle of the table, so signed values from -kLUTHalf to kLUTHalf - 1 can
  // index it directly. Resizing BaseLUT would leave the pointer dangling.
  LUT = BaseLUT.data() + morvane::kLUTHalf;
}

// Destroy is called here because this class's members still exist; by the time the base destructor
// runs they are gone.
TBeam3D::~TBeam3D() { Destroy(0); }

void TBeam3D::SetupWindow() { TBeam::SetupWindow(); }

void TBeam3D::Paint(TDC& dc, bool erase, TRect& rect) {
  TBeam::Paint(*pClientDC, erase, rect);
  HDC surface = hBigWinGDC;
  const TRect client = GetClientRect();
  // An empty window (a restored child shrunk to its caption) draws nothing.
  if (!surface || !pBigSurfaceBits || client.Width() <= 0 || client.Height() <= 0) return;
  const TRect r3 = GetSPZRect3D();
  const int longest = std::max({client.Width(), client.Height(), r3.Width(), r3.Height()});
  // The cast applies before the doubling, so the length is even: a longest side of 801 gives
  // 1139.42, then 1139, then 2278.
  DrawlistLen = 2 * static_cast<long>(1.42 * longest + 2.0);
  Drawlist.assign(static_cast<std::size_t>(DrawlistLen), 0);
  LUT = BaseLUT.data() + morvane::kLUTHalf;
  if (Display.ScaleType == morvane::scale_type::kAutomatic) {
    int scale = Display.Scale;
    // A failed GetScale keeps the previous scale. A new one is also written back to the
    // configuration, so the stored settings agree with the picture.
    if (Framebuffer->GetScale(framenumber, &scale)) {
      Display.Scale = scale;
      Config->SetDisplay(Display);
    }
  }
  // A larger scale means a smaller shift: scale 0 gives 7, scale 2 gives 5 and scale 4 gives 3.
  // The clamp keeps a stray setting from producing a shift outside 3 to 7.
  ShiftDisplay = 7 - std::clamp(Display.Scale, 0, 4);
  // DrawWireFrame must come first, since it fills the background and would wipe out the colour bar
  // and the navigator.
  DrawWireFrame(surface);
  DrawColorBarWing(surface);
  PaintPanZoom(surface);
  const bool live = Config->GetRunning() && Config->GetLiveVideo();
  if (FrameValid() && !live && PictureDrawn() && Display.Cursors != morvane::cursor_mode::kOff) Draw_Cursor();
  Drawlist.clear();
  DrawlistLen = 0;
  BitBlt(dc.GetHDC() ? dc.GetHDC() : pClientDC->GetHDC(), 0, 0, client.Width(), client.Height(), surface, 0, 0,
         SRCCOPY);
  // Each paint asks for the next step of the rotation, so 358 degrees is followed by 3. The 5LL
  // widens the sum before the modulo.
  if (Infinite_Rotate_Loop && TiltRotateWindow)
    TiltRotateWindow->SetTiltRotate(Display.Tilt, PositiveModulo(Display.Rotate + 5LL, 360), 8);
}

// More than a getter: it refreshes SPZ_Zoom, Display.Slice and the averaging fields that SamplerOf
// and DrawWireFrame read afterwards. With cross-hatching only the right and bottom edges move, so
// the rectangle keeps its frame position while its size counts blocks: left 100, width 400 and
// averaging 4 give a right edge of 200.
TRect TBeam3D::GetSPZRect3D() {
  SPZ_Zoom = GetSPZ_Zoom();
  TRect r = GetSPZRect();
  const morvane::views::Decimation d = morvane::views::Decimate(std::max<int>(r.Height(), 0), SPZ_Zoom);
  Display.Slice = d.slice;
  Averaging_Shift = d.shift;
  Averaging = d.averaging();
  if (Display.CrossHatch) {
    r.right = r.left + r.Width() / Averaging;
    r.bottom = r.top + r.Height() / Averaging;
  }
  return r;
}

// Averaging and Averaging_Shift are taken as the last GetSPZRect3D left them. A null frame gives
// null rows, so callers check the frame before sampling.
morvane::views::SurfaceSampler TBeam3D::SamplerOf(TFrame<short>* frame) const {
  morvane::views::SurfaceSampler s;
  s.rows = frame ? frame->p : nullptr;
  s.shift = ShiftDisplay;
  s.averaging_shift = Averaging_Shift;
  s.average = Averaging > 1 && Display.CrossHatch;
  const TRect r = GetSPZRect();
  s.left = r.left;
  s.top = r.top;
  return s;
}

int TBeam3D::Average(int x, int y) {
  // This call has to precede SamplerOf, which copies the averaging shift it sets. Averaging is
  // then forced on, even without cross-hatching, and a frame that does not fit gives 0.
  const TRect r = GetSPZRect3D();
  morvane::views::SurfaceSampler s = SamplerOf(frameptr);
  if (!s.rows || !Fits(frameptr)) return 0;
  s.average = true;
  s.left = r.left;
  s.top = r.top;
  return s(x, y);
}

bool TBeam3D::Fits(TFrame<short>* frame) const {
  if (!frame || !frame->p || !frame->header) return false;
  // Every read stays inside the frame's own data (a reference of another
  // size is never read at the current frame's coordinates).
  const POINT size = frame->header->Capture.CaptureSize;
  // The smaller of the header's size and the frame's own dimensions counts: a header of 480 rows
  // on a frame of 400 allows a bottom edge of at most 400.
  const long rows = std::min<long>(size.y, frame->Rows);
  const long cols = std::min<long>(size.x, frame->Cols);
  const TRect r = GetSPZRect();
  return r.left >= 0 && r.top >= 0 && r.right <= cols && r.bottom <= rows && r.right > r.left && r.bottom > r.top;
}

// The base follows the display scale upwards and the pixel depth downwards: a base of 16 at scale
// 1 becomes 32, and a depth of 12 bits shifts that right by 4, giving 2. Without a header the
// configured depth is used.
int TBeam3D::BaseOf(TFrame<short>* frame) const {
  const int bits = frame && frame->header ? Config->GetPixelBits(frame->header) : Config->GetPixelBits();
  return morvane::ShiftRight(morvane::ShiftLeft(GetScaleBase(), std::clamp(Display.Scale, 0, 4)), bits - 8);
}

// Both frames are checked for validity before their headers are read. The location must match as
// well as the size, because the two are combined index by index.
bool TBeam3D::ReferenceCompatible() {
  if (!Framebuffer->ValidFrame(0) || !Framebuffer->ValidFrame(framenumber)) return false;
  const ZEVHeader* reference = Framebuffer->GetInfo(0);
  const ZEVHeader* current = Framebuffer->GetInfo(framenumber);
  // The height counts too: a shorter reference would be read past its rows.
  return reference->Capture.CaptureLoc.x == current->Capture.CaptureLoc.x &&
         reference->Capture.CaptureLoc.y == current->Capture.CaptureLoc.y &&
         reference->Capture.CaptureSize.x == current->Capture.CaptureSize.x &&
         reference->Capture.CaptureSize.y == current->Capture.CaptureSize.y;
}

// The choices that pair the current frame with something else fall to the default: a reference
// that does not match drops only the second surface, while a sum or difference shown alone needs
// both frames.
bool TBeam3D::PictureDrawn() {
  switch (Display.BeamDisplay) {
    case morvane::beam_display::kReferenceAlone:
      return ReferenceCompatible();
    case morvane::beam_display::kDifference:
    case morvane::beam_display::kSum:
      return FrameValid() && ReferenceCompatible();
    default:
      return FrameValid();
  }
}

void TBeam3D::CurrMinusPlusRef(int target) {
  TFrame<short>* current = Framebuffer->GetFramePtr(framenumber);
  TFrame<short>* out = Framebuffer->GetFramePtr(target);
  // Writing into the current frame itself is refused, since it would destroy the data being read.
  if (!current || !out || !current->p || !out->p || out == current) return;
  const POINT size = current->header->Capture.CaptureSize;
  int rows = std::clamp<int>(size.y, 0, std::min(current->Rows, out->Rows));
  int cols = std::clamp<int>(size.x, 0, std::min(current->Cols, out->Cols));
  *out->header = *current->header;
  TFrame<short>* reference = ReferenceCompatible() ? Framebuffer->GetFramePtr(0) : nullptr;
  // The loops below run only over rows and columns present in all the frames involved.
  if (reference && reference->p) {
    rows = std::min(rows, reference->Rows);
    cols = std::min(cols, reference->Cols);
  } else {
    reference = nullptr;
  }
  const bool difference = Display.BeamDisplay == morvane::beam_display::kCurrentAndDifference ||
                          Display.BeamDisplay == morvane::beam_display::kDifference;
  for (int y = 0; y < rows; ++y) {
    short* o = out->p[y];
    const short* c = current->p[y];
    if (!reference) {
      // Without a usable reference the result is zero, so nothing from an earlier use of the
      // target remains in this area.
      std::fill(o, o + cols, short{0});
      continue;
    }
    const short* r = reference->p[y];
    // Held to 16 bits at both ends: a difference below -32768 would wrap.
    if (difference) {
      // The subtraction is done in int and can leave the 16-bit range: 30000 - (-10000) is 40000
      // and is stored as 32767.
      for (int x = 0; x < cols; ++x) o[x] = static_cast<short>(std::clamp(c[x] - r[x], -32768, 32767));
    } else {
      for (int x = 0; x < cols; ++x) o[x] = static_cast<short>(std::min(c[x] + r[x], 32767));
    }
  }
}

// The caller must have set frameptr and filled the colour table. The base is set for each surface,
// because frames may differ in pixel depth.
void TBeam3D::DrawWire() {
  if (!Fits(frameptr)) return;
  Wire.base = BaseOf(frameptr);
  Wire.DrawWire(SamplerOf(frameptr));
}

void TBeam3D::HiddenLine(int x1, int y1, int x2, int y2, int val1, int val2, unsigned char update) {
  Wire.HiddenLine(x1, y1, x2, y2, val1, val2, update);
}

// Only the sampler's shift, the area and the base are set here; projection, surface and colour
// table remain as DrawWireFrame and DrawSurfaces left them. The unnamed argument is ignored.
void TBeam3D::PlotContour(TFrame<short>* frame, int shift, long, TRect area) {
  if (!Fits(frame)) return;
  morvane::views::SurfaceSampler s = SamplerOf(frame);
  s.shift = shift;
  Wire.r3 = area;
  Wire.base = BaseOf(frame);
  Wire.PlotContour(s);
}

void TBeam3D::Transform(Point3D& p, int rotation, int tilt) const { p = Wire.proj.Transform(p, rotation, tilt); }

void TBeam3D::MoveTo(TDC& dc, const Point3D& p) const {
  Point3D t = p;
  Transform(t, Display.Rotate, Display.Tilt);
  const double h = ClientHeight();
  // Projected Y grows upwards and window y downwards, hence the subtraction from the height: Y =
  // 100 in a window 400 high gives 299.5 before Trunc. LineTo uses the same formula, so that
  // joined lines meet on the same pixel.
  dc.MoveTo(morvane::views::Projection::Trunc(t.X + 0.5), morvane::views::Projection::Trunc(h - (t.Y + 0.5)));
}

void TBeam3D::LineTo(TDC& dc, const Point3D& p) const {
  Point3D t = p;
  Transform(t, Display.Rotate, Display.Tilt);
  const double h = ClientHeight();
  dc.LineTo(morvane::views::Projection::Trunc(t.X + 0.5), morvane::views::Projection::Trunc(h - (t.Y + 0.5)));
}

void TBeam3D::DrawWireFrame(HDC surface) {
  BitmapFlag = false;
  const TRect client = GetClientRect();
  ClientRect = TRect(0, 0, morvane::views::RoundUp4(client.Width()), client.Height());
  // The width must not pass BitmapWidth, the row length of the surface that the lines are written
  // into.
  ClientRect.right = std::min<long>(ClientRect.right, BitmapWidth);
  TDC dc(surface);
  TBrush background(Display.LightBackground ? TColor(255, 255, 255) : TColor(0, 0, 0));
  dc.FillRect(ClientRect, background);
  if (!PictureDrawn()) {
    DrawNoPictureSign(dc);
    return;
  }
  const TRect r3 = GetSPZRect3D();
  // A shown area of less than 2 x 2 points has no line to draw.
  if (r3.Width() < 2 || r3.Height() < 2 || ClientRect.Width() <= 0) return;
  // A bitmap header's height is negative for a top-down bitmap, so only its size is passed on.
  Wire.SetSurface(GetSurfaceBits(), static_cast<int>(BitmapWidth), std::abs(BigInfo.Header.biHeight));
  Wire.proj = morvane::views::MakeProjection(r3, ClientRect, Display.Rotate, Display.Tilt);
  Wire.lut = LUT;
  Wire.scale = std::clamp(Display.Scale, 0, 4);
  Wire.r3 = r3;
  Wire.rotate = Display.Rotate;
  Wire.cross_hatch = Display.CrossHatch;
  Wire.averaging = Averaging;
  DrawSurfaces(r3);
  DrawAxisTriad(dc, r3);
}

void TBeam3D::DrawNoPictureSign(TDC& dc) {
  TRect r(0, 0, ClientRect.Width(), ClientRect.Height());
  // The margin comes from the width alone and is used on all four sides: 800 x 600 gives 80, a
  // circle area from (80, 80) to (720, 520), and a bar from (173, 173) to (626, 426).
  const int d = static_cast<int>(0.1 * r.Width());
  r = TRect(r.left + d, r.top + d, r.right - d, r.bottom - d);
  const double inset = kSign3dInset * r.Width();
  dc.SelectObject(CirclePen);
  dc.SelectObject(CircleBrush);
  dc.Ellipse(r);
  dc.MoveTo(static_cast<int>(r.left + inset), static_cast<int>(r.top + inset));
  dc.LineTo(static_cast<int>(r.right - inset), static_cast<int>(r.bottom - inset));
  dc.RestorePen();
  dc.RestoreBrush();
}

void TBeam3D::DrawSurfaces(const TRect& r3) {
  const int palette = Config->GetPaletteBase();
  const bool compatible = ReferenceCompatible();
  // All surfaces share one colour table, so each lut call must come before the drawing that uses
  // it and after the drawing that needed the previous colours.
  const auto lut = [&](int colour) { Framebuffer->MakeLUT(LUT, Display.Scale, colour, framenumber); };
  TFrame<short>* current = Framebuffer->GetFramePtr(framenumber);
  if (Display.WireFrame && compatible) {
    if (Display.BeamDisplay == morvane::beam_display::kCurrentAndReference) {
      lut(palette + kReferenceColour);
      frameptr = Framebuffer->GetFramePtr(0);
      DrawWire();
    } else if (Display.BeamDisplay == morvane::beam_display::kCurrentAndDifference ||
               Display.BeamDisplay == morvane::beam_display::kCurrentAndSum) {
      lut(palette + kReferenceColour);
      CurrMinusPlusRef(kTemporaryFrame);
      frameptr = Framebuffer->GetFramePtr(kTemporaryFrame);
      DrawWire();
    }
  }
  switch (Display.BeamDisplay) {
    case morvane::beam_display::kCurrentAlone:
      frameptr = current;
      // With contours on, the wire frame gets a colour of its own; the table is rebuilt with 0
      // before the contour is plotted.
      lut(Display.Contour ? palette + morvane::kAboveRangeColor : 0);
      if (Display.WireFrame) DrawWire();
      break;
    case morvane::beam_display::kCurrentAndReference:
    case morvane::beam_display::kCurrentAndDifference:
    case morvane::beam_display::kCurrentAndSum:
      frameptr = current;
      lut(compatible ? palette + kCurrentWithReferenceColour : 0);
      if (Display.WireFrame) DrawWire();
      break;
    case morvane::beam_display::kReferenceAlone:
      if (compatible) {
        frameptr = Framebuffer->GetFramePtr(0);
        lut(0);
        if (Display.WireFrame) DrawWire();
      }
      break;
    default:
      // Sum and difference shown alone arrive here; CurrMinusPlusRef reads Display.BeamDisplay
      // itself to tell them apart.
      CurrMinusPlusRef(kTemporaryFrame);
      frameptr = Framebuffer->GetFramePtr(kTemporaryFrame);
      lut(0);
      if (Display.WireFrame) DrawWire();
      break;
  }
  // The contour belongs to the surface chosen last, which is the current frame in the paired
  // choices. frameptr is set even with the wire frame off, so contours can be shown alone.
  if (Display.Contour && frameptr) {
    lut(0);
    PlotContour(frameptr, ShiftDisplay, 0, r3);
  }
}

void TBeam3D::DrawAxisTriad(TDC& dc, const TRect& r3) {
  const bool first_row =
      Display.Origin == morvane::origin::kCameraFirstRow || Display.Origin == morvane::origin::kCaptureFirstRow;
  const int L = r3.left, T = r3.top, R = r3.right, B = r3.bottom;
  const Point3D origin(L, 0.0, first_row ? -(B - 1) : -T);
  const Point3D x_end(L + (R - L) / 8, 0.0, origin.Z);
  // Rows lie along negative Z, and the sign is chosen so that the axis points into the shown area.
  // For rows 0 to 480 it runs from -479 to -419 with a first-row origin, and otherwise from 0 to
  // -60.
  const Point3D row_end(L, 0.0, first_row ? origin.Z - (T - B) / 8 : origin.Z + (T - B) / 8);
  const Point3D up_end = origin.Translate(0.0, 256 / 10, 0.0);
  dc.SelectObject(redpen);
  MoveTo(dc, x_end);
  LineTo(dc, origin);
  dc.RestorePen();
  dc.SelectObject(greenpen);
  // No MoveTo is needed: the red line ended at the origin, and changing pens keeps the current
  // position.
  LineTo(dc, row_end);
  dc.RestorePen();
  dc.SelectObject(bluepen);
  MoveTo(dc, origin);
  LineTo(dc, up_end);
  dc.RestorePen();
}
