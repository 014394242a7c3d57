// The caustic fit of a run and the two-dimensional Gaussian fit of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "components/display/results/gauss_fit.h"
#include "components/display/results/results.h"
#include "components/display/results/tests/results_fixture.h"
#include "testing/message_pump.h"

namespace components::display {
namespace {

using testing_results::MakeFrame;
using testing_results::MakeResults;

// The packed results read by value.
double V(double x) { return x; }
bool V(bool b) { return b; }

double Caustic(double w0, double theta, double z0, double z) {
  return std::sqrt(w0 * w0 + theta * theta * (z - z0) * (z - z0));
}

// A run of frames whose widths lie on a caustic (millimetres), frames[0] the
// reference, null-terminated.
struct CausticRun {
  std::vector<std::unique_ptr<TVCLFrame<int>>> frames;
  std::vector<TVCLFrame<int>*> pointers;
  CausticRun(int n, double w0x, double w0y, double theta, double z0) {
    for (int i = 0; i <= n; ++i) {
      frames.push_back(MakeFrame(4, 4, [](int, int) { return 0; }));
      ResultsStruct& r = frames.back()->GetHeader()->Results;
      const double z = 100.0 + 25.0 * i;
      r.ZLocation.WorldValue = z;
      r.BeamWidthX.WorldValue = Caustic(w0x, theta, z0, z);
      r.BeamWidthY.WorldValue = Caustic(w0y, theta, z0 + 0.4, z);
    }
    for (auto& f : frames) pointers.push_back(f.get());
    pointers.push_back(nullptr);
  }
  VCLHeader& operator[](int i) { return *frames[i]->GetHeader(); }
};

TEST(CausticTest, QuickFitRecoversAnExactCaustic) {
  double w[13], z[13], a[4] = {};
  for (int i = 1; i <= 12; ++i) {
    z[i] = 50.0 * i;
    w[i] = Caustic(1.0, 0.001, 250.0, z[i]);
  }
  TResults::quick_fit(w, z, 12, a);
  EXPECT_NEAR(a[1], 1.0, 1e-6);
  EXPECT_NEAR(a[2], 0.001, 1e-9);
  EXPECT_NEAR(a[3], 250.0, 250e-6);
  // The refinement keeps an exact start.
  double b[4] = {0, a[1], a[2], a[3]};
  TResults::m2fit(b, w, z, 12);
  EXPECT_NEAR(b[1], 1.0, 1e-6);
  EXPECT_NEAR(b[3], 250.0, 250e-6);
}

// w^2 = (z - 5)^2 - 4 has no real waist: the start's waist is the root of
// the radicand's magnitude, 2, not a fixed 1.
TEST(CausticTest, QuickFitWithoutARealWaist) {
  double w[7], z[7], a[4] = {};
  const double kZ[] = {-3, -1, 8, 9, 10, 12};
  for (int i = 1; i <= 6; ++i) {
    z[i] = kZ[i - 1];
    w[i] = std::sqrt((z[i] - 5.0) * (z[i] - 5.0) - 4.0);
  }
  TResults::quick_fit(w, z, 6, a);
  EXPECT_NEAR(a[1], 2.0, 1e-9);
  EXPECT_NEAR(a[2], 1.0, 1e-9);
  EXPECT_NEAR(a[3], 5.0, 1e-9);
}

TEST(CausticTest, RunGivesTheLaserFigures) {
  CausticRun run(12, 1.0, 1.2, 0.001, 250.0);
  const auto r = MakeResults();
  r->StepsMM = 1;
  r->FocalLength = 500;
  ASSERT_TRUE(r->SetFrameArray(run.pointers.data()));
  EXPECT_EQ(r->NumberOfFrames, 12);
  EXPECT_NEAR(V(r->M2Results.Laser.M2.x), std::numbers::pi * 0.001 / (4 * 0.000632), 1e-4);
  EXPECT_NEAR(V(r->M2Results.Laser.M2.x), 1.2427, 1e-4);
  EXPECT_NEAR(V(r->M2Results.Artificial.WaistLocation.y), 250.4, 1e-4);
  EXPECT_TRUE(V(r->M2Results.Artificial.ComputeFocalWidth));
  EXPECT_GT(V(r->M2Results.Laser.Astigmatism), 0);
  EXPECT_GT(V(r->M2Results.Laser.Asymmetry), 1);
  // A frame of a console run with its IBP state on is no focus frame; the
  // frame taken at the focus gives the focal width.
  run[2].Flags |= kFlagIBP;
  ASSERT_TRUE(r->SetFrameArray(run.pointers.data()));
  EXPECT_TRUE(V(r->M2Results.Artificial.ComputeFocalWidth));
  run[3].Flags |= kFlagFocal;
  ASSERT_TRUE(r->SetFrameArray(run.pointers.data()));
  EXPECT_FALSE(V(r->M2Results.Artificial.ComputeFocalWidth));
  EXPECT_EQ(V(r->M2Results.Artificial.FocalBeamWidth.x), run[3].Results.BeamWidthX.WorldValue);
  // Real-time figures of a later frame.
  r->M2RealTime(run.pointers[5]);
  const double d = run[5].Results.BeamWidthX.WorldValue / 500.0;
  EXPECT_DOUBLE_EQ(V(r->M2Results.DivergenceRealTime.x), d);
  r->ClearM2Results();
  r->M2Results.M2RealTime = {3, 3};
  r->M2RealTime(run.pointers[5]);  // no fit: all zero
  EXPECT_EQ(V(r->M2Results.M2RealTime.x), 0);
}

TEST(CausticTest, TooFewFramesAndTheRegistry) {
  testing_kit::VirtualTime time;
  const auto r = MakeResults();
  r->RegUtil->WriteDouble("ZOffset", 2.5);
  CausticRun three(3, 1, 1, 0.001, 250), four(4, 1, 1, 0.001, 250);
  r->ZOffset = 7;
  EXPECT_FALSE(r->SetFrameArray(three.pointers.data()));
  EXPECT_EQ(r->ZOffset, 7);  // not read
  EXPECT_FALSE(r->SetFrameArray(four.pointers.data()));
  EXPECT_EQ(r->ZOffset, 2.5);
  // With an offset the frame at the focus is not used.
  CausticRun run(8, 1, 1, 0.001, 250);
  run[2].Flags |= kFlagFocal;
  ASSERT_TRUE(r->SetFrameArray(run.pointers.data()));
  EXPECT_TRUE(V(r->M2Results.Artificial.ComputeFocalWidth));
}

TEST(CausticTest, OutliersExcludedAtMostFive) {
  CausticRun run(20, 1.0, 1.0, 0.002, 250.0);
  run[7].Results.BeamWidthX.WorldValue *= 1.8;
  const auto r = MakeResults();
  r->OutlierRemove = true;
  r->OutlierLevel = 5;
  ASSERT_TRUE(r->SetFrameArray(run.pointers.data()));
  EXPECT_TRUE(run[7].Exclude);
  EXPECT_NEAR(V(r->M2Results.Artificial.WaistWidth.x), 1.0, 1e-3);

  // Level 0 keeps the threshold 1.0: every trial frame comes back.
  CausticRun kept(20, 1.0, 1.0, 0.002, 250.0);
  kept[7].Results.BeamWidthX.WorldValue *= 1.8;
  const auto k = MakeResults();
  k->OutlierRemove = true;
  ASSERT_TRUE(k->SetFrameArray(kept.pointers.data()));
  for (int i = 1; i <= 20; ++i) EXPECT_FALSE(kept[i].Exclude);

  CausticRun noisy(30, 1.0, 1.0, 0.002, 250.0);
  for (int i = 1; i <= 30; i += 3) noisy[i].Results.BeamWidthX.WorldValue *= 1.5 + 0.1 * i;
  ASSERT_TRUE(r->SetFrameArray(noisy.pointers.data()));
  int excluded = 0;
  for (int i = 1; i <= 30; ++i) excluded += noisy[i].Exclude ? 1 : 0;
  EXPECT_GE(excluded, 1);
  EXPECT_LE(excluded, 5);
}

TEST(CausticTest, MoreThanAHundredFramesUseTheFirstHundred) {
  CausticRun run(130, 1.0, 1.0, 0.002, 250.0);
  for (int i = 101; i <= 130; ++i) run[i].Results.BeamWidthX.WorldValue = 1e6;
  const auto r = MakeResults();
  ASSERT_TRUE(r->SetFrameArray(run.pointers.data()));
  EXPECT_NEAR(V(r->M2Results.Artificial.WaistWidth.x), 1.0, 1e-6);
}

// An ideal round Gaussian: 1/e² radius 20, height 10,000, 8-bit frame.
std::unique_ptr<TVCLFrame<int>> IdealGaussian(double height = 10000) {
  auto frame = MakeFrame(160, 120, [=](int x, int y) {
    const double dx = x - 80.3, dy = y - 60.6;
    return std::round(height * std::exp(-2.0 * (dx * dx + dy * dy) / 400.0));
  });
  frame->GetHeader()->PixelBits = 8;
  return frame;
}

TEST(GaussTest, IdealGaussianIsFound) {
  testing_kit::VirtualTime time(1234);
  auto frame = IdealGaussian();
  const auto r = MakeResults();
  r->Gauss = true;
  std::vector<int> steps;
  r->OnProgress = [&](int n) {
    if (n > 0) steps.push_back(n);
  };
  r->SetFrame(frame.get());
  const ResultsStruct& g = r->Results;
  EXPECT_NEAR(g.GaussWidthX.Value, 40, 0.05);
  EXPECT_NEAR(g.GaussWidthY.Value, 40, 0.05);
  EXPECT_NEAR(g.GaussHeight.Value, 10000, 5);
  EXPECT_NEAR(g.GaussCentroidX.Value, 80.3, 0.01);
  EXPECT_LT(g.GaussDeviation.Value, 0.01);
  EXPECT_GT(g.GaussGoodness.Value, 0.0);
  EXPECT_LE(g.GaussGoodness.Value, 1.0);
  ASSERT_FALSE(steps.empty());
  EXPECT_LE(steps.size(), 26u);
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<int>(i + 1));

