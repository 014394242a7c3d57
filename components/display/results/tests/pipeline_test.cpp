// The per-frame pipeline of the results component on known frames: the
// automatic aperture, moments, azimuth, knife-edge and variable-aperture
// widths, divergence and blooming, and the frames it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "components/display/results/results.h"
#include "components/display/results/tests/results_fixture.h"

namespace components::display {
namespace {

using testing_results::Gaussian;
using testing_results::MakeFrame;
using testing_results::MakeResults;

TEST(PipelineTest, WithoutAutomaticApertureTheRegionIsTheWholeFrame) {
  auto frame = MakeFrame(40, 30, Gaussian(12.2, 17.5, 4, 3));
  frame->GetHeader()->PixelHScale = 2.0;
  const auto r = MakeResults();
  r->AutoAperture = false;
  r->SetFrame(frame.get());
  EXPECT_GT(r->Results.FrameTotal.Value, 0);
  EXPECT_EQ(r->Results.FrameTotal.Value, r->Results.ApertureTotal.Value);
  EXPECT_EQ(frame->GetHeader()->PixelHScale, 2.0);
  EXPECT_EQ(r->Spans[29][0], 0);
  EXPECT_EQ(r->Spans[29][1], 39);
  EXPECT_EQ(r->Aperture.Major, 0);
}

TEST(PipelineTest, PeakTieReportsTheFirstPixel) {
  auto frame = MakeFrame(20, 10, [](int x, int y) { return (x == 15 && y == 3) || (x == 2 && y == 7) ? 500 : 10; });
  const auto r = MakeResults();
  r->AutoAperture = false;
  r->SetFrame(frame.get());
  EXPECT_EQ(r->Results.Peak.Value, 500);
  EXPECT_EQ(r->Results.PeakLocX.Value, 15);
  EXPECT_EQ(r->Results.PeakLocY.Value, 3);
  EXPECT_EQ(r->Results.Valley.Value, 10);
  EXPECT_EQ(r->Results.ValleyLocX.Value, 0);
  EXPECT_EQ(r->Results.ValleyLocY.Value, 0);
}

TEST(PipelineTest, CentroidWithoutCountsStaysAndOutsideTheFrameIsClamped) {
  const auto r = MakeResults();
  r->AutoAperture = false;
  auto dark = MakeFrame(20, 10, [](int, int) { return 0; });
  r->SetFrame(dark.get());
  EXPECT_EQ(r->Results.CentroidX.Value, 0);
  EXPECT_EQ(r->Results.CentroidY.Value, 0);
  // Negative pixels on the left pull the centroid past the right edge.
  auto odd = MakeFrame(20, 10, [](int x, int) { return x < 5 ? -100 : 34; });
  r->SetFrame(odd.get());
  EXPECT_EQ(r->Results.CentroidX.Value, 19);
}

TEST(PipelineTest, UniformSquareKnifeEdgeWidth) {
  const struct {
    double h_scale, width_x;
  } kCases[] = {
      {1.0, 124.88},  // 80 x 1.561
      {2.0, 249.76},  // wide pixels: the x width in units of the pixel height
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.h_scale);
    auto frame = MakeFrame(200, 200, [](int x, int y) { return x >= 50 && x < 150 && y >= 50 && y < 150 ? 1000 : 0; });
    frame->GetHeader()->PixelHScale = c.h_scale;
    const auto r = MakeResults();
    r->AutoAperture = false;
    r->BeamWidthMethod = 1;
    r->SetFrame(frame.get());
    EXPECT_NEAR(r->Results.BeamWidthX.Value, c.width_x, 1e-9);
    EXPECT_NEAR(r->Results.BeamWidthY.Value, 124.88, 1e-9);
    EXPECT_NEAR(r->Results.Diameter.Value, (c.width_x + 124.88) / 2, 1e-9);
  }
}

// Widths along the beam's axes from the region's second moments, outside
// the pipeline: 4 sigma each, and the diameter 2 sqrt(2 <r^3> / <r>), which
// is 2 sqrt(6) sigma for a round Gaussian.
TEST(PipelineTest, SecondMomentAlongTheBeamAxes) {
  auto frame = MakeFrame(160, 140, Gaussian(80.3, 69.6, 12, 6, 0.5));
  const auto r = MakeResults();
  r->AutoAperture = false;
  r->SetFrame(frame.get());
  r->Results.Rotation.Value = -0.5;  // the beam's long axis
  r->SecondMoment();
  EXPECT_NEAR(r->Results.BeamWidthX.Value, 48, 0.2);
  EXPECT_NEAR(r->Results.BeamWidthY.Value, 24, 0.2);
  auto round = MakeFrame(160, 140, Gaussian(80.3, 69.6, 10, 10));
  r->SetFrame(round.get());
  r->SecondMoment();
  EXPECT_NEAR(r->Results.Diameter.Value, 2 * std::sqrt(6.0) * 10, 0.2);
}

TEST(PipelineTest, ProfilesSumToTheApertureTotal) {
  auto frame = MakeFrame(90, 70, Gaussian(41.7, 33.2, 9, 5, 0.4));
  const auto r = MakeResults();
  r->SetFrame(frame.get());
  const double total = r->Results.ApertureTotal.Value;
  ASSERT_GT(total, 0);
  r->Results.Rotation.Value = 0;
  r->MajorMinorColumns();
  double sx = 0, sy = 0;
  for (int i = 0; i < kProfileBins; ++i) {
    sx += r->ProfileX[i];
    sy += r->ProfileY[i];
  }
  EXPECT_EQ(sx, total);
  EXPECT_EQ(sy, total);
  const int* p = frame->GetData();
  for (int x : {20, 41, 60}) {
    double column = 0;
    for (int y = 0; y < 70; ++y)
      if (x >= r->Spans[y][0] && x <= r->Spans[y][1]) column += p[y * 90 + x];
    EXPECT_EQ(r->ProfileX[x + kProfileOrigin], column) << x;
  }
  EXPECT_EQ(r->ProfileXCentre, 41);
  EXPECT_EQ(r->ProfileYCentre, 33);
  for (double rotation : {0.4, -1.0, 2.0}) {
    r->Results.Rotation.Value = rotation;
    r->MajorMinorColumns();
    sx = sy = 0;
    for (int i = 0; i < kProfileBins; ++i) {
      sx += r->ProfileX[i];
      sy += r->ProfileY[i];
    }
    EXPECT_EQ(sx, total) << rotation;
    EXPECT_EQ(sy, total) << rotation;
  }
}

// A round Gaussian of sigma 10 has a 1/e^2 diameter of 40 pixels by every
// definition.
TEST(PipelineTest, RoundGaussianWidths) {
  auto frame = MakeFrame(160, 140, Gaussian(80.3, 69.6, 10, 10));
  const struct {
    int azimuth_mode, method;
    double tolerance;
  } kCases[] = {
      {0, 0, 0.6},  // the automatic aperture's knife edge
      {1, 0, 0.6},  // second moments
      {0, 1, 0.6},  // knife edge
      {0, 2, 0.6},  // variable aperture, and the encircled-energy diameter
      {2, 0, 0.6},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.azimuth_mode * 10 + c.method);
    const auto r = MakeResults();
    r->AzimuthMode = c.azimuth_mode;
    r->BeamWidthMethod = c.method;
    r->SetFrame(frame.get());
    EXPECT_NEAR(r->Results.BeamWidthX.Value, 40, c.tolerance);
    EXPECT_NEAR(r->Results.BeamWidthY.Value, 40, c.tolerance);
    EXPECT_NEAR(r->Results.Diameter.Value, 40, c.tolerance);
    EXPECT_NEAR(r->Results.CentroidX.Value, 80.3, 0.01);
    EXPECT_NEAR(r->Results.CentroidY.Value, 69.6, 0.01);
    if (c.azimuth_mode == 1 || c.method != 0) {
      EXPECT_GT(r->Results.Ellipticity.Value, 0.99);
      EXPECT_TRUE(r->Results.Circular);
    }
    if (c.azimuth_mode == 2) {
      // Round: the automatic aperture is drawn unrotated.
      EXPECT_TRUE(r->Results.Circular);
      EXPECT_EQ(r->Aperture.Rotation, 0);
    }
    if (c.method == 2) {
      // The last circle of the encircled energy is left in the spans.
      EXPECT_EQ(r->Spans[69][0] + r->Spans[69][1], 2 * 80);
      EXPECT_EQ(r->Spans[0][0], 0);
      EXPECT_EQ(r->Spans[0][1], -1);
    }
  }
}

