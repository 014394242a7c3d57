// The surface panel: construction and bitmap, the beam-results and monitor
// panels, the right-hand lines, the colour bar, palette files and the view
// switch, the display switches and the mouse.
#include "components/display/surface/surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/vcl/forms.h"
#include "platform/win/message.h"
#include "testing/scripted_message_boxes.h"

namespace components::display {
namespace {

// Tests the surface panel by recording the texts it draws, with position and colour, and by
// reading its public lists and fields. The fixture puts a recording panel on a form, gives its
// view a small frame with telltale result texts and counts paints. A test typically sets switches,
// clears the record, triggers a paint and compares what was recorded. The record grows over all
// paints, so clearing it just before the paint of interest matters. The last test builds a plain
// panel in design mode without the fixture.
struct DrawnText {
  int x, y;
  std::string text;
  vcl::TColor colour;
};

// Overrides the one method through which the panel's texts are drawn, and still calls the base, so
// the real canvas work runs as well.
class RecordingSurface : public TSurfaceII {
 public:
  using TSurfaceII::TSurfaceII;
  std::vector<DrawnText> texts;

 protected:
  void PanelTextOut(int x, int y, const std::string& text) override {
    // The colour is taken from the canvas at the moment of drawing, which is how the tests see
    // pass/fail and palette colours.
    texts.push_back({x, y, text, FCanvas->Font.Color});
    TSurfaceII::PanelTextOut(x, y, text);
  }
};

// A complete 8-bit frame of 48 rows and 64 columns. The result texts are words instead of numbers,
// so a failed comparison shows which field was picked.
std::unique_ptr<TVCLFrame<int>> SmallFrame() {
  auto frame = std::make_unique<TVCLFrame<int>>(48, 64);
  VCLHeader& h = *frame->GetHeader();
  h.Flags = kFlagComplete;
  h.PixelBits = 8;
  h.PixelHScale = h.PixelVScale = 10;
  // A diagonal ramp from 0 to (63 + 47) * 128 = 14080.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) frame->GetRow(y)[x] = (x + y) * 128;
  ResultsStruct& r = h.Results;
  r.FrameTotal.Text = "frame total";
  r.ApertureTotal.Text = "aperture total";
  // Together with the pixel scales of 10 this is what EnergySetters calculates with.
  r.ApertureTotal.WorldValue = 1280;
  r.Peak.Text = "peak";
  r.Valley.Text = "valley";
  r.PeakLocX.Text = "px";
  r.PeakLocY.Text = "py";
  r.CentroidX.Text = "cx";
  r.CentroidY.Text = "cy";
  r.BeamWidthX.Text = "wx";
  r.BeamWidthY.Text = "wy";
  r.DivergenceX.Text = "dx";
  r.DivergenceY.Text = "dy";
  r.EffectiveIrradiationArea.Text = "area";
  return frame;
}

// The form comes first among the members because the panel is created with it as owner and the
// fixture doesn't delete the panel. The frame stays the test's own; what the view shows is a copy,
// so a changed header must be handed over again with SetFrame.
class SurfaceTest : public ::testing::Test {
 protected:
  SurfaceTest() {
    // Must be set before the panel is built, whose palette folder is derived from it.
    setenv("WIN_LAYER_PROGRAM_DIR", DISPLAY_PROGRAM_DIR, 1);
    form.SetClientWidth(800);
    form.SetClientHeight(600);
    panel = new RecordingSurface(&form);
    panel->SetParent(&form);
    // The panel is smaller than the form; expected positions are based on 640 by 480.
    panel->SetBounds(0, 0, 640, 480);
    // Lets tests check how often a switch or a mouse message repaints.
    panel->OnPaint = [this](vcl::TObject*) { ++paints; };
    form.FinishLoading();
    frame = SmallFrame();
    panel->FBeam->SetFrame(frame.get());
    panel->FBeam->Resize();
  }
  ~SurfaceTest() override { unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  // The texts alone, in drawing order, for tests that don't look at place or colour.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const DrawnText& d : panel->texts) t.push_back(d.text);
    return t;
  }