  // The same clock gives the same rectangles.
  const double goodness = g.GaussGoodness.Value;
  r->SetFrame(frame.get());
  EXPECT_EQ(r->Results.GaussGoodness.Value, goodness);
}

TEST(GaussTest, AFrameBelowTheThresholdKeepsTheStartValues) {
  auto frame = IdealGaussian(2000);  // all at or below 2,048
  const auto r = MakeResults();
  r->Gauss = true;
  int last = 0;
  r->OnProgress = [&](int n) { last = std::max(last, n); };
  r->SetFrame(frame.get());
  EXPECT_EQ(last, 26);
  EXPECT_EQ(r->Results.GaussCentroidX.Value, r->Results.CentroidX.Value);
  EXPECT_EQ(r->Results.GaussWidthX.Value, r->Results.BeamWidthX.Value);
  EXPECT_EQ(r->Results.GaussHeight.Value, r->Results.Peak.Value);
}

TEST(GaussTest, SolverClampsCoefficients) {
  // Negative and zero coefficients count as 1e-100: a diagonal system.
  double a[6][6] = {}, b[6][2] = {};
  const double diag[6] = {0, 2, 4, 5, 8, 10};
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) a[i][j] = i == j ? diag[i] : -3.0;
    b[i][1] = diag[i] * i;
  }
  GaussFit::gaussj2(a, b);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(b[i][1], i, 1e-9) << i;
  EXPECT_NEAR(a[2][2], 0.25, 1e-12);
}

