// TProcess and TProcess45 on a real frame store: scaling by board and camera,
// row orders, the corrections' marks and match rules, gamma, saturation and
// chop, smoothing, the display bitmap and its table, companion mode and the
// settings notifications. Summing and averaging: process_summing_test.cpp.
#include "morvane/process/process.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/tests/process_fixture.h"

namespace morvane_test {
namespace {

// The 8-bit board stores a byte times 128 (200 gives 25600). The 700 series shifts by 15 minus the
// depth, so 10 bits shift by 5 and 1023 gives 32736, while the same depth on board 400 shifts by 3
// and gives 8184. A 16-bit value wraps into the signed pixel: 40000 - 65536 = -25536.
TEST_F(ProcessTest, CameraValuesAreScaledByBoardAndCamera) {
  const struct {
    const char* name;
    int model;
    int bits;
    unsigned raw;
    int stored;
  } kCases[] = {
      {"8-bit camera on the 8-bit board", 300, 8, 200, 25600},
      {"12-bit camera outside the 700 series", 400, 12, 4095, 32760},
      {"14-bit camera unshifted", 500, 14, 12345, 12345},
      {"10-bit camera outside the 700 series shifts by 3 too", 400, 10, 1023, 8184},
      {"console camera (negative depth) shifts by 4", 400, -11, 2047, 32752},
      // The 700 series shifts by the header's fraction bits.
      {"700 series, 14-bit", 700, 14, 8000, 16000},
      {"700 series, 10-bit", 712, 10, 1023, 32736},
      {"16-bit values above 32767 read as negative", 400, 16, 40000, -25536},
      // 15 - 16 fraction bits: no shift rather than an undefined one.
      {"700 series, 16-bit", 714, 16, 1234, 1234},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(c.model, c.bits);
    // The lens flag keeps its default of true, so rows are not turned over. Describe derives the
    // fraction bits from the magnitude of the depth: -11 gives 4, and 16 gives -1.
    const Shot shot{5, 3, c.bits};
    Describe(1, shot);
    FillAll(0, shot, c.raw);
    EXPECT_TRUE(Run(0, 1));
    EXPECT_EQ(state_->variant(), morvane::kProcessNone);
    EXPECT_EQ(Pixel(1, 0, 0), c.stored);
    EXPECT_EQ(Pixel(1, 4, 2), c.stored);
    EXPECT_EQ(Pixel(1, 5, 2), 0);  // nothing beyond the capture width
  }
}

// The 8-bit board through every variant: a byte of 100 is stored as 12800.
TEST_F(ProcessTest, EveryVariantOfTheByteBoard) {
  // Stored values follow from the factor 128: 12800 - 800 = 12000 with the reference, 12800 * 64 /
  // 128 = 6400 with the gain, and (12800 + 12928) / 2 = 12864 for the average of bytes 100 and
  // 101.
  const struct {
    const char* name;
    // Runs after frame 1 has its header, so that a correction frame can copy that header and pass
    // the match rules.
    std::function<void(ProcessTest&)> arrange;
    std::vector<int> captures;  // bytes, one capture each
    int variant;
    int result;
  } kCases[] = {
      {"scaling only", [](ProcessTest&) {}, {100}, morvane::kProcessNone, 12800},
      {"reference of 800",
       [](ProcessTest& t) {
         t.state_->capture().ReferenceSubtract = true;
         // The reference has to describe the same capture as frame 1. With a different width or
         // place it would be marked as not matching and left out.
         t.store_->SetFrameHeader(0, *t.store_->GetInfo(1));
         t.SetPixels(0, 3, 2, 800);
       },
       {100},
       morvane::kProcessSubtract,
       12000},
      {"gain of one half",
       [](ProcessTest& t) {
         t.state_->capture().GainCorrect = true;
         *t.store_->GetInfo(-1) = *t.store_->GetInfo(1);  // fraction bits 7: 64 is 0.5
         t.SetPixels(-1, 3, 2, 64);
       },
       {100},
       morvane::kProcessOther,
       6400},
      {"average of two",
       [](ProcessTest& t) { t.state_->capture().Average = true; },
       {100, 101},
       morvane::kProcessSummingAverage,
       12864},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(300, 8);
    const Shot shot{3, 2, 8};
    Describe(1, shot);
    c.arrange(*this);
    const int n = static_cast<int>(c.captures.size());
    for (int i = 0; i < n; ++i) {
      FillAll(i % 3, shot, static_cast<unsigned>(c.captures[i]));
      bool bitmap = false;
      // The third argument counts the captures still to come, n - 1 down to 0. DoProcess returns
      // true just for the one that completes the result, which for a single capture is the first.
      EXPECT_EQ(process_->DoProcess(i % 3, 1, n - 1 - i, i == 0, bitmap), i == n - 1);
    }
    EXPECT_EQ(state_->variant(), c.variant);
    EXPECT_EQ(Pixel(1, 2, 1), c.result);
  }
}

TEST_F(ProcessTest, RowsComeInTheirOrder) {
  // An interlaced buffer holds one field after the other. With four rows and a lens, frame rows 0
  // and 2 come from source rows 0 and 1, and frame rows 1 and 3 from source rows 2 and 3, which
  // gives {0, 2, 1, 3}. Mode 2 swaps the fields to {2, 0, 3, 1}, and turning over reverses either
  // list.
  const struct {
    const char* name;
    bool lens;
    int interlaced;
    std::vector<int> rows;  // source row of frame rows 0..3
  } kCases[] = {
      {"progressive, turned over", false, 0, {3, 2, 1, 0}},
      {"progressive with a lens", true, 0, {0, 1, 2, 3}},
      {"interlaced, turned over", false, 1, {3, 1, 2, 0}},
      {"interlaced with a lens", true, 1, {0, 2, 1, 3}},
      {"fields the other way round, turned over", false, 2, {1, 3, 0, 2}},
      {"fields the other way round with a lens", true, 2, {2, 0, 3, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(400);
    const Shot shot{3, 4, 16, c.lens, c.interlaced};
    // The header has to be written again for each case, since processing resets its interlace mode
    // to 0.
    Describe(1, shot);
    // Each source row holds a value of its own, so a pixel of the result tells which row it came
    // from: 103 is source row 3.
    Fill(0, 3, 4, [](int, int row) { return 100 + row; });
    EXPECT_TRUE(Run(0, 1));
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Pixel(1, 1, y), 100 + c.rows[y]) << "row " << y;
    EXPECT_EQ(+store_->GetInfo(1)->Interlaced, 0);  // woven now
  }
}

// Read with the row orders above, start and end are the source rows of frame rows 0 and 1, and
// step leads to the next pair. Height 5 counts as 6: turned over, the pairs are 5 and 4, then 3
// and 2; interlaced with a lens, they are 0 and 3, then 1 and 4.
TEST_F(ProcessTest, DoIndicesFollowsTheLensArgumentAndTheHeight) {
  Start(400);
  int start = 0;
  int end = 0;
  int step = 0;
  // An odd height pairs its rows as the next even height does.
  Describe(1, Shot{3, 5, 16, false, 0});
  process_->DoIndices(1, &start, &end, &step, false);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(step, -2);
  Describe(1, Shot{3, 5, 16, false, 1});
  // The header still says there is no lens, so a start of 0 shows that the argument decides and
  // not the header.
  process_->DoIndices(1, &start, &end, &step, true);  // the lens argument: not turned over
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(step, 1);
  // DoIndices itself clears the interlace mode; no capture has been processed in this test. A
  // second call would therefore treat the frame as progressive.
  EXPECT_EQ(+store_->GetInfo(1)->Interlaced, 0);
}

TEST_F(ProcessTest, SaturationAndChop) {
  Start(400);
  state_->capture().ReferenceSubtract = true;
  const Shot shot{3, 2, 16};
  Describe(1, shot);
  Describe(0, shot);  // the reference, taken with the same window
  // The difference -30000 - 10000 = -40000 does not fit a 16-bit pixel and would wrap to 25536 if
  // it were not held at the lower limit.
  SetPixels(0, 3, 2, 10000);
  FillAll(0, shot, Raw16(-30000));
  EXPECT_TRUE(Run(0, 1));
  EXPECT_EQ(state_->variant(), morvane::kProcessSubtract);
  EXPECT_EQ(+store_->GetInfo(1)->RS, 1);
  EXPECT_EQ(Pixel(1, 1, 1), -32768);  // -40000 held

  // The same buffer is processed again with just this switch changed. The result is built from the
  // buffer and not from the pixels already in the frame, so nothing adds up between runs.
  config_->Misc.ChopNegativePixels = true;
  EXPECT_TRUE(Run(0, 1));
  EXPECT_EQ(Pixel(1, 1, 1), 0);
  FillAll(0, shot, Raw16(12000));
  EXPECT_TRUE(Run(0, 1));
  EXPECT_EQ(Pixel(1, 1, 1), 2000);  // positive pixels stay
}

// What one arrangement of the correction frames gives: the marks of the
// header and the variant.
struct MarkCase {
  const char* name;
  // Receives the live header of frame 1, after the reference and gain frames have been given
  // matching headers. A case therefore spoils one field to test one rule.
  std::function<void(ProcessTest&, ZEVHeader& frame)> arrange;
  int ac;  // 1: the calibration's level, -1 its negation, 0 none
  // For the reference and the gain alike, 1 means applied, -1 means requested but not matching,
  // and 0 means not requested or live video.
  int rs;
  int gc;
  int variant;
};

class ProcessMarksTest : public ProcessTest, public testing::WithParamInterface<MarkCase> {};

// Starts from correction frames that match frame 1, lets the case change them, processes one
// capture, and compares the marks left in the header and the variant chosen. A correction that
// does not match is dropped from the variant too, so a lone mismatch ends in kProcessNone.
TEST_P(ProcessMarksTest, MarksAndVariant) {
  const MarkCase& c = GetParam();
  Start(400);
  const Shot shot{6, 4, 15};
  ZEVHeader& frame = Describe(1, shot);
  // Place, camera gain and black level get distinct values before the headers are copied, so that
  // the correction frames agree with frame 1 in them until a case changes one.
  frame.Capture.CaptureLoc = POINT{16, 8};
  frame.Capture.CameraGainEffect[0] = 1.5;
  frame.Capture.CameraBlack[0] = 256;
  ZEVHeader reference = frame;
  store_->SetFrameHeader(0, reference);
  *store_->GetInfo(-1) = frame;  // the gain frame is valid from the start
  c.arrange(*this, frame);
  // Read after the case has run, because the case may create the calibration frame. Without one
  // the level is 0 and so is the expected mark; with one, the mark is the level, or its negation
  // on a mismatch.
  const int level = store_->ValidFrame(-2) ? store_->GetInfo(-2)->AC : 0;
  FillAll(0, shot, 500);
  Run(0, 1);
  const ZEVHeader& result = *store_->GetInfo(1);
  EXPECT_EQ(+result.AC, c.ac * level);
  EXPECT_EQ(+result.RS, c.rs);
  EXPECT_EQ(+result.GC, c.gc);
  EXPECT_EQ(state_->variant(), c.variant);
}

// Makes the calibration frame from frame 2, taken like frame 1 with a level
// of 12 counts, then lets `edit` change its header.
std::function<void(ProcessTest&, ZEVHeader&)> Calibration(std::function<void(ZEVHeader&)> edit = {}) {
  // The lambda keeps its own copy of edit, since it is stored in the parameter table and runs long
  // after this function has returned.
  return [edit](ProcessTest& t, ZEVHeader& frame) {
    t.store_->SetFrameHeader(2, frame);
    t.SetPixels(2, 6, 4, 12);
    // ASSERT_TRUE returns from this lambda alone, so after a failure the edit is skipped but the
    // test body goes on.
    ASSERT_TRUE(t.store_->SetCalibrationFrame(2));
    // The edit comes after the store has accepted the frame, so it changes the finished
    // calibration header and not the frame it was made from.
    if (edit) edit(*t.store_->GetInfo(-2));
  };
}

std::function<void(ProcessTest&, ZEVHeader&)> Request(bool gain, bool reference,
                                                      std::function<void(ProcessTest&)> edit = {}) {
  return [=](ProcessTest& t, ZEVHeader&) {
    t.state_->capture().GainCorrect = gain;
    t.state_->capture().ReferenceSubtract = reference;
    // Calling an empty std::function throws, so the default argument has to be tested first. The
    // edit runs last and can override the switches set above.
    if (edit) edit(t);
  };
}

// Gain and reference need a switch in the capture record, while the calibration cases set none: a
// valid calibration frame is enough to have it subtracted. Reference or calibration alone takes
// kProcessSubtract; gain or gamma takes kProcessOther.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProcessMarksTest,
    testing::Values(
        MarkCase{"nothing", Request(false, false), 0, 0, 0, morvane::kProcessNone},
        MarkCase{"gain", Request(true, false), 0, 0, 1, morvane::kProcessOther},
        MarkCase{"gain of another width",
                 Request(true, false, [](ProcessTest& t) { t.store_->GetInfo(-1)->Capture.CaptureSize.x = 7; }), 0, 0,
                 -1, morvane::kProcessNone},
        // The height is not compared.
        MarkCase{"gain of another height",
                 Request(true, false, [](ProcessTest& t) { t.store_->GetInfo(-1)->Capture.CaptureSize.y = 3; }), 0, 0,
                 1, morvane::kProcessOther},
        MarkCase{"gain from another place",
                 Request(true, false, [](ProcessTest& t) { t.store_->GetInfo(-1)->Capture.CaptureLoc.y = 9; }), 0, 0,
                 -1, morvane::kProcessNone},
        MarkCase{"gain of another depth",
                 Request(true, false, [](ProcessTest& t) { t.store_->GetInfo(-1)->Camera.PixelBits = 12; }), 0, 0, -1,
                 morvane::kProcessNone},
        MarkCase{"reference", Request(false, true), 0, 1, 0, morvane::kProcessSubtract},
        MarkCase{"reference from another place",
                 Request(false, true, [](ProcessTest& t) { t.store_->GetInfo(0)->Capture.CaptureLoc.x = 17; }), 0, -1,
                 0, morvane::kProcessNone},
        MarkCase{"no reference frame",
                 Request(false, true,
                         [](ProcessTest& t) {
                           ZEVHeader none = *t.store_->GetInfo(0);
                           // An empty size stands for no reference at all. The mark is still -1
                           // and not 0, because the subtraction was requested.
                           none.Capture.CaptureSize = POINT{0, 0};
                           t.store_->SetFrameHeader(0, none);
                         }),
                 0, -1, 0, morvane::kProcessNone},
        MarkCase{"gain and reference", Request(true, true), 0, 1, 1, morvane::kProcessOther},
        MarkCase{"calibration", Calibration(), 1, 0, 0, morvane::kProcessSubtract},
        MarkCase{"calibration at another gain", Calibration([](ZEVHeader& h) { h.Capture.CameraGainEffect[0] = 2.0; }),
                 -1, 0, 0, morvane::kProcessNone},
        MarkCase{"calibration at another black level",
                 Calibration([](ZEVHeader& h) { h.Capture.CameraBlack[0] = 250; }), -1, 0, 0, morvane::kProcessNone},
        MarkCase{"calibration with another lens", Calibration([](ZEVHeader& h) { h.Camera.Lens = false; }), -1, 0, 0,
                 morvane::kProcessNone},
        MarkCase{"calibration of another width", Calibration([](ZEVHeader& h) { h.Capture.CaptureSize.x = 5; }), -1, 0,
                 0, morvane::kProcessNone},
        MarkCase{"calibration from another place", Calibration([](ZEVHeader& h) { h.Capture.CaptureLoc.x = 0; }), -1, 0,
                 0, morvane::kProcessNone},
        MarkCase{"gamma", Request(false, false, [](ProcessTest& t) { t.state_->camera().Gamma = 2.2; }), 0, 0, 0,
                 morvane::kProcessOther},
        MarkCase{"live video clears every mark",
                 Request(true, true,
                         [](ProcessTest& t) {
                           // Capture method 3 selects live video. Gain, reference and calibration
                           // are all arranged here, so the zero marks come from the method and not
                           // from missing frames.
                           t.state_->capture().CaptureMethod = 3;
                           ASSERT_TRUE(t.store_->SetCalibrationFrame(1));
                         }),
                 0, 0, 0, morvane::kProcessRaw}),
    [](const testing::TestParamInfo<MarkCase>& info) {
      // GoogleTest accepts no spaces or punctuation in a parameter name, so "gain of another
      // width" becomes gain_of_another_width. Names that differ only in such characters would
      // collide, and duplicates are rejected.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The order is calibration, gain, gamma, reference, and the numbers tell it from others.
// Subtracting the reference before gamma would turn 4096 into 3996 and give 11442 in the first
// pixel instead of 11485.
TEST_F(ProcessTest, CorrectionsInTheirOrder) {
  Start(400);
  state_->capture().GainCorrect = true;
  state_->capture().ReferenceSubtract = true;
  state_->camera().Gamma = 2.0;
  const Shot shot{2, 1, 16};
  ZEVHeader& frame = Describe(1, shot);
  Describe(2, shot);
  store_->SetFrameHeader(0, frame);
  *store_->GetInfo(-1) = frame;
  // Changing the fraction bits sets the unit of the gain without breaking the match, which looks
  // at the camera's depth and not at this field.
  store_->GetInfo(-1)->PixelBitsFraction = 12;  // gain 1.0 = 4096
  SetPixels(2, 2, 1, 1000);
  ASSERT_TRUE(store_->SetCalibrationFrame(2));
  store_->GetFramePtr(-1)->p[0][0] = 2048;  // x 0.5
  store_->GetFramePtr(-1)->p[0][1] = 8192;  // x 2
  SetPixels(0, 2, 1, 100);
  // (9192 - 1000) * 0.5 = 4096 -> gamma 2: 32768 * sqrt(1/8) = 11585.2 -> 11585, - 100.
  // (9192 - 1000) * 2 = 16384 -> 32768 * sqrt(1/2) = 23170.5 -> 23170, - 100.
  Fill(0, 2, 1, [](int, int) { return 9192u; });
  Run(0, 1);
  EXPECT_EQ(state_->variant(), morvane::kProcessOther);
  EXPECT_EQ(Pixel(1, 0, 0), 11485);
  EXPECT_EQ(Pixel(1, 1, 0), 23070);
}

// An entry is 32768 * (|i| / 32768) ^ (1 / gamma) with the sign of i, cut to a whole number. For
// gamma 2, 8192 is a quarter of the range, its root is one half, and the entry is 16384; 32767
// gives about 32767.5 and stays 32767.
TEST_F(ProcessTest, GammaTable) {
  Start(400);
  const struct {
    double gamma;
    int index;
    int value;
  } kCases[] = {
      {2.0, 8192, 16384},
      {2.0, -8192, -16384},
      {2.0, 32767, 32767},
      {2.0, -32768, -32768},
      {2.0, 0, 0},
      {0.5, 16384, 8192},
      {1.0, 12345, 12345},
      {1.0, -7, -7},
      // A gamma that has no usable inverse gives the identity instead of
      // NaN or infinity.
      {0.0, 5000, 5000},
      {-2.0, 5000, 5000},
      {NAN, -5000, -5000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.gamma << " " << c.index);
    state_->camera().Gamma = c.gamma;
    // The table does not follow the record by itself; it is rebuilt here directly, without a
    // capture.
    process_->MakeGammaLUT();
    // The table pointer stands at the entry for 0, so valid indices run from -32768 to 32767.
    EXPECT_EQ(state_->gamma_table()[c.index], c.value);
  }
}

TEST_F(ProcessTest, GammaOneLeavesGammaOff) {
  Start(400);
  state_->camera().Gamma = 1.0;
  Describe(1, Shot{});
  Run(0, 1);
  EXPECT_FALSE(state_->gamma());
  EXPECT_EQ(state_->variant(), morvane::kProcessNone);
  // Gain selects the same variant as gamma would, so from here on the variant cannot show whether
  // gamma is in use and the flag has to be checked itself.
  state_->capture().GainCorrect = true;
  *store_->GetInfo(-1) = *store_->GetInfo(1);
  Run(0, 1);
  EXPECT_FALSE(state_->gamma());
  EXPECT_EQ(state_->variant(), morvane::kProcessOther);  // for the gain alone
}

// The bitmap is made in the same pass only for the 2-D view of the frame
// alone, and not when the frame still changes after the pass.
TEST_F(ProcessTest, WhenTheBitmapIsMadeInTheSamePass) {
  const struct {
    const char* name;
    std::function<void(ProcessTest&)> arrange;
    bool made;
  } kCases[] = {
      {"plain frame", [](ProcessTest&) {}, true},
      {"frame and colour bar view", [](ProcessTest& t) { t.beam_.display.BeamDisplay = 1; }, true},
      {"automatic magnification", [](ProcessTest& t) { t.beam_.display.ScaleType = 5; }, false},
      {"difference view", [](ProcessTest& t) { t.beam_.display.BeamDisplay = 5; }, false},
      {"3-D view", [](ProcessTest& t) { t.beam_.display.BeamView2D = false; }, false},
      {"calibration subtracted", [](ProcessTest& t) { ASSERT_TRUE(t.store_->SetCalibrationFrame(2)); }, false},
      {"smoothing", [](ProcessTest& t) { t.state_->capture().Convolution = 1; }, false},
      {"chop", [](ProcessTest& t) { t.config_->Misc.ChopNegativePixels = true; }, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(400, 12);
    const Shot shot{6, 5, 12};
    Describe(1, shot);
    Describe(2, shot);
    // Comes after both headers are written, because the calibration case makes its frame from
    // frame 2.
    c.arrange(*this);
    FillAll(0, shot, 100);
    // The fill marks bitmap bytes that were not drawn. Its size uses the store's row width, the
    // same stride Bitmap indexes with, times the 48 rows Start asks for by default.
    std::memset(store_->GetWinGPtr(), 0xEE, static_cast<size_t>(store_->GetGenericWidth()) * 48);
    // The flag works both ways: going in it asks for the bitmap, coming out it tells whether this
    // pass made it.
    bool bitmap = true;
    EXPECT_TRUE(process_->DoProcess(0, 1, 0, true, bitmap));
    EXPECT_EQ(bitmap, c.made);
    const std::vector<unsigned char> table = StoreTable(0);
    // The 12-bit value 100 is stored as 800, and at magnification 0 the table index is 800 >> 7 =
    // 6.
    EXPECT_EQ(Bitmap(3, 2), c.made ? table[morvane::kLUTHalf + (800 >> 7)] : 0xEE);
  }
}

TEST_F(ProcessTest, SmoothingFiltersTheResultFromTheTemporaryFrame) {
  Start(400);
  state_->capture().Convolution = 1;
  const Shot shot{5, 5, 16};
  ZEVHeader& header = Describe(1, shot);
  header.AC = 0;
  // A single bright pixel shows the reach of the kernel: each 3 x 3 neighbourhood that contains it
  // averages to 900 / 9 = 100, while that of the corner (0, 0) does not contain it and stays 0.
  Fill(0, 5, 5, [](int x, int y) { return x == 2 && y == 2 ? 900u : 0u; });
  bool bitmap = true;
  EXPECT_TRUE(process_->DoProcess(0, 1, 0, true, bitmap));
  // Smoothing changes the frame after the pass, so the bitmap asked for is refused.
  EXPECT_FALSE(bitmap);
  EXPECT_EQ(Pixel(1, 2, 2), 100);  // 900 / 9
  EXPECT_EQ(Pixel(1, 1, 1), 100);
  EXPECT_EQ(Pixel(1, 0, 0), 0);
  EXPECT_EQ(Pixel(-5, 2, 2), 900);  // unsmoothed in the temporary frame
  EXPECT_EQ(+store_->GetInfo(-5)->Capture.CaptureSize.x, 5);
  // A kernel number without a kernel does not smooth.
  state_->capture().Convolution = 7;
  // Without a usable kernel the result goes into frame 1 unsmoothed, so the peak of 900 returns
  // although the previous run left 100 there.
  EXPECT_TRUE(Run(0, 1));
  EXPECT_EQ(Pixel(1, 2, 2), 900);
  state_->capture().Convolution = -1;
  EXPECT_TRUE(Run(0, 1));
  EXPECT_EQ(Pixel(1, 2, 2), 900);
}

TEST_F(ProcessTest, LiveVideoDrawsTheBitmapOnly) {
  for (const int model : {300, 400}) {
    SCOPED_TRACE(model);
    Start(model, model == 300 ? 8 : 12);
    state_->capture().CaptureMethod = 3;
    beam_.display.Scale = 1;
    // The scale was changed after the processor was built, so the table has to be made anew;
    // otherwise the pixels would be looked up in a table of another magnification.
    process_->MakeLUT();
    const Shot shot{4, 3, model == 300 ? 8 : 12};
    Describe(-3, shot);
    // Each column has its own value. At x = 3 the buffer holds 30, which gives index 30 << 1 = 60
    // on the byte board and (30 << 3) >> 6 = 3 for the 12-bit camera.
    Fill(0, 4, 3, [](int x, int) { return 10u * x; });
    bool bitmap = false;  // the bitmap is drawn all the same
    EXPECT_TRUE(process_->DoProcess(0, -3, 0, true, bitmap));
    EXPECT_EQ(state_->variant(), morvane::kProcessRaw);
    const std::vector<unsigned char> table = StoreTable(1);
    for (int x = 0; x < 4; ++x) {
      // A byte at x2 indexes its value << 1; a 12-bit value (<< 3) >> 6.
      const int index = model == 300 ? (10 * x) << 1 : ((10 * x) << 3) >> 6;
      EXPECT_EQ(Bitmap(x, 1), table[morvane::kLUTHalf + index]) << x;
    }
  }
}

// The table is built and indexed at one magnification held to 0..4.
TEST_F(ProcessTest, DisplayTableAndItsIndexUseOneMagnification) {
  Start(400, 16);
  const Shot shot{3, 2, 16};
  Describe(1, shot);
  FillAll(0, shot, 32767);
  beam_.display.Scale = 5;  // the range allows 5; the table covers 0..4
  process_->MakeLUT();
  std::vector<unsigned char> expected = StoreTable(4);
  // The table pointer stands in the middle, with negative pixel values below it, so both halves
  // are copied for the comparison.
  EXPECT_EQ(std::vector<unsigned char>(state_->lut() - morvane::kLUTHalf, state_->lut() + morvane::kLUTHalf), expected);
  Run(0, 1, 0, true, true);
  // The shift is 7 minus the magnification. Held at 4 it gives 32767 >> 3 = 4095; an unheld 5
  // would give 8191, an index the table for 4 was not built for.
  EXPECT_EQ(Bitmap(1, 1), expected[morvane::kLUTHalf + (32767 >> 3)]);

  // Live video under automatic magnification shows at x1 whatever the scale.
  state_->capture().CaptureMethod = 3;
  beam_.display.ScaleType = 5;
  beam_.display.Scale = 3;
  Describe(-3, shot);
  Run(0, -3);  // the variant is live video from now on
  // Has to stand between the two runs: the first makes live video the current variant, which this
  // call goes by, and the second draws with the table built here.
  process_->MakeLUT();
  expected = StoreTable(0);
  Run(0, -3);
  // Index 32767 >> 7 = 255 belongs to x1. Following the scale of 3 would give 32767 >> 4 = 2047
  // instead.
  EXPECT_EQ(Bitmap(1, 1), expected[morvane::kLUTHalf + (32767 >> 7)]);
}

TEST_F(ProcessTest, TheBitmapIsClippedToItsSize) {
  Start(400, 12, 4, 3);  // a bitmap of 4 x 3
  const Shot shot{9, 7, 12};
  Describe(1, shot);
  FillAll(0, shot, 4095);
  Run(0, 1, 0, true, true);
  // The last pixel of the capture lies well outside the 4 x 3 bitmap, so clipping the bitmap must
  // not shorten the pass over the frame.
  EXPECT_EQ(Pixel(1, 8, 6), 32760);  // the frame is whole
  EXPECT_EQ(Bitmap(3, 2), StoreTable(0)[morvane::kLUTHalf + (32760 >> 7)]);
}

// A header from a damaged information block: sizes beyond the frame are cut
// to it, and nothing is read or written outside the buffer and the frame.
TEST_F(ProcessTest, OversizedCapturesAreCutToTheFrame) {
  Start(400);
  const Shot shot{3000, 2100, 16};
  Describe(1, shot);
  Fill(0, 3000, 2, [](int x, int) { return static_cast<unsigned>(x); });
  EXPECT_TRUE(Run(0, 1));
  // Column 2047 is the last one a frame keeps of the 3000 described, and it holds its own column
  // number from the buffer.
  EXPECT_EQ(Pixel(1, 2047, 0), 2047);
  Describe(1, Shot{-4, 3, 16});
  EXPECT_FALSE(Run(0, 1));  // no buffer rows of a negative width
}

TEST_F(ProcessTest, AMissingBufferOrFrameLeavesTheFrameAlone) {
  Start(400);
  const Shot shot{3, 2, 16};
  Describe(1, shot);
  // A known value in the frame shows whether a failed call wrote to it.
  SetPixels(1, 3, 2, 55);
  config_->SetCaptureBuffer(1, nullptr, nullptr);
  EXPECT_FALSE(Run(1, 1));
  EXPECT_FALSE(Run(7, 1));  // no such buffer
  EXPECT_EQ(Pixel(1, 1, 1), 55);
  // Start puts frames 1 to 3 in use, so index 9 has a valid buffer but no frame to go to.
  EXPECT_FALSE(Run(0, 9));  // no such frame
}

TEST_F(ProcessTest, CompanionModeTakesTheConsolesCalibrationLevel) {
  Start(400);
  morvane::SetHeliVex3(true);
  const Shot shot{6, 4, 16};
  Describe(1, shot);
  auto* bytes = reinterpret_cast<unsigned char*>(buffers_[0].data());
  // Counted in bytes: 6 x 4 pixels of two bytes take 48, and the level follows 0x54 = 84 bytes
  // later, at 132.
  const std::size_t offset = 2 * 6 * 4 + 0x54;
  bytes[offset] = 0x00;
  // The word is read with its high byte first, so 00 01 02 03 becomes 0x00010203. The other byte
  // order would give 0x03020100.
  bytes[offset + 1] = 0x01;
  bytes[offset + 2] = 0x02;
  bytes[offset + 3] = 0x03;
  Run(0, 1);
  EXPECT_EQ(+store_->GetInfo(1)->AC, 0x010203);
  // A capture so large that the word would lie past the buffer keeps the
  // calibration frame's mark.
  Describe(1, Shot{2048, 2048, 16});
  Run(0, 1);
  // No calibration frame was made in this test, so the mark falls back to 0, and the level from
  // the previous run does not linger.
  EXPECT_EQ(+store_->GetInfo(1)->AC, 0);
}

TEST_F(ProcessTest, NotificationsRefreshTheRecordsAndTheTable) {
  Start(400);
  for (const UINT message : {morvane::kCameraChanged, morvane::kCaptureChanged, morvane::kComputationsChanged,
                             morvane::kDisplayChanged, morvane::kColorScaleChanged}) {
    TEventHandler::TEventInfo info(message);
    EXPECT_TRUE(process_->Find(info)) << std::hex << message;
  }
  // A change of the miscellaneous settings has no handler here, so Find reports false for it.
  TEventHandler::TEventInfo other(morvane::kMiscChanged);
  EXPECT_FALSE(process_->Find(other));

  // Find has to come before Dispatch on the same info object, because Dispatch calls the handler
  // that Find looked up.
  auto notify = [this](UINT message) {
    TEventHandler::TEventInfo info(message);
    ASSERT_TRUE(process_->Find(info));
    EXPECT_EQ(process_->Dispatch(info, message, 0), 0);
  };
  // The processor works on its own copy of the record. Flipping the copy makes it differ from the
  // configuration, so equality afterwards proves that the notification copied it again.
  state_->capture().Average = !config_->Capture.Average;
  notify(morvane::kCaptureChanged);
  EXPECT_EQ(state_->capture().Average, config_->Capture.Average);  // the configuration's record again
  // The other direction: the configuration changes, and the processor's copy follows once it is
  // notified.
  config_->Camera.Gamma = 1.8;
  notify(morvane::kCameraChanged);
  EXPECT_EQ(+state_->camera().Gamma, 1.8);
  beam_.display.Scale = 2;
  beam_.scale_base = 40;
  // The display notification alone has to rebuild the table; neither MakeLUT nor a capture is run
  // before the comparison.
  notify(morvane::kDisplayChanged);
  EXPECT_EQ(std::vector<unsigned char>(state_->lut() - morvane::kLUTHalf, state_->lut() + morvane::kLUTHalf),
            StoreTable(2));
}

}  // namespace
}  // namespace morvane_test
