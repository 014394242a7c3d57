/*
 * Plots the X and Y beam widths of a series of frames against their Z location, with fitted curves
 * when there is a fit. SetFrameArray derives the axis ranges, Resize turns them into pixels per
 * unit, and Paint draws from both; MouseMove uses the same scales to find the frame that Click
 * reports. Frames are numbered from 1. The grid goes through the canvas as RGB colours, while
 * curves and markers are written into the bitmap's scan lines as palette entry numbers, so the
 * bitmap must hold one byte per pixel. The fit has to be in place before SetFrameArray if its
 * waists are to widen the axis.
 */
#include "components/display/plot/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/display/palette/palette_map.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/palette.h"
#include "platform/vcl/sys_utils.h"

namespace components::display {

// In each glyph a word is one row from the top, and its highest bit is the leftmost column.
const PlotGlyph kGlyphX{0x0000, 0x0000, 0x300C, 0x381C, 0x1C38, 0x1C38, 0x0FF0, 0x07E0,
                        0x07E0, 0x0FF0, 0x1C38, 0x1C38, 0x381C, 0x300C, 0x0000, 0x0000};
const PlotGlyph kGlyphY{0x0000, 0x0000, 0x300C, 0x381C, 0x1C38, 0x1C38, 0x0FF0, 0x07E0,
                        0x03C0, 0x03C0, 0x03C0, 0x03C0, 0x03C0, 0x03C0, 0x0000, 0x0000};
const PlotGlyph kGlyphDot{0x0000, 0x0000, 0x0000, 0x0000, 0x07E0, 0x0FF0, 0x0FF0, 0x0FF0,
                          0x0FF0, 0x0FF0, 0x0FF0, 0x07E0, 0x0000, 0x0000, 0x0000, 0x0000};

namespace {

constexpr int kGlyphSize = 16;
constexpr int kHitDistance = 10;

// Cuts towards zero, so callers add 0.5 where they want the nearest pixel of a positive value.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

TPlot::TPlot(vcl::TComponent* AOwner)
    : vcl::TComponent(AOwner), FGridTextColor(RGB(192, 192, 192)), FGridColor(RGB(128, 128, 128)) {}

// The array is read from slot 1 up to the first null; slot 0 is not looked at. The pointer is
// kept, so the array must outlive its use here. With no frames the earlier ranges stay.
void TPlot::SetFrameArray(TVCLFrame<int>** frames) {
  FFrameArray = frames;
  FFrameCount = 0;
  if (!frames) return;
  while (frames[FFrameCount + 1] != nullptr) ++FFrameCount;
  if (FFrameCount == 0) return;
  const VCLHeader& first = *frames[1]->GetHeader();
  FCaptureResolution = first.CaptureResolution;
  FPixelWidth = first.PixelHScale;
  FPixelHeight = first.PixelVScale;

  const double z1 = first.Results.ZLocation.WorldValue;
  const double zn = FrameResults(FFrameCount).ZLocation.WorldValue;
  // Both ends fall on multiples of 50 with some room outside the data: a first Z of 120 gives 50,
  // a last Z of 370 gives 400. Only the first and last frames are consulted, so the frames should
  // run in order of Z.
  FZLow = std::trunc(z1 * 0.02) * 50 - 50;
  FZHigh = std::trunc(zn * 0.02 + 0.5) * 50 + 50;

  double smallest = first.Results.BeamWidthX.WorldValue, largest = smallest;
  for (int j = 1; j <= FFrameCount; ++j) {
    for (double w : {FrameResults(j).BeamWidthX.WorldValue, FrameResults(j).BeamWidthY.WorldValue}) {
      smallest = std::min(smallest, w);
      largest = std::max(largest, w);
    }
  }
  // Without a fit the waists are zero and would pull the axis down to 0.
  if (FM2Results.Laser.M2.x != 0) {
    for (double w : {FM2Results.Artificial.WaistWidth.x, FM2Results.Artificial.WaistWidth.y}) {
      smallest = std::min(smallest, w);
      largest = std::max(largest, w);
    }
  }
  // Equal widths leave no range, so the axis starts at 0: widths all 0.4 give 0 to 0.4. If they
  // are all 0 the range is still empty, and the next line takes the top from the frame's height.
  if (largest == smallest) smallest = 0;
  if (largest == smallest) largest = first.Height * std::ldexp(1.0, FCaptureResolution) * FPixelHeight * 0.001;
  // The data fill nine tenths of the axis, with a twentieth free at each end: widths 1 to 10 give
  // a span of 10 and an axis from 0.5 to 10.5.
  const double span = (largest - smallest) * 10 / 9;
  FWidthLow = smallest - 0.05 * span;
  FWidthHigh = largest + 0.05 * span;
  Resize();
}

// The number is kept even when it is out of range or its frame is not complete; Paint marks the
// point by number, while FCurrentFrame is set only for a complete frame.
void TPlot::SetCurrentFrame(int number) {
  FCurrentFrameNumber = number;
  if (!FFrameArray) return;
  FCurrentFrame = nullptr;
  if (number < 1 || number > FFrameCount) return;
  TVCLFrame<int>* frame = FFrameArray[number];
  if (frame && frame->GetHeader() && (frame->GetHeader()->Flags & kFlagComplete)) FCurrentFrame = frame;
}

void TPlot::Resize() {
  if (FFrameCount < 1 || !FBitmap) return;
  // A reversed or empty range gives no scale rather than a division by zero.
  FZScale = FZHigh != FZLow ? FBitmap->Width() / (FZHigh - FZLow) : 0;
  FWidthScale = FWidthHigh != FWidthLow ? FBitmap->Height() / (FWidthHigh - FWidthLow) : 0;
}

// Reads the palette attached to the bitmap; without a bitmap, a palette or that entry the colour
// is black.
vcl::TColor TPlot::PaletteColour(int entry) const {
  PALETTEENTRY e{};
  if (!FBitmap || !FBitmap->Palette() || GetPaletteEntries(FBitmap->Palette(), entry, 1, &e) != 1) return 0;
  return static_cast<vcl::TColor>(RGB(e.peRed, e.peGreen, e.peBlue));
}

void TPlot::Paint() {
  if (!FShow || FFrameCount < 1 || !FBitmap || !FCanvas) return;
  FGridColor = PaletteColour(kGridEntry);
  FGridTextColor = PaletteColour(kGridTextEntry);
  // The grid goes first so that curves, and then markers, lie on top of it.
  PlotScaleGrid();

  const int width = FBitmap->Width(), height = FBitmap->Height();
  // A zero M2.x stands for no fit. The scale is tested because the loop divides by it.
  if (FM2Results.Laser.M2.x != 0 && FZScale > 0) {
    const double z1 = FrameResults(1).ZLocation.WorldValue, zn = FrameResults(FFrameCount).ZLocation.WorldValue;
    // The curves run from the first frame's column to the last one's, kept inside the bitmap.
    const int first = std::max(Trunc((z1 - FZLow) * FZScale), 0);
    const int last = std::min(Trunc((zn - FZLow) * FZScale), width - 1);
    for (int c = first; c <= last; ++c) {
      const double z = c / FZScale + FZLow;
      const M2ArtificialResults& fit = FM2Results.Artificial;
      for (int axis = 0; axis < 2; ++axis) {
        const double dz = z - (axis == 0 ? fit.WaistLocation.x : fit.WaistLocation.y);
        const double theta = axis == 0 ? fit.Divergence.x : fit.Divergence.y;
        const double w0 = axis == 0 ? fit.WaistWidth.x : fit.WaistWidth.y;
        // The width follows a hyperbola around the waist: with dz 300, divergence 0.01 and waist 4
        // it is sqrt(9 + 16) = 5, and at dz 0 it is the waist itself.
        const double w = std::sqrt(dz * dz * theta * theta + w0 * w0);
        // Written as a negation so that a width that is not a number is skipped too.
        if (!(w > FWidthLow && w < FWidthHigh)) continue;
        const int row = height - Trunc((w - FWidthLow) * FWidthScale + 0.5) - 1;
        // Row 0 is left out because the curve is two pixels thick and also writes the row above.
        if (row <= 0 || row >= height) continue;
        const std::uint8_t entry = axis == 0 ? kXCurveEntry : kYCurveEntry;
        FBitmap->ScanLine(row - 1)[c] = entry;
        FBitmap->ScanLine(row)[c] = entry;
      }
    }
  }
  for (int j = 1; j <= FFrameCount; ++j) PlotPoint(j, j == FCurrentFrameNumber, FFrameArray[j]->GetHeader()->Exclude);
}

void TPlot::PlotPoint(int j, bool current, bool excluded) {
  const ResultsStruct& r = FrameResults(j);
  const double bx = r.BeamWidthX.WorldValue, by = r.BeamWidthY.WorldValue;
  // One width off the axis drops both markers of the frame.
  if (bx < FWidthLow || bx > FWidthHigh || by < FWidthLow || by > FWidthHigh) return;
  const int px = Trunc((bx - FWidthLow) * FWidthScale + 0.5);
  const int py = Trunc((by - FWidthLow) * FWidthScale + 0.5);
  const double z = r.ZLocation.WorldValue;
  if (z < FZLow || z > FZHigh) return;
  const int x = Trunc((z - FZLow) * FZScale);
  PlotPointt(x, py, excluded ? kGlyphDot : kGlyphY, kGlyphSize, kGlyphSize, current, kYSymbolEntry);
  // Drawn second, so the X marker lies on top where the two widths meet. Excluded frames share one
  // glyph and differ by colour alone.
  PlotPointt(x, px, excluded ? kGlyphDot : kGlyphX, kGlyphSize, kGlyphSize, current, kXSymbolEntry);
}

void TPlot::PlotPointt(int x, int y, const PlotGlyph& glyph, int h, int w, bool invert, std::uint8_t entry) {
  if (!FBitmap) return;
  const int width = FBitmap->Width(), height = FBitmap->Height();
  // Centres the cell on the point, with y counted from the bottom: height 100 and y 50 give top 41
  // for a 16-row cell.
  int top = height - y - h / 2 - 1, left = x - w / 2;
  // A cell cut at the top or left edge starts there with the glyph's first
  // row and column.
  if (top < 0) {
    h += top;
    top = 0;
  }
  if (left < 0) {
    w += left;
    left = 0;
  }
  for (int gy = 0; gy < h && gy < kGlyphSize && top + gy < height; ++gy) {
    std::uint8_t* row = FBitmap->ScanLine(top + gy);
    for (int gx = 0; gx < w && gx < kGlyphSize && left + gx < width; ++gx) {
      const bool set = (glyph[static_cast<std::size_t>(gy)] & (0x8000u >> gx)) != 0;
      // Inverting paints the clear bits instead, so the current frame's marker is a block with the
      // glyph cut out. Pixels not painted keep what was there.
      if (set != invert) row[left + gx] = entry;
    }
  }
}

// Takes widths in millimetres and returns lines in micrometres. The step is a tenth of the range,
// cut to a multiple of 100 or 10: 0.5 to 3 gives 250, cut to 200, so the lines run 600, 800 and on
// to 2800. Every second line has a label, beginning with the second.
std::vector<PlotGridLine> WidthGridLines(double low, double high) {
  std::vector<PlotGridLine> lines;
  int step = Trunc(std::max(1.0, (high - low) * 1000 * 0.1));
  if (step > 100)
    step = step / 100 * 100;
  else if (step > 10)
    step = step / 10 * 10;
  int n = 0;
  for (double v = (std::trunc(low * 1000 / step) + 1) * step; v < high * 1000; v += step, ++n)
    lines.push_back({v, n % 2 == 1});
  return lines;
}

std::vector<PlotGridLine> ZGridLines(double low, double high) {
  std::vector<PlotGridLine> lines;
  int step = Trunc(std::max(1.0, (high - low) * 0.1));
  // A step cut to nothing would never advance.
  step = step < 101 ? std::max(step / 10 * 10, 1) : step / 100 * 100;
  int n = 0;
  // Labels start with the first line here, unlike those of the width axis.
  for (double v = (std::trunc(low / step) + 1) * step; v < high; v += step, ++n) lines.push_back({v, n % 2 == 0});
  return lines;
}

std::string WidthLabel(double micrometres) { return vcl::FormatFloat("#0.00 mm", micrometres * 0.001); }

std::string ZLabel(double z) {
  char text[32];
  std::snprintf(text, sizeof text, "%4d", Trunc(z));
  return std::string(text) + "mm";
}

void TPlot::PlotScaleGrid() {
  vcl::TCanvas& c = *FCanvas;
  const int width = FBitmap->Width(), height = FBitmap->Height();
  c.Pen = vcl::TPen{FGridColor, vcl::psSolid, 1};
  c.Brush.Style = vcl::bsClear;
  c.Font.Color = FGridTextColor;
  c.Font.Size = 8;
  // One sample text gives the size used to centre every label, whatever its real length.
  const vcl::TSize label = c.TextExtent("XXXXXX");
  for (const PlotGridLine& line : WidthGridLines(FWidthLow, FWidthHigh)) {
    // The line's value is in micrometres and the scale in pixels per millimetre, hence the 0.001.
    const int row = height - Trunc((line.value - FWidthLow * 1000) * FWidthScale * 0.001 + 0.5);
    c.MoveTo(0, row);
    c.LineTo(width, row);
    if (line.labelled) c.TextOut(0, row - label.cy / 2, WidthLabel(line.value));
  }
  for (const PlotGridLine& line : ZGridLines(FZLow, FZHigh)) {
    const int column = Trunc((line.value - FZLow) * FZScale + 0.5);
    c.MoveTo(column, 0);
    c.LineTo(column, height);
    if (line.labelled) c.TextOut(column - label.cx / 2, height - label.cy, ZLabel(line.value));
  }
}

void TPlot::MouseMove(vcl::TShiftState, int x, int y) {
  if (!FShow) return;
  // Turns the mouse position into a height above the bottom edge, the way widths are scaled.
  const int yy = (FSurface ? FSurface->Height() : 0) - y - 1;
  FSelected = 0;
  int best = kHitDistance;
  for (int i = 1; i <= FFrameCount; ++i) {
    const ResultsStruct& r = FrameResults(i);
    const int column = Trunc((r.ZLocation.WorldValue - FZLow) * FZScale);
    if (std::abs(column - x) >= kHitDistance) continue;
    for (double w : {r.BeamWidthX.WorldValue, r.BeamWidthY.WorldValue}) {
      const int distance = std::abs(Trunc((w - FWidthLow) * FWidthScale) - yy);
      // A strict comparison, so of two equally near points the lower frame number wins. The
      // horizontal distance decides only whether a frame is considered at all.
      if (distance < best) {
        best = distance;
        FSelected = i;
      }
    }
  }
  FCursor = static_cast<std::int16_t>(FSelected ? -12 : 0);
}

void TPlot::Click() {
  if (FSelected == 0) return;
  if (FOnPointClick) FOnPointClick(this, FSelected);
  // Cleared after the handler has run, so a second click without a mouse move reports nothing.
  FSelected = 0;
}

}  // namespace components::display
