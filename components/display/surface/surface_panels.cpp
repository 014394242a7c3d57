// The panel's texts: beam results with their scroll bar, blooming, the
// cursor value, the monitor results, the right-hand lines and the colour-bar
// legend; pass/fail colours and the energy setters.
#include <algorithm>
#include <array>
#include <vector>

#include "components/display/surface/captions.h"
#include "components/display/surface/color_bar.h"
#include "components/display/surface/surface.h"
#include "platform/gdi/colour.h"

namespace components::display {
namespace {

constexpr int kSmallFont = 10;

struct ResultLine {
  int caption;
  std::string value;
};

}  // namespace

int RightBlockTop(int placement, int client_height, int lines, int line_height) {
  switch (placement) {
    case 1:
      return client_height / 2 - lines * line_height;
    case 2:
      return client_height - lines * line_height;
    default:
      return 1;
  }
}

std::string EnergyUnitName(int units) {
  static constexpr std::array<const char*, 12> kNames{" kW", " W", " mW", " \xB5W", " nW", " pW",
                                                      " kJ", " J", " mJ", " \xB5J", " nJ", " pJ"};
  return units >= 0 && units < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(units)] : "";
}

void TSurfaceII::PanelTextOut(int x, int y, const std::string& text) { FCanvas->TextOut(x, y, text); }

void TSurfaceII::DisplayBeamResults() {
  FBeamCaptions.Clear();
  FBeamValues.Clear();
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!frame || !FCanvas) return;
  const ResultsStruct& r = frame->GetHeader()->Results;
  const auto on = [&](int line) { return FShowWhichBeamResults.test(static_cast<std::size_t>(line)); };

  std::vector<ResultLine> lines;
  const auto add = [&](int caption, const std::string& value) { lines.push_back({caption, value}); };
  const auto separator = [&] { add(kCaptionSeparator, ""); };
  if (on(1)) {
    const bool aperture = Results ? Results->AutoAperture : FBeam->FShowAperture;
    add(20000, aperture ? r.ApertureTotal.Text : r.FrameTotal.Text);
  }
  if (on(2)) add(20001, r.Peak.Text);
  if (on(3)) add(20002, r.Valley.Text);
  if (on(4)) {
    add(20003, r.PeakLocX.Text);
    add(20004, r.PeakLocY.Text);
  }
  if (on(5)) {
    add(20005, r.CentroidX.Text);
    add(20006, r.CentroidY.Text);
  }
  if (on(6)) {
    add(20007, r.BeamWidthX.Text);
    add(20008, r.BeamWidthY.Text);
  }
  if (on(7)) add(20009, r.Diameter.Text);
  if (on(8)) {
    separator();
    add(20020, r.ZLocation.Text);
  }
  if (on(9)) add(20021, r.Filter.Text + (r.Filter.WorldValue < 0 ? "*" : ""));
  if (on(10)) {
    separator();
    add(20030, r.Rotation.Text);
  }
  if (on(12)) add(20031, r.Ellipticity.Text);
  if (on(13)) add(20032, r.Eccentricity.Text);
  if (on(15)) {
    separator();
    add(20005, r.GaussCentroidX.Text);
    add(20006, r.GaussCentroidY.Text);
    add(20007, r.GaussWidthX.Text);
    add(20008, r.GaussWidthY.Text);
    add(20064, r.GaussHeight.Text);
    add(20065, r.GaussGoodness.Text);
    add(20066, r.GaussDeviation.Text);
  }
  if (on(14)) {
    separator();
    const doubleStruct* figures[] = {&r.EffectivePower,           &r.FractionalPower,       &r.CrossSectionalArea,
                                     &r.EffectiveIrradiationArea, &r.EffectiveAveragePower, &r.FlatnessFactor,
                                     &r.BeamUniformity,           &r.PlateauUniformity,     &r.EdgeSteepness};
    for (int i = 0; i < 9; ++i) add(20040 + i, figures[i]->Text);
    add(20002, r.Min.Text);
    add(20050, r.Max.Text);
  }
  for (const ResultLine& line : lines) {
    FBeamCaptions.Add(BeamResultCaption(line.caption));
    FBeamValues.Add(line.value);
  }

  if (!FShowBeamResults) return;
  vcl::TCanvas& c = *FCanvas;
  c.Font.Size = FLargeText ? 36 : kSmallFont;
  c.Font.Color = FTextColor;
  c.Brush.Style = vcl::bsClear;
  const vcl::TSize box = c.TextExtent("XXXXXXXXXXXXXXX");
  const int h = std::max<int>(box.cy, 1), value_x = box.cx;
  const int count = FBeamCaptions.Count();
  const int height = ClientHeight();
  if (FResultsScrollBar) {
    if (FResultsScrollBar->Visible() && height >= (count + 1) * h) {
      FResultsScrollBar->SetVisible(false);
      FResultsScrollBar->SetPosition(0);
    } else if (height < count * h) {
      FResultsPageSize = height / h;
      FResultsScrollBar->LargeChange = FResultsPageSize;
      FResultsScrollBar->SetParams(FResultsScrollBar->Position(), 0, count - 1);
      FResultsScrollBar->SetVisible(true);
      FResultsScrollBar->SetLeft(Left());
    }
  }
  const bool scrolling = FResultsScrollBar && FResultsScrollBar->Visible();
  const int caption_x = (scrolling ? FResultsScrollBar->Width() : 0) + 2;
  int first = 0;
  if (scrolling && FResultsPageSize < count) first = std::min(FResultsScrollBar->Position(), count - FResultsPageSize);
  first = std::max(first, 0);
  const int shown = height / h;
  for (int i = first, y = 0; i < count && i - first < shown; ++i, y += h) {
    PanelTextOut(caption_x, y, FBeamCaptions[i]);
    PanelTextOut(value_x, y, FBeamValues[i]);
  }
}

