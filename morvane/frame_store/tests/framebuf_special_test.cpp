// The frame store's calibration, gain and reference frames.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "morvane/frame_store/framebuf.h"
#include "testing/morvane/framebuf_fixture.h"
#include "platform/ui/message_box.h"

namespace morvane_test {
namespace {

TEST_F(FrameBufferTest, CalibrationStoresTheMeanLevelInCounts) {
  TFrameBuffer& store = Build();
  UseFrames(1);
  // 8-bit camera: a count is 128 in the fixed point.
  const struct {
    int width, height;
    int low, high;  // pixels alternate between the two, row by row
    int ac;
  } kCases[] = {
      {10, 10, 38, 39, 1},        // 0.3 counts: rounds to 0, raised to 1
      {10, 10, 1587, 1588, 12},   // 12.4 counts
      {10, 10, 1612, 1613, 13},   // 12.6 counts
      {10, 10, 0, 0, 1},          // a black frame
      {10, 10, -300, -300, 1},    // below the black level
      {2048, 2048, 512, 512, 4},  // 4 counts over the whole frame: the sum is 2^31
      {2048, 2048, 32767, 32767, 256},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.low);
    Fill(1, c.width, c.height, [&c](int x, int y) { return (x + y) % 2 ? c.high : c.low; });
    ASSERT_TRUE(store.SetCalibrationFrame(1));
    ASSERT_TRUE(store.ValidFrame(-2));
    EXPECT_EQ(+store.GetInfo(-2)->AC, c.ac);
    EXPECT_EQ(store.GetFramePtr(-2)->p[c.height - 1][c.width - 1], store.GetFramePtr(1)->p[c.height - 1][c.width - 1]);
  }
}

TEST_F(FrameBufferTest, CalibrationOfAnInvalidFrameInvalidatesIt) {
  TFrameBuffer& store = Build();
  UseFrames(1);
  Fill(1, 30, 20, [](int, int) { return 256; });
  ASSERT_TRUE(store.SetCalibrationFrame(1));
  for (int round = 0; round < 2; ++round) {  // stays negative when repeated
    EXPECT_FALSE(store.SetCalibrationFrame(-999));
    EXPECT_FALSE(store.ValidFrame(-2));
    EXPECT_EQ(+store.GetInfo(-2)->Capture.CaptureSize.x, 128);  // now the generic header
  }
  // Its own header keeps the negated size; a new calibration brings it back.
  ASSERT_TRUE(store.SetCalibrationFrame(1));
  EXPECT_EQ(+store.GetInfo(-2)->Capture.CaptureSize.x, 30);
}

class GainFrameTest : public FrameBufferTest {
 protected:
  // Frame 1 of w x h pixels at `level` (8-bit fixed point) with some pixels
  // changed, and the results' frame total to match.
  void MakeFlatField(int w, int h, int level, std::initializer_list<std::pair<POINT, int>> changes) {
    Build();
    UseFrames(1);
    TFrame<short>& frame = Fill(1, w, h, [level](int, int) { return level; });
    for (const auto& [at, value] : changes) frame.p[at.y][at.x] = static_cast<short>(value);
    double total = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) total += frame.p[y][x] / 128.0;
    computations_.done_results.Quant.FrameTotal = total;
    store_->GetFramePtr(-1)->p[0][0] = 1234;  // marks the old gain frame
  }

  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(GainFrameTest, GainIsTheAverageOverThePixel) {
  // 16 pixels, one at twice the level of the others: average = 17/16 level.
  MakeFlatField(4, 4, 1600, {{POINT{1, 1}, 3200}});
  store_->SetGainFrame(1);
  ASSERT_TRUE(store_->ValidFrame(-1));
  const TFrame<short>& gain = *store_->GetFramePtr(-1);
  const double one = 128;
  EXPECT_EQ(gain.p[0][0], static_cast<short>(std::trunc(17.0 / 16 * one)));
  EXPECT_EQ(gain.p[1][1], static_cast<short>(std::trunc(17.0 / 32 * one)));
  EXPECT_EQ(+store_->GetInfo(-1)->Capture.CaptureSize.x, 4);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(GainFrameTest, PixelAtTheAverageGetsUnityAndTwiceTheAverageHalf) {
  // Half the pixels at L, half at 3L: the average is 2L.
  Build();
  UseFrames(1);
  Fill(1, 8, 3, [](int, int y) { return y == 0 ? 400 : y == 1 ? 1200 : 800; });
  // Rows: 400 (half the average), 1200 (1.5x), 800 (the average).
  computations_.done_results.Quant.FrameTotal = 8 * (400 + 1200 + 800) / 128.0;
  store_->SetGainFrame(1);
  const TFrame<short>& gain = *store_->GetFramePtr(-1);
  EXPECT_EQ(gain.p[2][0], 128);  // at the average: unity
  EXPECT_EQ(gain.p[0][0], 256);  // at half the average: 2.0, the largest gain
  EXPECT_EQ(gain.p[1][0], 85);   // 1/1.5
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(GainFrameTest, ErrorsLeaveTheGainFrameUnchanged) {
  const struct {
    const char* name;
    int level;  // of the field
    int value;  // of pixel (2, 1)
    const char* text;
  } kCases[] = {
      {"zero", 1600, 0, "Some value in the Gain frame is 0.  Generate Gain Aborted."},
      {"dim", 1600, 500,
       "Some value in the Gain frame is greater than maximum allowed value of 2.  Generate Gain Aborted."},
      // The gain of the dim pixel is 1,638,511, which as a 16-bit value is
      // 111 and would pass.
      {"wraps into range", 12804, 1,
       "Some value in the Gain frame is greater than maximum allowed value of 2.  Generate Gain Aborted."},
      {"negative", 1600, -1600, "Some value in the Gain frame is less than 0.  Generate Gain aborted."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeFlatField(64, 64, c.level, {{POINT{2, 1}, c.value}});
    const std::size_t before = boxes_.shown().size();
    boxes_.Answer(IDOK);
    store_->SetGainFrame(1);
    ASSERT_EQ(boxes_.shown().size(), before + 1);
    const ui::MessageBoxRequest box = boxes_.shown().back();
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, "Generate Gain");
    EXPECT_EQ(box.flags, MB_ICONHAND);
    EXPECT_EQ(store_->GetFramePtr(-1)->p[0][0], 1234);
    EXPECT_EQ(+store_->GetInfo(-1)->Capture.CaptureSize.x, 128);
  }
}

TEST_F(FrameBufferTest, ReferenceCopiesAFrame) {
  TFrameBuffer& store = Build();
  UseFrames(2);
  Fill(2, 20, 10, [](int x, int y) { return 100 * y + x; });
  store.GetInfo(2)->AC = 9;
  store.SetReference(0, 2);
  ASSERT_TRUE(store.ValidFrame(0));
  EXPECT_EQ(store.GetFramePtr(0)->p[9][19], 919);
  EXPECT_EQ(+store.GetInfo(0)->AC, 9);
  store.SetReference(0, 5);  // not valid: nothing
  store.SetReference(3, 2);  // no such source: nothing
  EXPECT_EQ(store.GetFramePtr(0)->p[9][19], 919);
}

TEST_F(FrameBufferTest, GaussianReferenceFollowsTheFit) {
  TFrameBuffer& store = Build();
  UseFrames(1);
  Fill(1, 100, 80, [](int, int) { return 0; });
  config_->Computations.Gauss = true;  // the setters keep the fit off
  config_->Computations.GaussMethod = 0;
  auto& fit = computations_.results.Gauss.Whole;
  fit.Centroid = TDblPoint(50, 40);
  fit.Width = TDblPoint(40, 20);  // 1/e^2 diameters
  fit.Height = 200;

  store.SetReference(2, 1);
  ASSERT_TRUE(store.ValidFrame(0));
  const TFrame<short>& reference = *store.GetFramePtr(0);
  // P exp(-2 r^2 / (W/2)^2) per axis, rounded, in the 8-bit fixed point.
  const auto model = [](double x, double y) {
    const double v =
        200 * std::exp(-2 * (x - 50) * (x - 50) / (20.0 * 20.0)) * std::exp(-2 * (y - 40) * (y - 40) / (10.0 * 10.0));
    return static_cast<int>(v + 0.5) << 7;
  };
  for (const POINT p : {POINT{50, 40}, POINT{60, 40}, POINT{50, 45}, POINT{70, 50}, POINT{0, 0}, POINT{99, 79}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(reference.p[p.y][p.x], model(p.x, p.y));
  }

  // The peak is held to the largest camera value.
  fit.Height = 1000;
  store.SetReference(1, 1);
  EXPECT_EQ(reference.p[40][50], 255 << 7);

  // A zero width stops after the header: the old pixels stay.
  fit.Width = TDblPoint(0, 20);
  store.GetInfo(1)->AC = 5;
  store.SetReference(1, 1);
  EXPECT_EQ(+store.GetInfo(0)->AC, 5);
  EXPECT_EQ(reference.p[40][50], 255 << 7);

  // With the fit off the spot is dark.
  fit.Width = TDblPoint(40, 20);
  config_->Computations.Gauss = false;
  store.SetReference(2, 1);
  EXPECT_EQ(reference.p[40][50], 0);
}

TEST_F(FrameBufferTest, GaussStageRebuildsAnAutomaticReference) {
  TFrameBuffer& store = Build();
  UseFrames(2);
  Fill(2, 10, 10, [](int, int) { return 0; });
  config_->Computations.Gauss = true;
  computations_.results.Gauss.Whole.Centroid = TDblPoint(5, 5);
  computations_.results.Gauss.Whole.Width = TDblPoint(4, 4);
  computations_.results.Gauss.Whole.Height = 100;
  computations_.done_results.FrameNumber = 2;

  Notify(morvane::kResultsReady, morvane::kStageGauss);  // reference source 0: nothing
  EXPECT_FALSE(store.ValidFrame(0));
  config_->Capture.ReferenceSource = 2;
  Notify(morvane::kResultsReady, morvane::kStageComplete);  // another stage: nothing
  EXPECT_FALSE(store.ValidFrame(0));
  Notify(morvane::kResultsReady, morvane::kStageGauss);
  ASSERT_TRUE(store.ValidFrame(0));
  EXPECT_EQ(store.GetFramePtr(0)->p[5][5], 100 << 7);
}

}  // namespace
}  // namespace morvane_test
