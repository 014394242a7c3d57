// The caustic fit over synthetic runs: exact and noisy caustics, pixel units,
// random beams across the table, too few frames, degenerate sets, the focal
// frame and the 100-point bound.
#include "morvane/caustic/caustic_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>

#include "morvane/caustic/tests/caustic_fixture.h"
#include "morvane/caustic/tests/results_check.h"

namespace {

using testing_m2::Hyperbola;
using testing_m2::kBeamX;
using testing_m2::kBeamY;
using testing_m2::TestRun;

double Relative(double value, double expected) { return std::fabs(value - expected) / std::fabs(expected); }

// Fits the run and returns the results, which start from zero.
M2ResultsStruct Fit(TestRun& run, morvane::CausticFit& fit, bool remove_outliers = false) {
  M2ResultsStruct results{};
  morvane::CausticRun r = run.Run();
  EXPECT_TRUE(fit.M2Process(r, run.count(), remove_outliers, results));
  return results;
}

TEST(CausticFit, ExactCausticGivesTheBeamBack) {
  for (int count : {10, 20, 30}) {
    SCOPED_TRACE(count);
    TestRun run;
    run.AddOnCaustic(testing_m2::IsoPositions(kBeamX, count), kBeamX, kBeamY);
    morvane::CausticFit fit;
    const M2ResultsStruct r = Fit(run, fit);
    // Parameters in mm and rad; the record in um, mrad and mm.
    EXPECT_LT(Relative(fit.kx[1], kBeamX.w0), 1e-6);
    EXPECT_LT(Relative(fit.kx[2], kBeamX.theta), 1e-6);
    EXPECT_LT(Relative(fit.kx[3], kBeamX.z0), 1e-6);
    EXPECT_LT(Relative(fit.ky[1], kBeamY.w0), 1e-6);
    EXPECT_LT(Relative(fit.ky[2], kBeamY.theta), 1e-6);
    EXPECT_LT(Relative(fit.ky[3], kBeamY.z0), 1e-6);
    EXPECT_LT(Relative(r.Artificial.WaistWidth.x, 1000 * kBeamX.w0), 1e-6);
    EXPECT_LT(Relative(r.Artificial.Divergence.y, 1000 * kBeamY.theta), 1e-6);
    EXPECT_LT(Relative(r.Artificial.WaistLocation.x, kBeamX.z0), 1e-6);
    EXPECT_LT(Relative(r.Laser.M2.x, testing_m2::M2Of(kBeamX, testing_m2::kLambdaNm)), 1e-6);
    EXPECT_LT(Relative(r.Laser.M2.y, testing_m2::M2Of(kBeamY, testing_m2::kLambdaNm)), 1e-6);
    EXPECT_EQ(int(r.Artificial.NumberOfFrames), count);
    testing_m2::ExpectFinite(r);
  }
}

// Random beams across the table's reach (0..800 mm): M2 1..20, Rayleigh
// lengths 5..100 mm (waists of about 0.06..1.7 mm), four wavelengths, 10..100
// positions taken in the standard way around a waist anywhere the positions
// still fit on the table.
TEST(CausticFit, RandomExactCausticsGiveTheirM2Back) {
  std::mt19937 gen(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double kWavelengths[] = {355.0, 532.0, 1064.0, 10600.0};
  double worst = 0.0;
  for (int trial = 0; trial < 300; ++trial) {
    const double lambda_nm = kWavelengths[trial % 4];
    Hyperbola beam[2];
    double m2[2];
    for (int axis = 0; axis < 2; ++axis) {
      m2[axis] = 1.0 + 19.0 * unit(gen);
      const double zr = 5.0 + 95.0 * unit(gen);
      const double w0 = std::sqrt(4.0 * lambda_nm * 1e-6 * m2[axis] * zr / 3.141592653589793);
      const double z0 = 3.0 * zr + (800.0 - 6.0 * zr) * unit(gen);
      beam[axis] = Hyperbola{w0, w0 / zr, z0};
    }
    const int count = 10 + trial % 91;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << count << " positions");
    TestRun run;
    run.m2.WaveLength = lambda_nm;
    // Each axis has its own waist and Rayleigh length: half the positions are
    // taken around each.
    run.AddOnCaustic(testing_m2::IsoPositions(beam[0], count - count / 2), beam[0], beam[1]);
    run.AddOnCaustic(testing_m2::IsoPositions(beam[1], count / 2), beam[0], beam[1]);
    morvane::CausticFit fit;
    const M2ResultsStruct r = Fit(run, fit);
    EXPECT_LT(Relative(r.Laser.M2.x, m2[0]), 1e-6);
    EXPECT_LT(Relative(r.Laser.M2.y, m2[1]), 1e-6);
    EXPECT_LT(Relative(fit.kx[1], beam[0].w0), 1e-6);
    EXPECT_LT(Relative(fit.kx[3], beam[0].z0), 1e-6);
    EXPECT_LT(Relative(fit.ky[2], beam[1].theta), 1e-6);
    worst = std::max({worst, Relative(r.Laser.M2.x, m2[0]), Relative(r.Laser.M2.y, m2[1])});
  }
  RecordProperty("WorstM2Error", std::to_string(worst));
}

}  // namespace