  vcl::TForm form{nullptr};
  RecordingSurface* panel = nullptr;  // the form's
  std::unique_ptr<TVCLFrame<int>> frame;
  int paints = 0;
};

TEST_F(SurfaceTest, ConstructionAndBitmap) {
  EXPECT_EQ(panel->FShowWhichBeamResults, BeamResultLines({1, 2, 3, 5, 6}));
  EXPECT_TRUE(panel->FDarkBackground);
  EXPECT_TRUE(panel->FBeamMouse);
  EXPECT_EQ(panel->FBeam, panel->FBeam2D);
  EXPECT_EQ(panel->FBeam3D->FSurface, panel);
  EXPECT_FALSE(panel->FBeam2D->FActive);
  EXPECT_EQ(panel->FPaletteDir, std::string(DISPLAY_PROGRAM_DIR) + "/Palette/");
  EXPECT_EQ(panel->FPALFile, panel->FPaletteDir + "~Default.pal");
  ASSERT_TRUE(panel->FBitmap);
  EXPECT_EQ(panel->FBitmap->Width(), 640);
  EXPECT_EQ(panel->FBitmap->Height(), 480);
  EXPECT_EQ(panel->FBitmap->PixelFormat(), vcl::pf8bit);
  EXPECT_EQ(panel->FBeam->FBitmap, panel->FBitmap.get());
  EXPECT_EQ(panel->FPlot->FCanvas, panel->FCanvas);
  EXPECT_EQ(panel->FTextColor, panel->FPaletteMap->TextColor2D());
  EXPECT_EQ(panel->FBackColor, panel->FPaletteMap->Background2D());
  ASSERT_TRUE(panel->FResultsScrollBar);
  EXPECT_FALSE(panel->FResultsScrollBar->Visible());
  EXPECT_EQ(panel->FResultsScrollBar->Width(), 8);
  EXPECT_EQ(panel->FResultsScrollBar->Height(), 480);

  // A new size has to reach both the bitmap and the scroll bar, which follow the panel's width and
  // height.
  panel->SetBounds(0, 0, 320, 200);
  EXPECT_EQ(panel->FBitmap->Width(), 320);
  EXPECT_EQ(panel->FResultsScrollBar->Height(), 200);
}

TEST_F(SurfaceTest, BeamResultLinesFollowTheSet) {
  panel->SetShow(5, true);
  panel->texts.clear();
  panel->SetShowWhichBeamResults(BeamResultLines({4}));
  EXPECT_EQ(panel->FBeamValues.Count(), 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Peak X", "px", "Peak Y", "py"}));

  panel->texts.clear();
  panel->SetShowWhichBeamResults({});
  EXPECT_EQ(panel->FBeamCaptions.Count(), 0);
  EXPECT_TRUE(panel->texts.empty());

  // The total: the aperture's while the automatic aperture is in use (in
  // counts: no energy calibration).
  TResults results(nullptr);
  panel->SetResults(&results);
  panel->SetShowWhichBeamResults(BeamResultLines({1}));
  EXPECT_EQ(panel->FBeamValues[0], "aperture total counts");
  // A plain field that repaints nothing by itself, so the lists are refreshed by the PaintSurface
  // that follows.
  results.AutoAperture = false;
  panel->PaintSurface();
  EXPECT_EQ(panel->FBeamValues[0], "frame total counts");
}

// With its results component the panel gives the totals and pixel values
// their unit, counts while there is no energy calibration, and says how the
// widths were measured.
TEST_F(SurfaceTest, BeamResultsNameTheirUnitsAndTheWidthDefinition) {
  // Refers to the test's own frame, not the view's copy, hence the SetFrame after the texts are
  // changed.
  ResultsStruct& r = frame->GetHeader()->Results;
  r.FrameTotal.Text = "1,234";
  r.Peak.Text = "201.00";
  r.Valley.Text = "---";                // not computed: no unit
  panel->FBeam->SetFrame(frame.get());  // the view shows a copy
  TResults results(nullptr);
  results.AutoAperture = false;
  panel->SetResults(&results);
  panel->SetShow(5, true);
  panel->SetShowWhichBeamResults(BeamResultLines({1, 2, 3, 6}));
  EXPECT_EQ(panel->FBeamCaptions[0], "Total");
  EXPECT_EQ(panel->FBeamValues[0], "1,234 counts");
  EXPECT_EQ(panel->FBeamValues[1], "201.00 counts");
  EXPECT_EQ(panel->FBeamValues[2], "---");
  ASSERT_EQ(panel->FBeamCaptions.Count(), 6);
  EXPECT_EQ(panel->FBeamCaptions[5], "Widths by");
  const struct {
    bool auto_aperture;
    int azimuth, method;
    bool circular;
    const char* definition;
  } kCases[] = {
      {true, 0, 0, false, "knife edge 10-90 %"},  // the automatic aperture's
      {false, 0, 0, false, "none"},
      {true, 1, 0, false, "second moments"},
      {true, 2, 0, true, "knife edge 10-90 %"},  // a round beam keeps its axes
      {true, 2, 0, false, "second moments"},
      {false, 1, 1, false, "knife edge 10-90 %"},
      {true, 1, 2, false, "variable aperture 95.4 %"},
  };
  // The circular flag lives in the frame's header, so a case has to hand the frame over again
  // before painting; the other settings are read from the results component.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.definition);
    results.AutoAperture = c.auto_aperture;
    results.AzimuthMode = static_cast<std::uint8_t>(c.azimuth);
    results.BeamWidthMethod = static_cast<std::uint8_t>(c.method);
    r.Circular = c.circular;
    panel->FBeam->SetFrame(frame.get());
    panel->PaintSurface();
    EXPECT_EQ(panel->FBeamValues[5], c.definition);
  }
  // Calibrated, the texts carry the energy units themselves.
  results.AutoAperture = false;
  results.EnergyUnitsText = " mJ";
  results.DensityUnitsText = " mJ/cm\xB2";
  // With unit texts present the panel appends nothing, so the frame's own strings appear
  // unchanged.
  panel->PaintSurface();
  EXPECT_EQ(panel->FBeamValues[0], "1,234");
  EXPECT_EQ(panel->FBeamValues[1], "201.00");
}

TEST_F(SurfaceTest, ALowPanelScrollsItsBeamResults) {
  panel->SetShow(5, true);
  // All lines except 11. Without a results component that makes 37 entries, separators included,
  // but the test reads the count from the list.
  panel->SetShowWhichBeamResults(BeamResultLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}));
  const int lines = panel->FBeamCaptions.Count();
  panel->SetBounds(0, 0, 640, 100);
  EXPECT_TRUE(panel->FResultsScrollBar->Visible());
  EXPECT_EQ(panel->FResultsScrollBar->Max(), lines - 1);
  const int page = panel->FResultsPageSize;
  ASSERT_GT(page, 0);
  // The painter limits the first line to count - page, so the lowest page is still full.
  panel->FResultsScrollBar->SetPosition(lines);  // beyond: the last page shows
  panel->texts.clear();
  panel->PaintSurface();
  // A caption and a value for every line on the page.
  ASSERT_EQ(static_cast<int>(panel->texts.size()), 2 * page);
  EXPECT_EQ(panel->texts.back().text, panel->FBeamValues[lines - 1]);
  // Captions start after the bar's 8 pixels and the margin of 2.
  EXPECT_EQ(panel->texts.front().x, 8 + 2);