TEST(PipelineTest, AzimuthBeyondAQuarterTurnSwapsTheWidths) {
  // Three to one, its long axis 0.2 rad off the rows' direction.
  auto frame = MakeFrame(200, 200, Gaussian(99.4, 100.3, 5, 15, 0.2));
  const auto r = MakeResults();
  r->AzimuthMode = 1;
  r->SetFrame(frame.get());
  EXPECT_GT(std::abs(r->Results.Rotation.Value), std::numbers::pi / 4);
  EXPECT_NEAR(std::abs(r->Results.Rotation.Value), std::numbers::pi / 2 - 0.2, 0.01);
  EXPECT_NEAR(r->Results.BeamWidthX.Value, 60, 1.0);  // dy, the long axis
  EXPECT_NEAR(r->Results.BeamWidthY.Value, 20, 0.5);
  EXPECT_NEAR(r->Results.Ellipticity.Value, 1.0 / 3, 0.01);
  EXPECT_FALSE(r->Results.Circular);
  // The aperture took the azimuth of the pixels above 13.5 % of the peak.
  EXPECT_NEAR(r->Aperture.Rotation, r->Results.Rotation.Value, 0.01);
}

// With the azimuth on, the profiles run along the beam's own axes: the slit
// of the variable aperture grows about the centroid's place among the tilted
// lines, and a Gaussian's 95.4 % slit is its 1/e² width, as the knife edge
// measures it, at any rotation. The beam sits far from the frame's corner,
// where the lines through it are many bins from the centroid's column.
TEST(PipelineTest, VariableApertureAgreesWithTheKnifeEdgeAtAnyRotation) {
  const double kAngles[] = {
      0.0,
      0.05,  // a few bins of tilt over the beam's rows
      0.3,  -0.5,
      1.2,  // beyond a quarter turn: the profiles' families swap
      -2.0,
  };
  for (double angle : kAngles) {
    SCOPED_TRACE(angle);
    auto frame = MakeFrame(400, 300, Gaussian(251.3, 182.6, 14, 6, angle));  // 56 x 24 at 1/e²
    auto measure = [&](int method) {
      const auto r = MakeResults();
      r->AzimuthMode = 1;
      r->BeamWidthMethod = method;
      r->SetFrame(frame.get());
      return std::pair{r->Results.BeamWidthX.Value, r->Results.BeamWidthY.Value};
    };
    const auto [knife_x, knife_y] = measure(1);
    const auto [slit_x, slit_y] = measure(2);
    EXPECT_NEAR(knife_x, 56, 1.0);
    EXPECT_NEAR(knife_y, 24, 0.6);
    EXPECT_NEAR(slit_x, knife_x, 0.01 * knife_x);
    EXPECT_NEAR(slit_y, knife_y, 0.01 * knife_y);
  }
}