TEST(GaussTest, ModelDerivativesMatchDifferences) {
  const std::int32_t pixel = 0;
  int spans[1][2] = {{0, 0}};
  GaussFit fit(PixelFrame{&pixel, 1, 1}, spans, 0.3, 0);
  double p[6] = {0, 10.0, 6.0, 500.0, 12.0, 4.0};
  double m = 0, d[6] = {};
  fit.fgauss(13.0, 9.5, p, m, d);
  for (int k = 1; k <= 5; ++k) {
    double q[6];
    std::copy(p, p + 6, q);
    const double h = 1e-6 * std::max(1.0, std::fabs(p[k]));
    q[k] += h;
    double up = 0, dummy[6];
    fit.fgauss(13.0, 9.5, q, up, dummy);
    q[k] -= 2 * h;
    double down = 0;
    fit.fgauss(13.0, 9.5, q, down, dummy);
    EXPECT_NEAR(d[k], (up - down) / (2 * h), 1e-4 * std::max(1.0, std::fabs(d[k]))) << k;
  }
}

TEST(GaussTest, AFailedFitIsNoPerfectFit) {
  // One bright pixel: no width to start from, no fit.
  auto frame = MakeFrame(32, 32, [](int x, int y) { return x == 10 && y == 12 ? 50000 : 0; });
  frame->GetHeader()->PixelBits = 8;
  const auto r = MakeResults();
  r->AutoAperture = false;
  r->Gauss = true;
  r->SetFrame(frame.get());
  ASSERT_GT(r->Results.ApertureTotal.Value, 0);
  EXPECT_EQ(r->Results.GaussDeviation.Value, 1.0);
  EXPECT_EQ(r->Results.GaussGoodness.Value, 0.0);
  EXPECT_EQ(r->Results.GaussHeight.Value, 0.0);
}