  // Tall enough for all lines plus one, which is what hiding the bar takes; the position must go
  // back to 0 with it.
  panel->SetBounds(0, 0, 640, 2000);
  EXPECT_FALSE(panel->FResultsScrollBar->Visible());
  EXPECT_EQ(panel->FResultsScrollBar->Position(), 0);
}

TEST_F(SurfaceTest, ColorBarOfAnEightBitFrame) {
  panel->SetShow(12, true);
  // Two saturation labels, then 16 bands from 240 down to 0 in steps of 16: 18 texts in all.
  std::vector<std::string> expected{"255", "252"};
  for (int v = 240; v >= 0; v -= 16) expected.push_back(std::to_string(v));
  EXPECT_EQ(Texts(), expected);
  // Four letters for 8 bits, one more than the three digits of the labels need.
  const int x = 640 - panel->FCanvas->TextWidth("XXXX");
  EXPECT_EQ(panel->texts[0].x, x);
  EXPECT_EQ(panel->texts[0].colour, panel->FPaletteMap->Saturation());
  // Legend entries lie 11 above the palette colour's index, so the first band's 131 is colour 120.
  // Bands step down by 8, which puts the sixteenth at 131 - 15 * 8 = 11, colour 0.
  EXPECT_EQ(panel->texts[2].colour, panel->FPaletteMap->GetPaletteColor(131 - 11));
  EXPECT_EQ(panel->texts.back().colour, panel->FPaletteMap->GetPaletteColor(0));

  // Display scale 5 once hung the panel.
  panel->FBeam->SetDisplayScale(5);
  panel->texts.clear();
  panel->PaintSurface();
  // One saturation label of 7 and a line for each level from 7 down to 0.
  EXPECT_EQ(panel->texts.size(), 9u);
}

