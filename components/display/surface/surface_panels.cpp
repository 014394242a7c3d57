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
#include "platform/vcl/sys_utils.h"

namespace components::display {
namespace {

// Paints the panel's text blocks onto the canvas of the surface and keeps string lists of what
// they show. The display methods take the current frame from GetDisplayFrame and give up early
// without it or a canvas; the M² table asks the plot for its frame array instead. Painters share
// one canvas font, so a block sets size and colour before it measures or draws. Beam results,
// monitor and M² lists are cleared first and filled even when drawing is switched off, so readers
// of the lists don't depend on the text switches. Drawing ends in PanelTextOut, which a derived
// class can override.
constexpr int kSmallFont = 10;

// The caption is still a number here; DisplayBeamResults turns it into text with
// BeamResultCaption. The value is a copy, so a line doesn't depend on the frame it came from.
struct ResultLine {
  int caption;
  std::string value;
};

// A number of counts: its unit when the results component has none for it
// (no energy calibration), after a text that is a number.
std::string Counts(const std::string& text, bool uncalibrated) {
  // "1,234" becomes "1,234 counts", while an empty text and kNoResultText pass unchanged, so that
  // a missing result never gets a unit.
  return uncalibrated && !text.empty() && text != kNoResultText ? text + " counts" : text;
}

// The caption numbers and texts of the chosen lines of the beam results,
// with separators between the groups; `aperture`: the total of the aperture,
// not the frame's. With a results component the totals and pixel values
// uncalibrated read in counts, and the widths say how they were measured.
std::vector<ResultLine> BeamResultList(const ResultsStruct& r, const ShowWhichBeamResultsSet& show, bool aperture,
                                       const TResults* results) {
  std::vector<ResultLine> lines;
  // Line n is bit n of the set, without a shift.
  const auto on = [&](int line) { return show.test(static_cast<std::size_t>(line)); };
  const auto add = [&](int caption, const std::string& value) { lines.push_back({caption, value}); };
  const auto separator = [&] { add(kCaptionSeparator, ""); };
  // Energy and density are judged separately, because one may have a unit text while the other has
  // none. Without a results component both are false and the texts stay as the frame holds them.
  const bool energy_counts = results && results->EnergyUnitsText.empty();
  const bool density_counts = results && results->DensityUnitsText.empty();
  if (on(1)) add(20000, Counts(aperture ? r.ApertureTotal.Text : r.FrameTotal.Text, energy_counts));
  if (on(2)) add(20001, Counts(r.Peak.Text, density_counts));
  if (on(3)) add(20002, Counts(r.Valley.Text, density_counts));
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
    if (results) add(20010, results->WidthDefinition(r.Circular));
  }
  if (on(7)) add(20009, r.Diameter.Text);
  if (on(8)) {
    separator();
    add(20020, r.ZLocation.Text);
  }
  // A negative world value marks the filter text with an asterisk.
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
    // The order is tied to the caption numbers: entry i is shown under 20040 + i, from
    // EffectivePower at 20040 to EdgeSteepness at 20048. Inserting or moving an entry shifts the
    // captions of those behind it, and the loop's 9 must follow the array's length.
    const doubleStruct* figures[] = {&r.EffectivePower,           &r.FractionalPower,       &r.CrossSectionalArea,
                                     &r.EffectiveIrradiationArea, &r.EffectiveAveragePower, &r.FlatnessFactor,
                                     &r.BeamUniformity,           &r.PlateauUniformity,     &r.EdgeSteepness};
    for (int i = 0; i < 9; ++i) add(20040 + i, figures[i]->Text);
    add(20002, r.Min.Text);
    add(20050, r.Max.Text);
  }
  return lines;
}

}  // namespace

// Placement 1 makes the block end at the middle of the panel, 2 at its bottom, and other values
// start it one pixel from the top. With a height of 480 and three lines of 16, the tops are 240 -
// 48 = 192 and 480 - 48 = 432. A block too tall for its space gets a negative top, which cuts off
// its first lines.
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