namespace {

// Each width off by a normal error of 2 %, for 100 runs of 20 positions.
// Over 2,000 such runs the worst errors seen were 3.3 % (waist), 3.1 %
// (divergence), 3.0 % (M2) and 0.06 Rayleigh lengths (waist position), with
// 99 % of runs within 2.5 %, 2.1 %, 2.5 % and 0.04: a single run must stay
// within 4 %, 4 %, 4 % and 0.08, and the mean M2 error over the 100 runs (its
// spread is about 0.1 %) within 0.5 %, which a scale or offset fault breaks.
TEST(CausticFit, NoisyCausticsStayWithinTheirTolerances) {
  const double zr = kBeamX.w0 / kBeamX.theta;
  const double m2 = testing_m2::M2Of(kBeamX, testing_m2::kLambdaNm);
  double mean_m2_error = 0.0;
  for (int seed = 0; seed < 100; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, 0.02);
    TestRun run;
    for (double z : testing_m2::IsoPositions(kBeamX, 20)) {
      run.Add(z, kBeamX.At(z) * (1.0 + noise(gen)), kBeamY.At(z) * (1.0 + noise(gen)));
    }
    morvane::CausticFit fit;
    const M2ResultsStruct r = Fit(run, fit);
    EXPECT_LT(Relative(fit.kx[1], kBeamX.w0), 0.04);
    EXPECT_LT(Relative(fit.kx[2], kBeamX.theta), 0.04);
    EXPECT_LT(std::fabs(fit.kx[3] - kBeamX.z0) / zr, 0.08);
    EXPECT_LT(Relative(r.Laser.M2.x, m2), 0.04);
    mean_m2_error += (r.Laser.M2.x - m2) / m2 / 100.0;
  }
  EXPECT_LT(std::fabs(mean_m2_error), 0.005);
}

// The same widths in frame pixels give the same results whether the camera's
// pitch is in micrometres or millimetres, and at a capture resolution of 1
// half as many pixels give the same widths.
TEST(CausticFit, PixelUnitsAndResolutionGiveTheSameWidths) {
  const struct {
    const char* what;
    double pitch;
    int units;
    int resolution;
    double pixels;  // the widths in pixels, relative to the first row
  } kCases[] = {
      {"4 um", 4.0, 1, 0, 1.0},
      {"0.004 mm", 0.004, 2, 0, 1.0},
      // Binning 2: each frame pixel covers two sensor pixels.
      {"2 um at resolution 1", 2.0, 1, 1, 1.0},
  };
  TestRun reference;
  reference.camera.PixelHScale = reference.camera.PixelVScale = 4.0;
  reference.AddOnCaustic(testing_m2::IsoPositions(kBeamX, 12), kBeamX, kBeamY);
  M2ResultsStruct expected{};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    run.headers = reference.headers;
    run.camera.PixelHScale = run.camera.PixelVScale = c.pitch;
    run.camera.PixelUnits = c.units;
    for (ZEVHeader& h : run.headers) h.Capture.CaptureResolution = c.resolution;
    morvane::CausticFit fit;
    const M2ResultsStruct r = Fit(run, fit);
    if (&c == &kCases[0]) expected = r;
    // 4 um x 0.001 is the very double 0.004, and 2 x 2 um is 4 um.
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
    EXPECT_LT(Relative(r.Laser.M2.x, testing_m2::M2Of(kBeamX, testing_m2::kLambdaNm)), 1e-6);
  }
  // A pitch that is no power-of-two multiple: the same to rounding.
  TestRun um = reference, mm = reference;
  um.camera.PixelHScale = um.camera.PixelVScale = 5.0;
  mm.camera.PixelHScale = mm.camera.PixelVScale = 0.005;
  mm.camera.PixelUnits = 2;
  morvane::CausticFit fit_um, fit_mm;
  const M2ResultsStruct a = Fit(um, fit_um), b = Fit(mm, fit_mm);
  EXPECT_LT(Relative(a.Laser.M2.x, b.Laser.M2.x), 1e-12);
  EXPECT_LT(Relative(a.Artificial.WaistWidth.y, b.Artificial.WaistWidth.y), 1e-12);
  EXPECT_LT(Relative(a.Laser.WaistLocation.x, b.Laser.WaistLocation.x), 1e-12);
}