TEST_F(SurfaceTest, TheCursorValueIn3DLeavesTheHintEmpty) {
  TResults results(nullptr);
  panel->SetResults(&results);
  panel->SetShow3D(true);
  // After the switch FBeam is the 3-D view, so the frame is given to that one. Without a display
  // frame the cursor method would return before it reaches the hint.
  panel->FBeam->SetFrame(frame.get());
  // A leftover text to be wiped; an empty hint at the start would prove nothing.
  panel->Hint = "(1,2) = 3";
  panel->SetShow(15, true);
  EXPECT_EQ(panel->Hint, "");
}

TEST_F(SurfaceTest, PaletteFiles) {
  testing_kit::ScriptedMessageBoxes boxes;
  panel->SetSelectColor(3);
  EXPECT_EQ(panel->FPALFile, panel->FPaletteDir + "Yellow 3D Solid.pal");
  // The same distance of 11 between entry and colour index as in the colour bar.
  EXPECT_EQ(panel->FPaletteMap->GetPaletteColor(127), panel->FPaletteMap->MakeColor(138));

  const HPALETTE before = panel->FPalette;
  // The answer is queued before the call, since the message box comes up inside SetPALFile.
  boxes.Answer(IDOK);
  panel->SetPALFile("Nowhere.pal");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Cannot find palette file '" + panel->FPaletteDir + "Nowhere.pal'");
  // A file that can't be found must leave both the file name and the palette handle as they were.
  EXPECT_EQ(panel->FPALFile, panel->FPaletteDir + "Yellow 3D Solid.pal");
  EXPECT_EQ(panel->FPalette, before);

  // A name with a folder part is used as it stands.
  const std::string full = panel->FPaletteDir + "Color 2D.pal";
  panel->SetPALFile(full);
  EXPECT_EQ(panel->FPALFile, full);

  panel->SetShowColor(false);
  EXPECT_EQ(panel->FPALFile, panel->FPaletteDir + "Grayscale 2D.pal");
  // With switch 10 off the 3-D view takes the wire palette instead of the solid one; the earlier
  // choice of grayscale carries over to it.
  panel->SetShow(10, false);
  panel->SetShow3D(true);
  EXPECT_EQ(panel->FPALFile, panel->FPaletteDir + "Grayscale 3D Wire.pal");
  EXPECT_EQ(panel->FBackColor, panel->FPaletteMap->Background3D());
}

TEST_F(SurfaceTest, DisplaySwitches) {
  for (int index : {1, 2, 3, 8, 9, 10}) {
    SCOPED_TRACE(index);
    panel->SetShow(index, true);
    EXPECT_TRUE(panel->GetShow(index));
    panel->SetShow(index, false);
    EXPECT_FALSE(panel->GetShow(index));
  }
  // Switch 4 sets FShowTexts, yet GetShow doesn't report it, so the field is checked directly.
  panel->SetShow(4, true);
  EXPECT_FALSE(panel->GetShow(4));
  EXPECT_TRUE(panel->FShowTexts);

  const int before = paints;
  // Switch 6 keeps no state: setting it causes one paint and it still reads as off.
  panel->SetShow(6, true);
  EXPECT_EQ(paints, before + 1);
  EXPECT_FALSE(panel->GetShow(6));
}

TEST_F(SurfaceTest, Show3DTwiceDoesNothingTheSecondTime) {
  panel->SetShow(2, true);
  panel->SetShow3D(true);
  EXPECT_EQ(panel->FBeam, panel->FBeam3D);
  EXPECT_TRUE(panel->FBeam3D->FActive);
  // Counted after the first switch, so that one's paints don't enter the comparison.
  const int before = paints;
  panel->SetShow3D(true);
  EXPECT_EQ(paints, before);
  panel->SetShow3D(false);
  EXPECT_EQ(panel->FBeam, panel->FBeam2D);
  EXPECT_TRUE(panel->FBeam2D->FActive);
}