TEST(PipelineTest, DivergenceFromTheWidthsAndTheFocalLength) {
  auto frame = MakeFrame(100, 80, Gaussian(50.2, 40.7, 6, 6));
  frame->GetHeader()->PixelHScale = 6.7;
  frame->GetHeader()->PixelVScale = 6.7;
  frame->GetHeader()->CaptureResolution = 1;
  const auto r = MakeResults();
  r->SetFrame(frame.get());
  // width px x 6.7 um x 2 x 0.001 mm/um / (500 steps / 50 steps/mm)
  EXPECT_NEAR(r->Results.DivergenceX.Value, r->Results.BeamWidthX.Value * 6.7 * 2 * 0.001 / 10, 1e-12);
  EXPECT_GT(r->Results.DivergenceX.Value, 0);
  r->StepsMM = 0;
  r->Results.DivergenceX.Value = 7;
  r->Divergence();
  EXPECT_EQ(r->Results.DivergenceX.Value, 7);
}

TEST(PipelineTest, BloomWindowStaysInsideTheFrame) {
  // A bright column 2 puts the centroid there; markers at columns 9 and 10
  // of row 0 tell where the window ends.
  auto frame = MakeFrame(40, 30, [](int x, int y) {
    if (x == 2) return 1000000;
    if (y == 0 && x == 9) return 7;
    if (y == 0 && x == 10) return 5000;
    return 0;
  });
  const auto r = MakeResults();
  r->AutoAperture = false;
  r->SetFrame(frame.get());
  ASSERT_NEAR(r->Results.CentroidX.Value, 2, 0.01);
  EXPECT_DOUBLE_EQ(r->Results.BloomingTop.Value, (10 * 1000000 + 7) * 0.01);
  EXPECT_DOUBLE_EQ(r->Results.BloomingBottom.Value, 10 * 1000000 * 0.01);
  // Frames narrower and shorter than the window, and a centroid at the
  // right edge, read only their own pixels.
  const struct { int cols, rows, bright; } kSmall[] = {{6, 4, 5}, {30, 12, 29}, {1, 1, 0}};
  for (const auto& s : kSmall) {
    auto small = MakeFrame(s.cols, s.rows, [&](int x, int) { return x == s.bright ? 100 : 1; });
    r->SetFrame(small.get());
    EXPECT_GT(r->Results.BloomingTop.Value, 0) << s.cols;
  }
}

