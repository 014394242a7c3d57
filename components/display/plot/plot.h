// TPlot: the width plot of an M² run. For every frame of a run it draws the
// X and the Y beam width against the frame's z position over a grid with
// millimetre labels, and the two fitted caustics when a fit is present. It
// writes palette indexes straight into the surface panel's 8-bit bitmap;
// only the grid goes through the canvas. A click on a point names its frame.
//
//   TPlot plot(panel);
//   plot.FSurface = panel;  plot.FBitmap = &bitmap;  plot.FCanvas = &bitmap.Canvas();
//   plot.FShow = true;
//   plot.SetFrameArray(frames);   // frames[1 ..] up to the first null
//   plot.Paint();
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "components/display/frame/frame.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/component.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

namespace components::display {

// 16 x 16 point glyphs, one row a word, bit 0x8000 the leftmost column.
using PlotGlyph = std::array<std::uint16_t, 16>;
extern const PlotGlyph kGlyphX;
extern const PlotGlyph kGlyphY;
extern const PlotGlyph kGlyphDot;

// The grid: lines at `value` (widths in micrometres, z in millimetres), the
// labelled ones marked, and the labels' texts.
struct PlotGridLine {
  double value;
  bool labelled;
};
std::vector<PlotGridLine> WidthGridLines(double low, double high);
std::vector<PlotGridLine> ZGridLines(double low, double high);
std::string WidthLabel(double micrometres);
std::string ZLabel(double z);

class TPlot : public vcl::TComponent {
 public:
  explicit TPlot(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TPlot"; }

  void SetFrameArray(TVCLFrame<int>** frames);
  void SetCurrentFrame(int number);
  virtual void Resize();
  virtual void Paint();
  virtual void MouseMove(vcl::TShiftState shift, int x, int y);
  virtual void Click();
  void PlotScaleGrid();
  void PlotPoint(int frame, bool current, bool excluded);
  void PlotPointt(int x, int y, const PlotGlyph& glyph, int height, int width, bool invert, std::uint8_t entry);

  double FZLow = 0, FZHigh = 0;
  double FWidthLow = 0, FWidthHigh = 0;
  double FZScale = 0, FWidthScale = 0;
  vcl::TControl* FSurface = nullptr;  // its height places the mouse
  vcl::TCanvas* FCanvas = nullptr;
  vcl::TBitmap* FBitmap = nullptr;
  vcl::TColor FGridTextColor;
  vcl::TColor FGridColor;
  bool FShow = false;
  TVCLFrame<int>** FFrameArray = nullptr;
  std::int32_t FFrameCount = 0;
  std::int32_t FCurrentFrameNumber = 0;
  TVCLFrame<int>* FCurrentFrame = nullptr;
  std::int16_t FCursor = 0;
  std::int32_t FSelected = 0;
  std::function<void(vcl::TObject* sender, int frame)> FOnPointClick;
  std::int32_t FCaptureResolution = 0;
  double FPixelWidth = 0, FPixelHeight = 0;
  M2ResultsStruct FM2Results;  // the fit whose caustics are drawn; zero: none

 private:
  const ResultsStruct& FrameResults(int j) const { return FFrameArray[j]->GetHeader()->Results; }
  vcl::TColor PaletteColour(int entry) const;
};

}  // namespace components::display