void TSurfaceII::DisplayBloom() {
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!FShowBloom || !frame || !FCanvas) return;
  vcl::TCanvas& c = *FCanvas;
  c.Font.Size = kSmallFont;
  c.Font.Color = FTextColor;
  c.Brush.Style = vcl::bsClear;
  const int h = c.TextHeight("X");
  const ResultsStruct& r = frame->GetHeader()->Results;
  PanelTextOut(2, ClientHeight() / 2 + h, r.BloomingTop.Text);
  PanelTextOut(2, ClientHeight() / 2 + 2 * h, r.BloomingBottom.Text);
}

void TSurfaceII::DisplayCursorValue() {
  if (!FShowCursorValue || !GetDisplayFrame() || !Results || !FCanvas) return;
  // The world texts of the position and the pixel come with the results
  // component's unit texts; in 3-D there is no cursor to name.
  Hint.clear();
  FCanvas->Font.Size = kSmallFont;
  FCanvas->Font.Color = FTextColor;
}

void TSurfaceII::DisplayM2Results() {
  FM2Labels.Clear();
  FM2Values.Clear();
  FM2StatLabels.Clear();
  FM2StatValues.Clear();
}

vcl::TColor TSurfaceII::PassFailColor(int verdict) const {
  if (!FPassFailColors || verdict == 0) return FTextColor;
  return static_cast<vcl::TColor>(verdict > 0 ? RGB(0, 255, 0) : RGB(255, 0, 0));
}

