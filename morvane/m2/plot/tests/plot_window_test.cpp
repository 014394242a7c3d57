// The plot window on a real MDI frame, over real frames whose headers carry
// positions and widths, with the computations standing in.
#include "morvane/m2/plot/plot_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/icon.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/morvane/mdi_frame.h"

namespace {

// The computations, recording what the plot asks of them.
class RecordingComputations : public testing_kit::FakeComputations {
 public:
  void Compute(int frame, bool) override { computed.push_back(frame); }
  void ResetM2Results() override { ++resets; }
  std::vector<int> computed;
  int resets = 0;
};

class PlotTest : public morvane_test::ConfigTest {
 protected:
  PlotTest() : frame_(1000, 700) {
    config_ = MakeConfig();
    frames_ = std::make_unique<testing_kit::FakeFrameStore>(config_.get());
    config_->SetComputations(&compute_);
    config_->SetFrameBuffer(frames_.get());
    M2Struct m2 = config_->GetM2();
    m2.StepsMM = 50;
    m2.ZMin = 50 * 50;
    m2.ZCal = 450 * 50;
    config_->SetM2(m2);
    config_->Camera.PixelHScale = config_->Camera.PixelVScale = 10.0;  // um
    config_->Camera.Resolution = 0;
    config_->CameraSpecial.HorizontalSize = 752;
    config_->CameraSpecial.VerticalSize = 544;
    frames_->Load(morvane::kApertureWorkFrame, testing_kit::TestFrame(64, 48));
  }

  // Frame `number` at z mm with widths in pixels (10 um each).
  ZEVHeader& AddFrame(int number, double z, double wx, double wy) {
    TFrame<short>& frame = frames_->Load(number, testing_kit::TestFrame(64, 48));
    frame.header->Quant.ZLocation = z * 50;
    frame.header->Quant.BeamWidth = TDblPoint(wx, wy);
    config_->SetMaxNumberFrames(std::max(config_->GetMaxNumberFrames(), number));
    return *frame.header;
  }

  M2PlotWindow& Open() {
    auto* plot = new M2PlotWindow(*frame_.client(), config_.get(), frames_.get());
    plot->Attr = plot->GetMaxSizeAndPosition();
    plot->Create();
    return *plot;
  }

  int Count(const M2PlotWindow& plot, int entry) const {
    const auto& info = plot.GetBigInfo();
    const unsigned char colour = static_cast<unsigned char>((config_->GetPaletteBase() + entry) & 0xFF);
    const long size = static_cast<long>(info.Header.biWidth) * -info.Header.biHeight;
    return static_cast<int>(std::count(plot.GetSurfaceBits(), plot.GetSurfaceBits() + size, colour));
  }