// Without the automatic aperture the random rectangles lie about the beam
// (not in the frame's empty corner, where data and model agree): beams that
// no Gaussian fits well read a poor goodness, a Gaussian a good one.
TEST(GaussTest, GoodnessWithoutTheAutomaticAperture) {
  testing_kit::VirtualTime time(1234);
  auto gaussian = IdealGaussian();
  auto beam = [](auto pixel) {
    auto frame = MakeFrame(160, 120, pixel);
    frame->GetHeader()->PixelBits = 8;
    return frame;
  };
  // A flat top: a fourth-order super-Gaussian of radius 20.
  auto flat_top = beam([](int x, int y) {
    const double dx = x - 80.3, dy = y - 60.6, q = (dx * dx + dy * dy) / 400.0;
    return std::round(10000 * std::exp(-2.0 * q * q));
  });
  // Two spots side by side, fitted as one.
  auto two_spots = beam([](int x, int y) {
    const double dx = x - 70.3, dy = y - 60.6, ex = x - 92.0;
    return std::round(10000 * std::exp(-0.02 * (dx * dx + dy * dy)) + 8000 * std::exp(-0.02 * (ex * ex + dy * dy)));
  });
  const struct {
    TVCLFrame<int>* frame;
    double least, most;
  } kCases[] = {
      {gaussian.get(), 0.9, 1.0},
      {flat_top.get(), 0.0, 0.6},
      {two_spots.get(), 0.0, 0.6},
  };
  for (const auto& c : kCases) {
    const auto r = MakeResults();
    r->AutoAperture = false;
    r->AzimuthMode = 1;  // widths from the second moments
    r->Gauss = true;
    r->SetFrame(c.frame);
    SCOPED_TRACE(r->Results.GaussDeviation.Value);
    EXPECT_GE(r->Results.GaussGoodness.Value, c.least);
    EXPECT_LE(r->Results.GaussGoodness.Value, c.most);
  }
}

TEST(GaussTest, APlateauIsNoPerfectFit) {
  // A flat plateau drives the half-widths to their clamp and beyond.
  auto frame = MakeFrame(64, 64, [](int, int) { return 100000; });
  frame->GetHeader()->PixelBits = 8;
  const auto r = MakeResults();
  r->Gauss = true;
  r->SetFrame(frame.get());
  // Whether or not this fit runs away, a failed one must not read as perfect.
  EXPECT_LT(r->Results.GaussGoodness.Value, 1.0);
}

}  // namespace
}  // namespace components::display