// Indexes 0 to 5 are powers and 6 to 11 energies, so 6 gives " kJ". The names carry a leading
// space to be appended straight to a number, and the micro sign is the single byte B5. An index
// outside the table gives an empty text.
std::string EnergyUnitName(int units) {
  static constexpr std::array<const char*, 12> kNames{" kW", " W", " mW", " \xB5W", " nW", " pW",
                                                      " kJ", " J", " mJ", " \xB5J", " nJ", " pJ"};
  return units >= 0 && units < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(units)] : "";
}

// FCanvas is used unchecked, so callers test it first. The text takes the font and brush the
// canvas has at that moment.
void TSurfaceII::PanelTextOut(int x, int y, const std::string& text) { FCanvas->TextOut(x, y, text); }

void TSurfaceII::DisplayBeamResults() {
  // Cleared ahead of the early return, so that a panel that loses its frame doesn't keep the old
  // frame's lines.
  FBeamCaptions.Clear();
  FBeamValues.Clear();
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!frame || !FCanvas) return;
  // Asked only for the total's line.
  const bool aperture = FShowWhichBeamResults.test(1) && (Results ? Results->AutoAperture : FBeam->FShowAperture);
  // Both lists get one entry per line, which keeps their indexes in step; PaintBeamResults counts
  // the captions and reads the values by the same index. The total follows AutoAperture when there
  // is a results component and the aperture outline's switch otherwise.
  for (const ResultLine& line : BeamResultList(frame->GetHeader()->Results, FShowWhichBeamResults, aperture, Results)) {
    FBeamCaptions.Add(BeamResultCaption(line.caption));
    FBeamValues.Add(line.value);
  }
  if (FShowBeamResults) PaintBeamResults();
}

// The shown lines from the first the scroll bar asks for, the scroll bar
// shown when they do not fit the panel's height.
void TSurfaceII::PaintBeamResults() {
  vcl::TCanvas& c = *FCanvas;
  // The size has to be set before TextExtent, since the row height and the value column are
  // measured with the current font.
  c.Font.Size = FLargeText ? 36 : kSmallFont;
  c.Font.Color = FTextColor;
  c.Brush.Style = vcl::bsClear;
  const vcl::TSize box = c.TextExtent("XXXXXXXXXXXXXXX");
  // The height is at least 1 because it divides the panel height below.
  const int h = std::max<int>(box.cy, 1), value_x = box.cx;
  const int count = FBeamCaptions.Count();
  const int height = ClientHeight();
  if (FResultsScrollBar) {
    // Showing and hiding have different limits, so the bar doesn't flicker near the edge. With 10
    // lines of 16 pixels it appears below 160 and goes away from 176; at 165 it stays as it was.
    // Hiding also returns the position to 0, so the list starts at its top when the bar comes
    // back.
    if (FResultsScrollBar->Visible() && height >= (count + 1) * h) {
      FResultsScrollBar->SetVisible(false);
      FResultsScrollBar->SetPosition(0);
    } else if (height < count * h) {
      // Whole lines per page: a height of 100 with lines of 16 gives 6.
      FResultsPageSize = height / h;
      FResultsScrollBar->LargeChange = FResultsPageSize;
      FResultsScrollBar->SetParams(FResultsScrollBar->Position(), 0, count - 1);
      FResultsScrollBar->SetVisible(true);
      FResultsScrollBar->SetLeft(Left());
    }
  }
  const bool scrolling = FResultsScrollBar && FResultsScrollBar->Visible();
  // The captions move right to clear the bar, while value_x stays where it was measured.
  const int caption_x = (scrolling ? FResultsScrollBar->Width() : 0) + 2;
  int first = 0;
  if (scrolling && FResultsPageSize < count) first = std::min(FResultsScrollBar->Position(), count - FResultsPageSize);
  first = std::max(first, 0);
  // A line that would be cut at the bottom isn't drawn; a panel lower than one line shows none.
  const int shown = height / h;
  for (int i = first, y = 0; i < count && i - first < shown; ++i, y += h) {
    PanelTextOut(caption_x, y, FBeamCaptions[i]);
    PanelTextOut(value_x, y, FBeamValues[i]);
  }
}

// The two texts sit just below the middle of the panel: with a height of 480 and lines of 16, at
// 256 and 272.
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