TEST_F(SurfaceTest, MonitorLinesTakeTheirPassFailColours) {
  // The flags are written into the header of the frame the view holds, since the panel reads that
  // one and not the fixture's.
  VCLHeader& h = *panel->FBeam->GetFFrame()->GetHeader();
  // Values such as 5 and -3 show that the sign counts and not the size.
  h.FlagFrameTotal = 1;
  h.FlagBeamWidthX = -1;
  h.FlagBeamWidthY = 0;
  h.FlagDivergenceX = 5;
  h.FlagDivergenceY = -3;
  h.FlagEffectiveArea = 0;
  panel->MonitorMode = true;
  panel->SetShow(13, true);
  // Cleared between the two switches, so the record holds just the paint that turning on switch 4
  // causes.
  panel->texts.clear();
  panel->SetShow(4, true);
  ASSERT_EQ(panel->texts.size(), 12u);
  const vcl::TColor green = RGB(0, 255, 0), red = RGB(255, 0, 0), text = panel->FTextColor;
  const vcl::TColor expected[] = {green, red, text, green, red, text};
  const char* labels[] = {"Total", "Width X", "Width Y", "Diverg X", "Diverg Y", "Eff Area"};
  // Labels have even indexes and their values the odd ones after them; both must have the line's
  // colour.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(panel->texts[2 * i].text, labels[i]);
    EXPECT_EQ(panel->texts[2 * i].colour, expected[i]);
    EXPECT_EQ(panel->texts[2 * i + 1].colour, expected[i]);
  }
  EXPECT_EQ(panel->texts[1].text, "frame total");  // aperture outline hidden
  EXPECT_EQ(panel->texts[0].y, 480 - 6 * panel->FCanvas->TextHeight("XXXXXXXXXXX"));

  // Without pass/fail colours every line keeps the text colour; without
  // switch 4 the lists fill but nothing is drawn.
  panel->SetShow(13, false);
  // Even a passing verdict falls back to the text colour.
  EXPECT_EQ(panel->PassFailColor(1), text);
  panel->texts.clear();
  panel->SetShow(4, false);
  EXPECT_TRUE(panel->texts.empty());
  EXPECT_EQ(panel->MonitorLabels.Count(), 6);
}

TEST_F(SurfaceTest, RightHandLines) {
  panel->ShowRight = true;
  panel->RightLines.Add("one");
  panel->RightLines.Add("three");
  panel->RightLines.Add("2");
  for (std::uint8_t placement : {0, 1, 2}) {
    SCOPED_TRACE(placement);
    panel->RightPlacement = placement;
    panel->texts.clear();
    panel->PaintSurface();
    ASSERT_EQ(panel->texts.size(), 3u);
    // The line height is taken from the drawn texts, so the test doesn't depend on the installed
    // font.
    const int line = panel->texts[1].y - panel->texts[0].y;
    // The bottom edge of the block. It is 1 + 3 lines at the top placement, the middle 240 for
    // placement 1 and the bottom 480 for placement 2.
    const int end = panel->texts.back().y + line;
    const int expected_end[] = {1 + 3 * line, 240, 480};
    EXPECT_EQ(end, expected_end[placement]);
    // "three" is the longest line, so the width is that of five zeros, for the shorter lines too.
    EXPECT_EQ(panel->texts[0].x, 640 - panel->FCanvas->TextWidth("00000"));
  }
}