// Too few frames leave the fit, its scatter and the results as they were.
TEST(CausticFit, FewerThanFiveFramesLeaveEverythingAsItWas) {
  const struct {
    const char* what;
    int frames;
    std::vector<int> excluded;
    bool fits;
  } kCases[] = {
      {"five frames", 5, {}, true},
      {"five stored, one excluded", 5, {3}, false},
      {"four frames", 4, {}, false},
      {"eight stored, four excluded", 8, {1, 2, 5, 8}, false},
      {"eight stored, three excluded", 8, {1, 2, 5}, true},
      {"no frames", 0, {}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A previous fit of another beam.
    TestRun previous;
    previous.AddOnCaustic(testing_m2::IsoPositions(kBeamY, 10), kBeamY, kBeamY);
    morvane::CausticFit fit;
    M2ResultsStruct results = Fit(previous, fit);
    const M2ResultsStruct before = results;
    const double kx1 = fit.kx[1];
    const TDblPoint sigma = fit.ArtificialSigma;

    TestRun run;
    const std::vector<double> z = testing_m2::IsoPositions(kBeamX, 8);
    for (int i = 0; i < c.frames; ++i) run.AddOnCaustic(z[i], kBeamX, kBeamX);
    for (int frame : c.excluded) run.headers[frame - 1].Exclude = true;
    morvane::CausticRun r = run.Run();
    EXPECT_EQ(fit.M2Process(r, c.frames, false, results), c.fits);
    if (c.fits) {
      EXPECT_EQ(int(results.Artificial.NumberOfFrames), c.frames);
      EXPECT_LT(Relative(results.Laser.M2.x, testing_m2::M2Of(kBeamX, testing_m2::kLambdaNm)), 1e-6);
    } else {
      EXPECT_EQ(std::memcmp(&results, &before, sizeof results), 0);
      EXPECT_EQ(fit.kx[1], kx1);
      EXPECT_EQ(fit.ArtificialSigma.x, sigma.x);
      EXPECT_FALSE(fit.M2Calculation(r, c.frames));
    }
  }
}

// Sets that do not describe a waist end the fit as the fit ends them, with
// every figure a finite number and no negative M2.
TEST(CausticFit, DegenerateSetsEndWithFiniteResults) {
  const struct {
    const char* what;
    double (*x)(double z);
    double (*y)(double z);
    bool one_position;
  } kCases[] = {
      {"identical widths", [](double) { return 0.8; }, [](double) { return 0.8; }, false},
      {"all on one side of the waist", [](double z) { return kBeamX.At(z + 400); },
       [](double z) { return kBeamY.At(z + 400); }, false},
      {"V-shaped: no waist", [](double z) { return 0.004 * std::fabs(z - 310.0); },
       [](double z) { return 0.003 * std::fabs(z - 290.0); }, false},
      {"zero widths", [](double) { return 0.0; }, [](double) { return 0.0; }, false},
      {"widest in the middle", [](double z) { return 2.0 - 1e-5 * (z - 300) * (z - 300); }, [](double) { return 1.0; },
       false},
      {"one position, spread widths", [](double z) { return 0.5 + z * 1e-4; }, [](double) { return 0.6; }, true},
      {"one position, equal widths", [](double) { return 0.5; }, [](double) { return 0.5; }, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    for (int i = 0; i < 10; ++i) {
      const double z = 100.0 + 50.0 * i;
      run.Add(c.one_position ? 300.0 : z, c.x(z), c.y(z));
    }
    morvane::CausticFit fit;
    const M2ResultsStruct r = Fit(run, fit);
    testing_m2::ExpectFinite(r);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::isfinite(fit.kx[i]) && std::isfinite(fit.ky[i]));
    EXPECT_TRUE(std::isfinite(fit.ArtificialSigma.x) && std::isfinite(fit.ArtificialSigma.y));
    EXPECT_GE(double(r.Laser.M2.x), 0.0);
    EXPECT_GE(double(r.Laser.M2.y), 0.0);
    EXPECT_GE(double(r.Artificial.WaistWidth.x), 0.0);
    EXPECT_GE(double(r.Artificial.Divergence.y), 0.0);
  }
}

// Spread widths at one position end the fit on a negative divergence; the
// results use its absolute value (the model holds only its square).
TEST(CausticFit, ANegativeFittedDivergenceGivesAPositiveM2) {
  TestRun run;
  for (int i = 0; i < 10; ++i) run.Add(300.0, 0.5 + 0.01 * i, 0.6);
  morvane::CausticFit fit;
  const M2ResultsStruct r = Fit(run, fit);
  ASSERT_LT(fit.kx[2], 0.0) << "the set no longer ends on a negative divergence";
  const double lambda = testing_m2::kLambdaNm * 1e-6;
  EXPECT_DOUBLE_EQ(double(r.Laser.M2.x),
                   3.141592653589793 * std::fabs(fit.kx[1]) * std::fabs(fit.kx[2]) / (4 * lambda));
  EXPECT_DOUBLE_EQ(double(r.Artificial.Divergence.x), 1000.0 * std::fabs(fit.kx[2]));
  EXPECT_GT(double(r.Laser.WaistWidth.x), 0.0);
}

// The focal frame: the first one flagged 0x08, else the one nearest the focal
// length (320 mm = 16000 steps; the nearest of the ten frames on the caustic is
// 1000 steps away) in whole steps. Its measured width stands for the
// focal-plane width when the divergence is not to be fitted and the frame is
// flagged or at the focal length.
TEST(CausticFit, TheFocalFrameGivesTheMeasuredWidth) {
  const struct {
    const char* what;
    int fitted_divergence;
    std::vector<double> focal_steps;  // table positions of frames 11, 12
    std::vector<int> flagged;         // frames flagged 0x08
    std::vector<int> excluded;
    int measured;  // the frame whose width is taken, 0 when the width is computed
  } kCases[] = {
      {"flagged", 0, {14000}, {11}, {}, 11},
      {"flagged, divergence fitted", 1, {14000}, {11}, {}, 0},
      {"the first flagged frame", 0, {14000, 14500}, {12, 11}, {}, 11},
      {"a flagged frame that is excluded", 0, {14000, 15500}, {11}, {11}, 0},
      {"no flag, a frame at the focal length", 0, {16000}, {}, {}, 11},
      {"no flag, at the focal length, divergence fitted", 1, {16000}, {}, {}, 0},
      {"no flag, half a step off: 0 whole steps", 0, {16000.5}, {}, {}, 11},
      {"no flag, a step and a half off", 0, {16001.5}, {}, {}, 0},
      // Both truncate to 0 steps away: the earlier one.
      {"no flag, two frames at 0 steps", 0, {16000.7, 15999.2}, {}, {}, 11},
      {"no flag, the nearer of two", 0, {16003.0, 16000.0}, {}, {}, 12},
  };
  const std::vector<double> z = testing_m2::IsoPositions(kBeamX, 10);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    run.m2.FittedDivergence = c.fitted_divergence;
    run.m2.FocalLength = 16000;
    run.AddOnCaustic(z, kBeamX, kBeamY);
    // Frames 11, 12: widths 3 % above the caustic, so a measured width shows.
    for (double steps : c.focal_steps) {
      ZEVHeader& h = run.Add(steps / 50.0, kBeamX.At(steps / 50.0) * 1.03, kBeamY.At(steps / 50.0) * 1.03);
      h.Quant.ZLocation = steps;
    }
    for (int f : c.flagged) run.headers[f - 1].Flags |= 0x08;
    for (int f : c.excluded) run.headers[f - 1].Exclude = true;
    morvane::CausticFit fit;
    const M2ResultsStruct r = Fit(run, fit);
    const double f = 320.0;
    if (c.measured) {
      const ZEVHeader& h = run.headers[c.measured - 1];
      EXPECT_FALSE(r.Artificial.ComputeFocalWidth);
      EXPECT_DOUBLE_EQ(double(r.Artificial.FocalBeamWidth.x), 1000.0 * h.Quant.BeamWidth.x * run.Scales().sx);
      EXPECT_DOUBLE_EQ(double(r.Artificial.FocalBeamWidth.y), 1000.0 * h.Quant.BeamWidth.y * run.Scales().sy);
    } else {
      EXPECT_TRUE(r.Artificial.ComputeFocalWidth);
      const Hyperbola fitted_x{fit.kx[1], fit.kx[2], fit.kx[3]}, fitted_y{fit.ky[1], fit.ky[2], fit.ky[3]};
      EXPECT_DOUBLE_EQ(double(r.Artificial.FocalBeamWidth.x), 1000.0 * fitted_x.At(f));
      EXPECT_DOUBLE_EQ(double(r.Artificial.FocalBeamWidth.y), 1000.0 * fitted_y.At(f));
    }
  }
}