// Draws no text itself: the result goes to Hint. In 3-D the hint is emptied, whereas the other
// early returns leave the last hint standing, including a cursor outside the frame.
void TSurfaceII::DisplayCursorValue() {
  TVCLFrame<int>* frame = GetDisplayFrame();
  if (!FShowCursorValue || !frame || !Results || !FCanvas) return;
  FCanvas->Font.Size = kSmallFont;
  FCanvas->Font.Color = FTextColor;
  if (FShow3D) {
    Hint.clear();
    return;
  }
  const vcl::TPoint p = GetFrameCursor();
  const VCLHeader& h = *frame->GetHeader();
  if (p.x < 0 || p.y < 0 || p.x >= h.Width || p.y >= h.Height) return;
  doubleStruct x, y, value;
  x.Value = p.x;
  y.Value = p.y;
  // GetPixel takes the row first, hence y before x; the range check above has to come before this
  // read. The WorldString calls then turn the raw values into the texts put together in Hint.
  value.Value = frame->GetPixel(p.y, p.x);
  Results->WorldStringLocationX(x, true);
  Results->WorldStringLocationY(y, true);
  Results->WorldStringDensity(value, true);
  Hint = "(" + x.Text + "," + y.Text + ") = " + value.Text;
}

namespace {

std::string M2Number(double v) { return vcl::FormatFloat("#,##0.00", v); }
// K is the inverse of M².
double Inverse(double v) { return v == 0 ? 0.0 : 1 / v; }
// The byte B2 is the superscript two of a single-byte Latin character set, not UTF-8.
constexpr const char* kM2 = "M\xB2";

}  // namespace

// Only the drawing depends on FShowTexts; the callers fill their lists themselves.
void TSurfaceII::M2TextOut(int x, int y, const std::string& text) {
  if (FShowTexts) PanelTextOut(x, y, text);
}

// Takes the tenth and ninth rows from the bottom, directly above the run count on the eighth. At a
// height of 480 with rows of 16 these are 320 and 336, and the run count is at 352.
void TSurfaceII::DisplayM2RealTime(int value_x, int h) {
  const M2ResultsStruct& m = FPlot->FM2Results;
  int y = ClientHeight() - 10 * h;
  for (const auto& [axis, value] : {std::pair{"X", m.M2RealTime.x}, std::pair{"Y", m.M2RealTime.y}}) {
    M2TextOut(2, y, std::string("Real Time ") + (FShowM2 ? kM2 : "K") + " " + axis);
    M2TextOut(value_x, y, M2Number(FShowM2 ? value : Inverse(value)));
    y += h;
  }
}

// The fit's rows from `y` down, with the runs' statistics beside them.
void TSurfaceII::DisplayM2Rows(int y, int value_x, int unit, int h) {
  const M2ResultsStruct& m = FPlot->FM2Results;
  const M2StatisticsStruct& s = FRunStatistics;
  // One row of the table. The label may carry the asterisk of a computed focal width, while the
  // name goes without it into the statistics' labels. The statistic refers into FRunStatistics, so
  // rows mustn't outlive the call.
  struct Row {
    std::string label;
    std::string name;  // of the statistics
    double value;
    const StatStruct& statistic;
    double scale;
    const char* unit;
    bool inverse;
  };
  const std::string ratio = FShowM2 ? kM2 : "K";
  const std::string focal = m.Artificial.ComputeFocalWidth ? "*" : "";
  // Seven rows fill exactly the space DisplayM2Results leaves under the run count; another row
  // would run off the bottom unless the 8 and 10 rows counted up from there grow too.
  const Row rows[] = {
      {ratio + " X", ratio + " X", m.Laser.M2.x, s.Laser.M2.x, 1, "", !FShowM2},
      {ratio + " Y", ratio + " Y", m.Laser.M2.y, s.Laser.M2.y, 1, "", !FShowM2},
      {"Astigmatism", "Astigmatism", m.Laser.Astigmatism, s.Laser.Astigmatism, 1, "", false},
      {"Divergence X" + focal, "Divergence X", m.Laser.Divergence.x, s.Laser.Divergence.x, 1000, "mrad", false},
      {"Divergence Y" + focal, "Divergence Y", m.Laser.Divergence.y, s.Laser.Divergence.y, 1000, "mrad", false},
      {"Width X", "Width X", m.Laser.WaistWidth.x, s.Laser.WaistWidth.x, 1, "mm", false},
      {"Width Y", "Width Y", m.Laser.WaistWidth.y, s.Laser.WaistWidth.y, 1, "mm", false},
  };
  for (const Row& r : rows) {
    // Inverted rows ignore the scale: an M² of 2 reads "0.50" as K. Otherwise the scale applies,
    // so a divergence of 0.0012 reads "1.20mrad".
    const auto shown = [&](double v) { return M2Number(r.inverse ? Inverse(v) : v * r.scale) + r.unit; };
    FM2Labels.Add(r.label);
    FM2Values.Add(shown(r.value));
    M2TextOut(2, y, r.label);
    M2TextOut(value_x, y, FM2Values[FM2Values.Count() - 1]);
    if (FShowRunStatistics) {
      const std::pair<const char*, double> figures[] = {{" Mean", r.statistic.Mean},
                                                        {" Deviation", r.statistic.Dev},
                                                        {" Minimum", r.statistic.Min},
                                                        {" Maximum", r.statistic.Max}};
      // The four figures stand at 2, 3, 4 and 5 units, the same columns as the headings in
      // DisplayM2Results. Their lists hold four entries per row, so row n starts at index 4 * n.
      int x = 2 * unit;
      for (const auto& [suffix, v] : figures) {
        FM2StatLabels.Add(r.name + suffix);
        FM2StatValues.Add(shown(v));
        M2TextOut(x, y, FM2StatValues[FM2StatValues.Count() - 1]);
        x += unit;
      }
    }
    y += h;
  }
}