void TSurfaceII::DisplayMonitorResults() {
  MonitorLabels.Clear();
  MonitorValues.Clear();
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!MonitorMode || !frame || !FCanvas) return;
  const VCLHeader& header = *frame->GetHeader();
  const ResultsStruct& r = header.Results;
  vcl::TCanvas& c = *FCanvas;
  c.Font.Size = FLargeText ? 24 : kSmallFont;
  c.Font.Color = FTextColor;
  c.Brush.Style = vcl::bsClear;
  const int h1 = c.TextHeight("XXXXXXXXXXX");
  const vcl::TSize value_box = c.TextExtent("XXXXXXXX");
  struct Line {
    const char* label;
    const doubleStruct& value;
    std::int32_t flag;
  };
  const Line lines[] = {
      {"Total", FBeam->FShowAperture ? r.ApertureTotal : r.FrameTotal, header.FlagFrameTotal},
      {"Width X", r.BeamWidthX, header.FlagBeamWidthX},
      {"Width Y", r.BeamWidthY, header.FlagBeamWidthY},
      {"Diverg X", r.DivergenceX, header.FlagDivergenceX},
      {"Diverg Y", r.DivergenceY, header.FlagDivergenceY},
      {"Eff Area", r.EffectiveIrradiationArea, header.FlagEffectiveArea},
  };
  int y = ClientHeight() - 6 * h1;
  for (const Line& line : lines) {
    MonitorLabels.Add(line.label);
    MonitorValues.Add(line.value.Text);
    c.Font.Color = PassFailColor(line.flag);
    if (FShowTexts) {
      PanelTextOut(2, y, line.label);
      PanelTextOut(value_box.cx, y, line.value.Text);
    }
    y += value_box.cy;
  }
}

void TSurfaceII::DisplayRight() {
  if (!ShowRight || !GetDisplayFrame() || !FCanvas) return;
  vcl::TCanvas& c = *FCanvas;
  c.Font.Size = kSmallFont;
  c.Font.Color = FTextColor;
  c.Brush.Style = vcl::bsClear;
  std::size_t longest = 0;
  for (int i = 0; i < RightLines.Count(); ++i) longest = std::max(longest, RightLines[i].size());
  const int x = ClientWidth() - c.TextWidth(std::string(longest, '0'));
  const int line_height = c.TextHeight("0");
  int y = RightBlockTop(RightPlacement, ClientHeight(), RightLines.Count(), line_height);
  for (int i = 0; i < RightLines.Count(); ++i, y += line_height) PanelTextOut(x, y, RightLines[i]);
}

void TSurfaceII::DisplayColorBar() {
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!FShowColorBar || !frame || !FCanvas) return;
  const VCLHeader& header = *frame->GetHeader();
  vcl::TCanvas& c = *FCanvas;
  c.Font.Size = kSmallFont;
  c.Brush.Style = vcl::bsClear;
  const int x =
      ClientWidth() - c.TextWidth(std::string(static_cast<std::size_t>(LegendLabelLetters(header.PixelBits)), 'X'));
  const int line_height = c.TextHeight("X");
  int y = 0;
  for (const LegendLine& line :
       ColorBarLegend({header.PixelBits, FBeam->FDisplayScale, FBeam->FScaleBase, header.AC})) {
    c.Font.Color = PaletteColour(line.entry);
    PanelTextOut(x, y, std::to_string(line.value));
    y += line_height;
  }
}

void TSurfaceII::SetCalibratedEnergy(double energy) {
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!frame) return;
  const VCLHeader& header = *frame->GetHeader();
  CalibratedTotal = header.Results.ApertureTotal.WorldValue;
  CalibratedEnergy = energy;
  const double pixel_area = header.PixelHScale * header.PixelVScale;
  // A dark frame or a header without pixel sizes gives no conversion.
  if (energy != 0 && CalibratedTotal != 0 && pixel_area != 0) {
    EnergyConv = energy / CalibratedTotal;
    DensityConv = EnergyConv / pixel_area * 1e8;
  } else {
    EnergyConv = 1.0;
    DensityConv = 1.0;
  }
}

void TSurfaceII::SetCalibratedEnergyUnits(TEnergyUnits units) {
  CalibratedEnergyUnits = units;
  if (units < 12) EnergyUnitText = EnergyUnitName(units);
}

}  // namespace components::display