// More than 100 frames: the first 100 that take part are fitted, the rest take
// no part (here they are wildly off).
TEST(CausticFit, TheFitTakesTheFirstHundredFrames) {
  TestRun run;
  std::vector<double> z = testing_m2::IsoPositions(kBeamX, 100);
  run.AddOnCaustic(z, kBeamX, kBeamY);
  for (int i = 0; i < 50; ++i) run.Add(z[i], 10.0, 20.0);
  TestRun first;
  first.headers.assign(run.headers.begin(), run.headers.begin() + 100);

  morvane::CausticFit fit, fit_first;
  const M2ResultsStruct all = Fit(run, fit), expected = Fit(first, fit_first);
  EXPECT_EQ(int(all.Artificial.NumberOfFrames), 150);
  EXPECT_EQ(std::memcmp(&all.Laser, &expected.Laser, sizeof all.Laser), 0);
  EXPECT_EQ(fit.ArtificialSigma.x, fit_first.ArtificialSigma.x);

  // With frame 3 excluded, frame 101 joins the fit.
  run.headers[2].Exclude = true;
  first.headers.push_back(run.headers[100]);
  first.headers[2].Exclude = true;
  const M2ResultsStruct all2 = Fit(run, fit), expected2 = Fit(first, fit_first);
  EXPECT_EQ(std::memcmp(&all2.Laser, &expected2.Laser, sizeof all2.Laser), 0);
  EXPECT_GT(fit.ArtificialSigma.x, 100.0);  // frame 101 is far off
}