  testing_kit::MdiFrame frame_;
  RecordingComputations compute_;
  std::unique_ptr<morvane_test::TestConfig> config_;
  std::unique_ptr<testing_kit::FakeFrameStore> frames_;
};

TEST_F(PlotTest, MaximisingTakesTheSquarePlaceAtTheRightEdge) {
  M2PlotWindow& plot = Open();
  plot.ShowWindow(SW_SHOWMAXIMIZED);
  const TRect client = frame_.client()->GetClientRect();
  RECT place{};
  ::GetWindowRect(plot.GetHandle(), &place);
  POINT corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
  for (POINT& corner : corners) ::ScreenToClient(frame_.client()->GetHandle(), &corner);
  place = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  EXPECT_EQ(place.bottom - place.top, client.Height());
  EXPECT_EQ(place.right - place.left, client.Height());
  EXPECT_EQ(place.left, (client.Width() - client.Height()) / 4 * 4);
  EXPECT_EQ(place.top, 1);
  EXPECT_NE(plot.GetSurfaceBits(), nullptr);
}

TEST_F(PlotTest, TheWindowTakesItsIcon) {
  ui::RegisterIcon(morvane::kPlotIcon, [](HDC) {});  // the program registers its drawing
  const M2PlotWindow& plot = Open();
  for (const WPARAM which : {ICON_BIG, ICON_SMALL})
    EXPECT_EQ(ui::IconResource(reinterpret_cast<HICON>(SendMessage(plot.GetHandle(), WM_GETICON, which, 0))), 22106);
}

TEST_F(PlotTest, ACoarsePixelUnitGivesAFiniteWidthScale) {
  config_->Camera.PixelVScale = 0.001;  // millimetres: the imager is under 1 unit high
  M2PlotWindow& plot = Open();
  EXPECT_EQ(plot.GetBounds().Height(), 0);
  EXPECT_TRUE(std::isfinite(plot.GetYScale()));
  EXPECT_TRUE(std::isfinite(plot.GetXScale()));
  // The run's range: the table's travel in multiples of 50 mm.
  const M2Struct m2 = config_->GetM2();
  EXPECT_EQ(plot.GetBounds().left, (m2.ZMin / 50 / 50 - 1) * 50);
  EXPECT_EQ(plot.GetBounds().right, (m2.ZCal / 50 / 50 + 1) * 50);
  // Widths of a fraction of a unit still plot within a range one unit high.
  AddFrame(1, 10, 30, 20);
  AddFrame(2, 20, 25, 15);
  config_->Camera.PixelHScale = 0.001;
  plot.PlotCurve(true);
  EXPECT_GE(plot.GetBounds().Height(), 1);
  EXPECT_TRUE(std::isfinite(plot.GetYScale()));
}

TEST_F(PlotTest, FramesRangeAndSymbolsWithAnExcludedFrame) {
  status_bar_.current_frame = 0;
  AddFrame(1, 10, 100, 50);
  AddFrame(2, 20, 80, 40).Exclude = true;
  AddFrame(3, 30, 100, 50);
  M2PlotWindow& plot = Open();
  plot.PlotCurve(true);
  EXPECT_EQ(plot.GetBounds().left, 0);
  EXPECT_EQ(plot.GetBounds().right, 40);
  // No fit: the range holds the measured widths (400..1000 um) with margins.
  EXPECT_LT(plot.GetBounds().top, 400);
  EXPECT_GT(plot.GetBounds().bottom, 1000);
  // Two X of 40 pixels and two Y of 28, and two squares of 16.
  EXPECT_EQ(Count(plot, morvane::kPlotXPoints), 40 + 16 + 40);
  EXPECT_EQ(Count(plot, morvane::kPlotYPoints), 28 + 16 + 28);
  // The current frame is inverted: the 60 clear pixels of its box.
  status_bar_.current_frame = 1;
  plot.HandleMessage(morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, 0);
  EXPECT_EQ(Count(plot, morvane::kPlotXPoints), 60 + 16 + 40);
}

TEST_F(PlotTest, AFitDrawsItsCurvesAndSetsTheWidthRange) {
  for (int i = 1; i <= 7; ++i) AddFrame(i, 50.0 * i, 100, 100);
  compute_.m2_results.Laser.M2 = TDblPoint(1.3, 1.1);
  compute_.m2_results.Artificial.WaistWidth = TDblPoint(400, 320);
  compute_.m2_results.Artificial.Divergence = TDblPoint(5, 4);
  compute_.m2_results.Artificial.WaistLocation = TDblPoint(200, 210);
  M2PlotWindow& plot = Open();
  plot.PlotCurve(true);
  // From the fit: 320 um up to the x width at 350 mm (850 um); the measured
  // 1000 um widen it again.
  EXPECT_LT(std::hypot(400.0, 5.0 * 150), 1000);
  const double upper = 1000;
  const double r = (upper - 320) * 10 / 9;
  EXPECT_EQ(plot.GetBounds().top, static_cast<int>(320 - 0.05 * r));
  EXPECT_EQ(plot.GetBounds().bottom, static_cast<int>(upper + 0.05 * r));
  // A curve pixel in every column between the first and last frame, per axis.
  const int columns = static_cast<int>((350 - plot.GetBounds().left) * plot.GetXScale()) -
                      static_cast<int>((50 - plot.GetBounds().left) * plot.GetXScale()) + 1;
  EXPECT_GE(Count(plot, morvane::kPlotXCurve), columns - 2);
  EXPECT_GE(Count(plot, morvane::kPlotYCurve), columns - 2);
  EXPECT_EQ(plot.ZoneCheck(50), 1);
}

TEST_F(PlotTest, ClickingNearAPointChoosesItsFrameOutsideARun) {
  AddFrame(1, 10, 100, 50);
  AddFrame(2, 20, 80, 40);
  AddFrame(3, 30, 100, 50);
  M2PlotWindow& plot = Open();
  plot.PlotCurve(true);
  const auto& b = plot.GetBounds();
  const int height = -plot.GetBigInfo().Header.biHeight;
  const int x = static_cast<int>((20 - b.left) * plot.GetXScale()) + 3;
  const int y = height - 1 - (static_cast<int>((800 - b.top) * plot.GetYScale()) + 5) + 2;
  plot.HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  EXPECT_EQ(plot.GetProximity(), 2);
  EXPECT_EQ(winlayer::CursorResource(GetCursor()), morvane::kPlotPointerCursor);
  plot.HandleMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
  EXPECT_EQ(status_bar_.current_frame, 2);
  // Far from every point, and during a run, nothing is chosen.
  plot.HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x + 40, y));
  EXPECT_EQ(plot.GetProximity(), 0);
  EXPECT_EQ(winlayer::CursorResource(GetCursor()), 32512);  // the arrow
  // During a run the cursor stays as it is.
  config_->SetRunning(true);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  plot.HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  EXPECT_EQ(plot.GetProximity(), 0);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
}

