// The flat-top figures over the aperture's spans: the plateau case, the
// threshold methods, the histogram shift, an empty aperture and thresholds
// that put pixels outside the histogram.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "components/display/results/results.h"
#include "components/display/results/tests/results_fixture.h"

namespace components::display {
namespace {

using testing_results::MakeFrame;

// A results component pointed at `frame`, its aperture the whole frame,
// with the results the earlier stages would have left.
struct Tophat {
  std::unique_ptr<TVCLFrame<int>> frame;
  TResults results{nullptr};

  template <class Pixel>
  Tophat(int cols, int rows, int bits, Pixel pixel) : frame(MakeFrame(cols, rows, pixel)) {
    frame->GetHeader()->PixelBits = bits;
    results.Frame = frame.get();
    results.CurrentHeader = frame->GetHeader();
    WholeFrameSpans(results.Spans, cols, rows);
    const int* p = frame->GetData();
    double total = 0, peak = 0;
    for (int i = 0; i < cols * rows; ++i) {
      total += p[i];
      peak = std::max(peak, static_cast<double>(p[i]));
    }
    results.Results.ApertureTotal.Value = total;
    results.Results.Peak.Value = peak;
    results.Results.BeamWidthX.Value = 100;
    results.Results.BeamWidthY.Value = 80;
  }
};

TEST(TophatTest, AUniformPlateauIsFlatAndSteep) {
  // 100 x 100 pixels of raw 200 in the middle of a dark 8-bit frame.
  Tophat t(140, 140, 8, [](int x, int y) { return x >= 20 && x < 120 && y >= 20 && y < 120 ? 200 * 128 : 0; });
  t.results.ComputeTophat();
  const ResultsStruct& r = t.results.Results;
  EXPECT_DOUBLE_EQ(t.results.TophatThreshold, 25600 * 0.05);
  EXPECT_DOUBLE_EQ(r.EffectiveIrradiationArea.Value, 10000);
  EXPECT_DOUBLE_EQ(r.EffectivePower.Value, 10000.0 * 25600);
  EXPECT_DOUBLE_EQ(r.FractionalPower.Value, 1.0);
  EXPECT_DOUBLE_EQ(r.EffectiveAveragePower.Value, 25600);
  EXPECT_DOUBLE_EQ(r.FlatnessFactor.Value, 1.0);
  EXPECT_DOUBLE_EQ(r.BeamUniformity.Value, 0.0);
  EXPECT_DOUBLE_EQ(r.EdgeSteepness.Value, 0.0);
  EXPECT_DOUBLE_EQ(r.PlateauUniformity.Value, 128.0 / 25600);
  EXPECT_DOUBLE_EQ(r.CrossSectionalArea.Value, 3.141592653589793 / 4 * 100 * 80);
  EXPECT_DOUBLE_EQ(r.Min.Value, 25600);
  EXPECT_DOUBLE_EQ(r.Max.Value, 25600);
}

TEST(TophatTest, RoundBeamsTakeTheDiameterForTheArea) {
  Tophat t(20, 20, 8, [](int, int) { return 128; });
  t.results.Results.Circular = true;
  t.results.Results.Diameter.Value = 10;
  t.results.ComputeTophat();
  EXPECT_DOUBLE_EQ(t.results.Results.CrossSectionalArea.Value, 3.141592653589793 / 4 * 100);
}

TEST(TophatTest, MethodOneUsesTheFixedLevelWhateverThePeak) {
  // Raw 11, 12 and 13: only 13 lies above 12 x 128 = 1,536.
  Tophat t(3, 1, 8, [](int x, int) { return (11 + x) * 128; });
  t.results.TophatMethod = 1;
  t.results.ComputeTophat();
  EXPECT_DOUBLE_EQ(t.results.TophatThreshold, 1536);
  EXPECT_DOUBLE_EQ(t.results.Results.EffectiveIrradiationArea.Value, 1);
  EXPECT_DOUBLE_EQ(t.results.Results.EffectivePower.Value, 13 * 128);

  // Other methods keep the last threshold.
  t.results.TophatMethod = 7;
  t.results.TophatLevel = 0;
  t.results.ComputeTophat();
  EXPECT_DOUBLE_EQ(t.results.TophatThreshold, 1536);
}

TEST(TophatTest, TwelveBitFramesShareBinsEightWide) {
  // Pixels 8,000 .. 8,007 x 1 fall into one bin at shift 3 and make one
  // plateau bin; at shift 0 they would make eight.
  Tophat t(8, 1, 12, [](int x, int) { return 8000 + x; });
  t.results.TophatMethod = 1;
  t.results.TophatLevel = 1;
  t.results.ComputeTophat();
  EXPECT_DOUBLE_EQ(t.results.Results.PlateauUniformity.Value, 128.0 / 8007);

  Tophat t8(8, 1, 8, [](int x, int) { return 8000 + x; });
  t8.results.TophatMethod = 1;
  t8.results.TophatLevel = 1;
  t8.results.ComputeTophat();
  EXPECT_DOUBLE_EQ(t8.results.Results.PlateauUniformity.Value, 8 * 128.0 / 8007);
}

TEST(TophatTest, AnApertureTotalOfZeroLeavesTheFiguresAsTheyWere) {
  Tophat t(10, 10, 8, [](int, int) { return 0; });
  t.results.Results.EffectivePower.Value = 7;
  t.results.Results.Min.Value = 3;
  t.results.Results.EdgeSteepness.Value = 0.5;
  t.results.ComputeTophat();
  EXPECT_EQ(t.results.Results.EffectivePower.Value, 7);
  EXPECT_EQ(t.results.Results.Min.Value, 3);
  EXPECT_EQ(t.results.Results.EdgeSteepness.Value, 0.5);
}

TEST(TophatTest, PixelsOutsideTheHistogramAreCountedButNotBinned) {
  // A negative level lets negative pixels through; a summed frame's pixels
  // lie beyond the last bin. Neither may touch memory outside the table.
  Tophat t(4, 1, 8, [](int x, int) { return x < 2 ? -5000 * (x + 1) : 200000 * x; });
  t.results.Results.ApertureTotal.Value = 1;
  t.results.TophatMethod = 1;
  t.results.TophatLevel = -100;
  t.results.ComputeTophat();
  const ResultsStruct& r = t.results.Results;
  EXPECT_DOUBLE_EQ(r.EffectiveIrradiationArea.Value, 4);
  EXPECT_DOUBLE_EQ(r.Min.Value, -10000);
  EXPECT_DOUBLE_EQ(r.Max.Value, 600000);
  EXPECT_DOUBLE_EQ(r.EffectivePower.Value, -15000.0 + 400000 + 600000);
}

TEST(TophatTest, NoPixelAboveTheThresholdKeepsTheAverages) {
  Tophat t(4, 4, 8, [](int, int) { return 100; });
  t.results.TophatMethod = 1;  // 1,536 above every pixel
  t.results.Results.EffectiveAveragePower.Value = 9;
  t.results.Results.BeamUniformity.Value = 0.25;
  t.results.ComputeTophat();
  const ResultsStruct& r = t.results.Results;
  EXPECT_EQ(r.EffectiveIrradiationArea.Value, 0);
  EXPECT_EQ(r.EffectiveAveragePower.Value, 9);
  EXPECT_EQ(r.BeamUniformity.Value, 0.25);
  EXPECT_EQ(r.Min.Value, 2147483647.0);
  EXPECT_EQ(r.Max.Value, -2147483648.0);
}

}  // namespace
}  // namespace components::display