// A frame whose numbers are not finite (a damaged file) takes no part; without
// steps per millimetre no frame has a position.
TEST(CausticFit, FramesWithoutFiniteNumbersTakeNoPart) {
  TestRun run;
  run.AddOnCaustic(testing_m2::IsoPositions(kBeamX, 10), kBeamX, kBeamY);
  run.Add(300.0, 0.5, 0.5).Quant.BeamWidth.x = NAN;
  run.Add(300.0, 0.5, 0.5).Quant.ZLocation = INFINITY;
  run.Add(300.0, 0.5, 0.5).Quant.BeamWidth.y = -INFINITY;
  morvane::CausticFit fit;
  const M2ResultsStruct r = Fit(run, fit);
  testing_m2::ExpectFinite(r);
  EXPECT_LT(Relative(r.Laser.M2.x, testing_m2::M2Of(kBeamX, testing_m2::kLambdaNm)), 1e-6);
  EXPECT_LT(Relative(r.Laser.M2.y, testing_m2::M2Of(kBeamY, testing_m2::kLambdaNm)), 1e-6);

  run.m2.StepsMM = 0;
  M2ResultsStruct untouched{};
  morvane::CausticRun no_steps = run.Run();
  EXPECT_FALSE(fit.M2Process(no_steps, run.count(), false, untouched));
}

}  // namespace