// Sizes the span table and the profiles do not hold are not measured.
TEST(PipelineTest, FramesBeyondTheTablesAreRefused) {
  const struct { int cols, rows; } kSizes[] = {{2049, 8}, {8, 2049}};
  for (const auto& s : kSizes) {
    auto frame = MakeFrame(s.cols, s.rows, [](int, int) { return 5; });
    const auto r = MakeResults();
    r->SetFrame(frame.get());
    EXPECT_EQ(r->Results.FrameTotal.Value, 0) << s.cols;
    EXPECT_EQ(r->Aperture.Major, 0);
  }
  // Nor is a header that claims more pixels than its frame's block holds.
  auto small = MakeFrame(16, 16, [](int, int) { return 5; });
  small->GetHeader()->Height = 2000;
  const auto r = MakeResults();
  r->SetFrame(small.get());
  EXPECT_EQ(r->Results.FrameTotal.Value, 0);
}

// Levels and targets the profiles never reach stop at the profiles' ends
// and give finite widths; the circle stops growing once it covers the frame.
TEST(PipelineTest, SearchesStopAtTheEnds) {
  auto frame = MakeFrame(60, 50, Gaussian(2.2, 47.5, 6, 4));  // in a corner
  const struct {
    double clip_low, clip_high;
    int method;
  } kCases[] = {
      {0.1, 1.5, 1},   // high level beyond the total
      {-0.2, 0.9, 1},  // low level reached at once
      {0.0, 1.0, 1},
      {0.1, 0.9, 2},  // the slit runs past the frame's corner
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.clip_high);
    const auto r = MakeResults();
    r->ClipLow = c.clip_low;
    r->ClipHigh = c.clip_high;
    r->BeamWidthMethod = c.method;
    r->SetFrame(frame.get());
    EXPECT_TRUE(std::isfinite(r->Results.BeamWidthX.Value));
    EXPECT_TRUE(std::isfinite(r->Results.BeamWidthY.Value));
    EXPECT_TRUE(std::isfinite(r->Results.Diameter.Value));
    // Not beyond the frame's lines (the knife edge's widths carry its multiplier).
    const double scale = c.method == 1 ? r->Multiplier : 1.0;
    EXPECT_LE(r->Results.BeamWidthX.Value, 60 * scale);
    EXPECT_LE(r->Results.BeamWidthY.Value, 50 * scale);
  }
  const auto r = MakeResults();
  r->SetFrame(frame.get());
  r->Results.ApertureTotal.Value *= 10;  // a target no circle holds
  r->VariableApertureDiameter();
  EXPECT_TRUE(std::isfinite(r->Results.Diameter.Value));
  EXPECT_GE(r->Results.Diameter.Value, 2 * (60 + 50));
}

// On a background, the first and last lines hold a little of the total
// each: a level reached before the first line (ClipLow at or below 0)
// starts the knife edge at the first line, not a long way before it, and
// every clip level keeps the widths on the frame.
TEST(PipelineTest, KnifeEdgeWidthsStayOnTheFrameAtEveryClipLevel) {
  constexpr int kCols = 320, kRows = 240;
  const auto beam = Gaussian(150.3, 118.6, 10, 8, 0.0, 4000 * 128.0);
  auto frame = MakeFrame(kCols, kRows, [&](int x, int y) { return 5 * 128 + beam(x, y); });
  const auto widths = [&](double clip_low, double clip_high) {
    const auto r = MakeResults();
    r->ClipLow = clip_low;
    r->ClipHigh = clip_high;
    r->BeamWidthMethod = 1;
    r->SetFrame(frame.get());
    return std::pair(r->Results.BeamWidthX.Value, r->Results.BeamWidthY.Value);
  };
  const auto from_the_first_line = widths(0.0, 0.9);
  const struct {
    double clip_low, clip_high;
  } kCases[] = {
      {0.1, 0.9}, {-0.2, 0.9}, {0.0, 0.9},   {-5.0, 0.5},
      {0.1, 1.0}, {0.1, 1.5},  {-0.2, -0.1},  // both levels before the first line
      {0.9, 0.1},                             // the high level below the low one
  };
  const double multiplier = MakeResults()->Multiplier;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.clip_low << " .. " << c.clip_high);
    const auto [wx, wy] = widths(c.clip_low, c.clip_high);
    // Within one bin of each other when the levels are the wrong way round.
    EXPECT_GE(wx, -multiplier);
    EXPECT_GE(wy, -multiplier);
    EXPECT_LE(wx, kCols * multiplier);
    EXPECT_LE(wy, kRows * multiplier);
    if (c.clip_low <= 0 && c.clip_high == 0.9) {
      EXPECT_EQ(wx, from_the_first_line.first);
      EXPECT_EQ(wy, from_the_first_line.second);
    }
  }
}