void TSurfaceII::DisplayM2Results() {
  FM2Labels.Clear();
  FM2Values.Clear();
  FM2StatLabels.Clear();
  FM2StatValues.Clear();
  if (FHideM2Results || !FPlot->FFrameArray || !FCanvas) return;
  vcl::TCanvas& c = *FCanvas;
  c.Font.Size = FLargeText ? 36 : kSmallFont;
  c.Font.Color = FTextColor;
  c.Brush.Style = vcl::bsClear;
  const vcl::TSize row = c.TextExtent("XXXXXXXXXXXX");
  const vcl::TSize column = c.TextExtent("XXXXXXXXXXXXX");
  // A statistics column is one letter wider than the label column, and half a line is what lifts
  // the headings above the run count.
  const int h = row.cy, value_x = row.cx, unit = column.cx, half = column.cy / 2;

  if (FShowRealTime) DisplayM2RealTime(value_x, h);

  int y = ClientHeight() - 8 * h;
  if (FShowRunStatistics) {
    M2TextOut(2, y, "Number of Runs");
    M2TextOut(value_x, y, vcl::FormatFloat("#,##0", FRunStatistics.NumberRuns));
    int x = 2 * unit;
    for (const char* head : {"Mean", "Deviation", "Minimum", "Maximum"}) {
      M2TextOut(x, y - half, head);
      x += unit;
    }
  }
  DisplayM2Rows(y + h, value_x, unit, h);
}

// The sign alone decides: above 0 is green, below 0 is red, and 0 means no verdict and keeps the
// text colour.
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
  // The values are references into the frame's header, the chosen total included, and are read
  // before the method returns. The six entries match the 6 * h1 below.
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
    // Set per line and before drawing, since PanelTextOut uses the canvas's colour. The last
    // line's colour stays on the canvas afterwards.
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
  // The width is estimated from the longest line's letter count, measured in zeros, and all lines
  // share that left edge.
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
    // Colours come from the palette, not FTextColor, so that a number shows the colour its level
    // has in the picture.
    c.Font.Color = PaletteColour(line.entry);
    PanelTextOut(x, y, std::to_string(line.value));
    y += line_height;
  }
}

// An energy of 5 for an aperture total of 2000 gives EnergyConv 0.0025. Without a frame no field
// changes. The total is the aperture's, whatever total the panel shows.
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
    // Both factors fall back together to 1, while CalibratedTotal and CalibratedEnergy keep what
    // was just stored.
    EnergyConv = 1.0;
    DensityConv = 1.0;
  }
}

void TSurfaceII::SetCalibratedEnergyUnits(TEnergyUnits units) {
  CalibratedEnergyUnits = units;
  // A unit of 12 or more is stored, but the text of the last known unit remains.
  if (units < 12) EnergyUnitText = EnergyUnitName(units);
}

}  // namespace components::display