TEST_F(SurfaceTest, ARightDoubleClickActsLikeALeftOne) {
  int double_clicks = 0;
  panel->OnDblClick = [&](vcl::TObject*) { ++double_clicks; };
  panel->SetShow(2, true);
  const int max_zoom = panel->FBeam->FMaxZoom;
  ASSERT_GT(max_zoom, 0);

  // The position is packed into the message's last parameter, x in the low word and y in the high
  // one.
  vcl::TMessage left{WM_LBUTTONDBLCLK, 0, MAKELPARAM(300, 200), 0};
  int before = paints;
  panel->Dispatch(left);
  EXPECT_EQ(double_clicks, 1);
  EXPECT_EQ(panel->FBeam->FZoom, 1);
  EXPECT_GE(paints, before + 1);

  // The button of the last press picks the zoom's direction.
  panel->FBeam->FButton = vcl::mbRight;
  // The message alone doesn't say which way to zoom: FButton, set just before, takes the zoom from
  // 1 back to 0.
  vcl::TMessage right{kWMRButtonDblClk, 0, MAKELPARAM(300, 200), 0};
  before = paints;
  panel->Dispatch(right);
  EXPECT_EQ(double_clicks, 2);
  EXPECT_EQ(panel->FBeam->FZoom, 0);
  EXPECT_EQ(paints, before + 1);

  // With the view's mouse handling off the event still reaches OnDblClick, but the zoom stays.
  panel->FBeamMouse = false;
  panel->Dispatch(right);
  EXPECT_EQ(double_clicks, 3);
  EXPECT_EQ(panel->FBeam->FZoom, 0);
}

// The panel has one cursor, the control's, which sets the pointer over it:
// while it is the cross, a move is the view's alone and the plot is not asked.
TEST_F(SurfaceTest, TheControlsCrossCursorKeepsTheMoveFromThePlot) {
  // The plot has to be shown for it to take part in mouse moves at all.
  panel->FPlot->FShow = true;
  vcl::TControl& control = *panel;
  const struct {
    vcl::TCursor cursor;
    bool plot_asked;
  } kCases[] = {{vcl::crDefault, true}, {vcl::crCross, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cursor);
    control.Cursor = c.cursor;
    // Set anew for each case: 0 afterwards means the plot handled the move, 5 that it was left
    // out.
    panel->FPlot->FSelected = 5;  // a move away from the plot's points clears it
    vcl::TMessage move{WM_MOUSEMOVE, 0, MAKELPARAM(300, 200), 0};
    panel->Dispatch(move);
    EXPECT_EQ(panel->FPlot->FSelected == 0, c.plot_asked);
  }
}

TEST_F(SurfaceTest, APlotClickShowsThatFrame) {
  auto second = SmallFrame();
  second->GetHeader()->Results.Peak.Text = "second peak";
  second->GetHeader()->Results.ZLocation.WorldValue = 100;
  // The frames start at index 1, with a null at either end, so selecting 2 means the second frame.
  TVCLFrame<int>* run[] = {nullptr, frame.get(), second.get(), nullptr};
  panel->FPlot->SetFrameArray(run);
  panel->FPlot->FSelected = 2;
  // The click must travel from the plot's selection to CurrentFrame and on to the frame displayed.
  panel->FPlot->Click();
  EXPECT_EQ(panel->CurrentFrame, 2);
  ASSERT_TRUE(panel->GetDisplayFrame());
  EXPECT_EQ(panel->GetDisplayFrame()->GetHeader()->Results.Peak.Text, "second peak");

  // Without the complete flag a frame counts as not there, and nothing may be displayed in its
  // place.
  second->GetHeader()->Flags = 0;
  panel->SetCurrentFrame(2);
  EXPECT_EQ(panel->GetDisplayFrame(), nullptr);
}

TEST_F(SurfaceTest, EnergySetters) {
  panel->SetCalibratedEnergy(10);
  EXPECT_DOUBLE_EQ(panel->CalibratedTotal, 1280);
  // 10 / 1280 is 0.0078125 per count, and the pixel area of 10 * 10 = 100 divides it for the
  // density.
  EXPECT_DOUBLE_EQ(panel->EnergyConv, 10.0 / 1280);
  EXPECT_DOUBLE_EQ(panel->DensityConv, 10.0 / 1280 / 100 * 1e8);
  // Zero energy must give a factor of 1, not 0.
  panel->SetCalibratedEnergy(0);
  EXPECT_DOUBLE_EQ(panel->EnergyConv, 1.0);

  panel->SetCalibratedEnergyUnits(0);
  EXPECT_EQ(panel->EnergyUnitText, " kW");
  panel->SetCalibratedEnergyUnits(6);
  EXPECT_EQ(panel->EnergyUnitText, " kJ");
  // One past the last name: the unit is stored, and the text keeps the " kJ" of the call before.
  panel->SetCalibratedEnergyUnits(12);
  EXPECT_EQ(panel->EnergyUnitText, " kJ");
  EXPECT_EQ(panel->CalibratedEnergyUnits, 12);
}