// A background, or noise about one, leaves one side of the centroid short
// of its share of the total: the slit stops at the frame's last line there,
// so the widths stay on the frame, however poorly they then measure the beam.
TEST(PipelineTest, VariableApertureWidthsStayOnTheFrame) {
  const auto beam = Gaussian(96.4, 131.7, 8, 12, 0.0, 4000 * 128.0);  // 32 x 48 at 1/e²
  // A fixed scatter of -20 .. +20 counts about the background.
  const auto noise = [](int x, int y) {
    const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    return static_cast<int>((h * 2654435761u) >> 16) % 41 - 20;
  };
  const struct {
    int background;  // counts
    bool noisy, automatic_aperture;
  } kCases[] = {
      {0, false, false}, {1, false, false}, {2, false, false}, {5, false, false}, {40, true, false}, {40, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.background << (c.noisy ? " noisy" : "")
                                    << (c.automatic_aperture ? " auto" : ""));
    auto frame = MakeFrame(
        320, 240, [&](int x, int y) { return beam(x, y) + 128.0 * (c.background + (c.noisy ? noise(x, y) : 0)); });
    const auto r = MakeResults();
    r->AutoAperture = c.automatic_aperture;
    r->BeamWidthMethod = 2;
    r->SetFrame(frame.get());
    const double wx = r->Results.BeamWidthX.Value, wy = r->Results.BeamWidthY.Value;
    EXPECT_GT(wx, 0);
    EXPECT_GT(wy, 0);
    EXPECT_LE(wx, 320);
    EXPECT_LE(wy, 240);
    if (c.background == 0) {
      EXPECT_NEAR(wx, 32, 0.6);
      EXPECT_NEAR(wy, 48, 0.6);
    }
    const double ellipticity = r->Results.Ellipticity.Value;
    EXPECT_GT(ellipticity, 0);
    EXPECT_LE(ellipticity, 1);
    if (r->Results.Circular) {
      EXPECT_LE(r->Results.Diameter.Value, 2 * (320 + 240));
    }
  }
}

// A bright 14-bit beam on a frame 2,048 wide: centroid and second-moment
// widths against a naive double computation.
TEST(PipelineTest, BrightWideFrameAgreesWithADoubleReference) {
  auto frame = MakeFrame(2048, 64, Gaussian(1500.6, 31.2, 40, 9, 0.0, 16383 * 128.0));
  const auto r = MakeResults();
  r->AutoAperture = false;
  r->AzimuthMode = 1;
  r->SetFrame(frame.get());
  const int* p = frame->GetData();
  double s = 0, sx = 0, sy = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 2048; ++x) {
      s += p[y * 2048 + x];
      sx += static_cast<double>(p[y * 2048 + x]) * x;
      sy += static_cast<double>(p[y * 2048 + x]) * y;
    }
  const double cx = sx / s, cy = sy / s;
  double xx = 0, yy = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 2048; ++x) {
      xx += p[y * 2048 + x] * (x - cx) * (x - cx);
      yy += p[y * 2048 + x] * (y - cy) * (y - cy);
    }
  EXPECT_NEAR(r->Results.CentroidX.Value, cx, 1e-9);
  EXPECT_NEAR(r->Results.CentroidY.Value, cy, 1e-9);
  EXPECT_NEAR(r->Results.BeamWidthX.Value, 4 * std::sqrt(xx / s), 1e-3);
  EXPECT_NEAR(r->Results.BeamWidthY.Value, 4 * std::sqrt(yy / s), 1e-3);
  EXPECT_NEAR(r->Results.CentroidX.Value, 1500.6, 0.01);
}

}  // namespace
}  // namespace components::display