TEST_F(PlotTest, SettingsChangesRetitleRefitOrRemeasure) {
  for (int i = 1; i <= 3; ++i) AddFrame(i, 10.0 * i, 100, 50);
  M2PlotWindow& plot = Open();
  compute_.m2_process_calls.clear();  // the refit of the first sizing
  const auto change_m2 = [&](auto edit) {
    M2Struct m2 = config_->GetM2();
    edit(m2);
    config_->SetM2(m2);
    plot.HandleMessage(morvane::kM2Changed, morvane::kM2Changed, 0);
  };
  // A comment: the caption and frame 1's header, no refit.
  change_m2([](M2Struct& m2) {
    std::snprintf(m2.LaserModel, sizeof m2.LaserModel, "HeNe");
    std::snprintf(m2.SerialNumber, sizeof m2.SerialNumber, "S42");
    std::snprintf(m2.Comment, sizeof m2.Comment, "bench run");
  });
  EXPECT_EQ(plot.GetWindowText(), "HeNe S42 bench run");
  EXPECT_STREQ(frames_->GetInfo(1)->M2.Comment, "bench run");
  EXPECT_TRUE(compute_.m2_process_calls.empty());
  // The wavelength: one refit, nothing measured.
  change_m2([](M2Struct& m2) { m2.WaveLength = 1064; });
  ASSERT_EQ(compute_.m2_process_calls.size(), 1u);
  EXPECT_EQ(compute_.m2_process_calls[0].frames, 3);
  EXPECT_FALSE(compute_.m2_process_calls[0].remove_outlier);
  EXPECT_EQ(+frames_->GetInfo(1)->M2.WaveLength, 1064.0);
  EXPECT_TRUE(compute_.computed.empty());
  // Outlier removal switched on: exclusions cleared, a fit with removal.
  frames_->GetInfo(2)->Exclude = true;
  change_m2([](M2Struct& m2) { m2.OutlierRemove = 1; });
  EXPECT_FALSE(frames_->GetInfo(2)->Exclude);
  ASSERT_EQ(compute_.m2_process_calls.size(), 2u);
  EXPECT_TRUE(compute_.m2_process_calls[1].remove_outlier);
  // Switched off again: nothing refitted.
  change_m2([](M2Struct& m2) { m2.OutlierRemove = 0; });
  EXPECT_EQ(compute_.m2_process_calls.size(), 2u);

  // The clip levels with the same method: every frame measured again.
  compute_.m2_process_calls.clear();
  compute_.done_results.Quant.BeamWidth = TDblPoint(77, 66);
  ComputationsStruct comp = config_->GetComputations();
  comp.ClipLow += 5;
  config_->SetComputations(comp);
  plot.HandleMessage(morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
  EXPECT_EQ(compute_.resets, 1);
  EXPECT_EQ(compute_.computed, (std::vector<int>{-4, -4, -4}));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const ZEVHeader* header = frames_->GetInfo(i);
    EXPECT_EQ(+header->Quant.BeamWidth.x, 77.0);
    EXPECT_NE(header->Flags & morvane::kApertureFitted, 0);
    EXPECT_EQ(+header->Quant.ZLocation, 500.0 * i);  // the position stays
  }
  EXPECT_EQ(+frames_->GetInfo(1)->M2.ClipLow, +comp.ClipLow);
  ASSERT_FALSE(compute_.m2_process_calls.empty());
  EXPECT_EQ(compute_.m2_process_calls.back().frames, 3);
  // The same settings again: nothing to do.
  plot.HandleMessage(morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
  EXPECT_EQ(compute_.resets, 1);
}

TEST_F(PlotTest, TheAutomaticApertureEndsOnABlankFrameAndShrinksToABeam) {
  AddFrame(1, 10, 0, 0);
  AddFrame(2, 20, 0, 0);
  M2PlotWindow& plot = Open();
  // A blank frame on a camera narrower than 900 pixels: no width, full window.
  compute_.done_results.Quant.BeamWidth = TDblPoint(0, 0);
  plot.DrawAperture(1);
  ApertureStruct aperture = config_->GetAperture();
  EXPECT_EQ(+aperture.DrawShape, 4);
  EXPECT_EQ(+aperture.Major, 752.0);
  EXPECT_EQ(+aperture.Minor, 544.0);
  // Widths below a pixel still end.
  compute_.done_results.Quant.BeamWidth = TDblPoint(0.1, 0.05);
  plot.DrawAperture(1);
  EXPECT_GE(+config_->GetAperture().Major, 1.0);
  // A 10-pixel beam: 376, 188, 94, 47, 24 pixels, centred on its centroid.
  compute_.done_results.Quant.BeamWidth = TDblPoint(10, 8);
  compute_.done_results.Quant.Centroid = TDblPoint(300, 200);
  plot.DrawAperture(2);
  aperture = config_->GetAperture();
  EXPECT_EQ(+aperture.DrawShape, 2);
  EXPECT_EQ(+aperture.Major, 24.0);
  EXPECT_EQ(+aperture.Minor, 24.0);
  EXPECT_EQ(+aperture.CenterXLoc, 300.0);
  EXPECT_EQ(+aperture.CenterYLoc, 200.0);
  EXPECT_EQ(status_bar_.current_frame, 2);
}

}  // namespace