TEST_F(SurfaceTest, TheM2TableShowsKRowsOfZeroAsZero) {
  TVCLFrame<int>* run[] = {nullptr, frame.get(), nullptr};
  panel->FPlot->SetFrameArray(run);
  // The zero for X checks that K doesn't become a division by zero; 2 for Y becomes 0.50.
  panel->FPlot->FM2Results.Laser.M2 = {0, 2};
  panel->FPlot->FM2Results.Laser.Divergence = {0.0012, 0.0015};
  panel->FPlot->FM2Results.Laser.WaistWidth = {0.5, 0.6};
  panel->FPlot->FM2Results.Artificial.ComputeFocalWidth = true;
  panel->FRunStatistics.NumberRuns = 3;
  panel->FRunStatistics.Laser.M2.x.Mean = 1.25;
  panel->FRunStatistics.Laser.M2.y.Mean = 0;  // a K Y statistic of 0
  panel->FShowRunStatistics = true;
  // Switching 14 off selects K in place of M² and repaints, which fills the lists.
  panel->SetShow(14, false);
  EXPECT_EQ(panel->FM2Labels[0], "K X");
  EXPECT_EQ(panel->FM2Values[0], "0.00");
  EXPECT_EQ(panel->FM2Values[1], "0.50");
  EXPECT_EQ(panel->FM2StatLabels[0], "K X Mean");
  // The mean is inverted like the value: 1 / 1.25 = 0.80.
  EXPECT_EQ(panel->FM2StatValues[0], "0.80");
  // Four statistics per row, so the second row begins at 4 and Divergence X, the fourth, at 12.
  EXPECT_EQ(panel->FM2StatLabels[4], "K Y Mean");
  EXPECT_EQ(panel->FM2StatValues[4], "0.00");
  // The computed focal width adds the asterisk here but not to the statistics' label checked
  // below.
  EXPECT_EQ(panel->FM2Labels[3], "Divergence X*");
  EXPECT_EQ(panel->FM2Values[3], "1.20mrad");
  EXPECT_EQ(panel->FM2StatLabels[12], "Divergence X Mean");
  EXPECT_EQ(panel->FM2Values[5], "0.50mm");
  EXPECT_TRUE(panel->texts.empty());  // switch 4 off: filled, not drawn

  panel->SetShow(4, true);
  EXPECT_FALSE(panel->texts.empty());
  panel->SetShow(14, true);
  EXPECT_EQ(panel->FM2Labels[0], "M\xB2 X");
  EXPECT_EQ(panel->FM2Values[1], "2.00");
  EXPECT_EQ(panel->FM2StatLabels[0], "M\xB2 X Mean");
  EXPECT_EQ(panel->FM2StatValues[0], "1.25");

  // Hiding empties the lists too, unlike switch 4, which stops just the drawing.
  panel->FHideM2Results = true;
  panel->PaintSurface();
  EXPECT_EQ(panel->FM2Labels.Count(), 0);
}

TEST_F(SurfaceTest, TheCursorValueNamesPositionAndPixel) {
  TResults results(nullptr);
  panel->SetResults(&results);
  // Column 5 and row 7 lie inside the 64 by 48 frame; outside it the hint wouldn't be written.
  panel->FBeam->SetFrameCursor({5, 7});
  panel->SetShow(15, true);
  // Checks the frame of the text alone, because the numbers are formatted by the results
  // component.
  EXPECT_EQ(panel->Hint.front(), '(');
  EXPECT_NE(panel->Hint.find(") = "), std::string::npos);
}

TEST(SurfaceDesignTest, WhileDesigningTheSwitchesAreInert) {
  vcl::TComponent form(nullptr);
  form.SetDesigning(true);
  // The designing state is set on the owner first, since the panel takes it up during construction
  // and then creates no views.
  auto* panel = new TSurfaceII(&form);
  EXPECT_TRUE(panel->Designing());
  EXPECT_EQ(panel->FBeam, nullptr);
  // FBeam is null here, so the switch must return before it touches a view.
  panel->SetShow(1, true);
  EXPECT_FALSE(panel->GetShow(1));
  panel->SetDarkBackground(false);
  EXPECT_FALSE(panel->FDarkBackground);
}

}  // namespace
}  // namespace components::display
