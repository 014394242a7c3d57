// The frame store: frame indices and validity, headers, growth of the frame
// array and running out of memory, and the settings notifications.
#include "morvane/frame_store/framebuf.h"

#include <cstring>

#include <gtest/gtest.h>

#include "morvane/records/app_settings.h"
#include "testing/morvane/framebuf_fixture.h"
#include "platform/win/system_time.h"
#include "testing/message_pump.h"

namespace morvane_test {
namespace {

bool AllZero(const ZEVHeader& header) {
  static const ZEVHeader zero{};
  return std::memcmp(&header, &zero, sizeof header) == 0;
}

TEST_F(FrameBufferTest, NewStoreHasOnlyTheAlwaysValidSpecialFrames) {
  TFrameBuffer& store = Build(128, 120, 8);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 0);
  EXPECT_EQ(store.GetMaxFrameArray(), 20);

  const struct {
    int frame;
    bool valid;
  } kCases[] = {
      {1, false},   // n = 0: no numbered frame in use
      {0, false},   // reference: capture size 0
      {-1, true},   // gain: unity from the start
      {-2, false},  // calibration: capture size 0
      {-3, false},  // live: a header only
      {-4, true},   // post-processing
      {-5, true},   // temporary
      {-6, false}, {21, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(store.ValidFrame(c.frame), c.valid);
    EXPECT_EQ(store.GetFramePtr(c.frame) != nullptr, c.valid);
  }

  // Unity gain in the 8-bit fixed point, over all 2048 x 2048 pixels.
  TFrame<short>* gain = store.GetFramePtr(-1);
  EXPECT_EQ(gain->p[0][0], 1 << 7);
  EXPECT_EQ(gain->p[1000][7], 1 << 7);
  EXPECT_EQ(gain->p[2047][2047], 1 << 7);

  EXPECT_TRUE(AllZero(*store.GetInfo(-3)));
  const ZEVHeader* generic = store.GetInfo(7);
  EXPECT_EQ(generic, store.GetInfo(0));  // invalid frames answer the generic header
  EXPECT_STREQ(generic->HeaderVersion, "m4.00");
  EXPECT_EQ(+generic->PixelBitsFraction, 7);
  EXPECT_EQ(+generic->Capture.CaptureSize.x, 128);
  EXPECT_EQ(+generic->Flags, 0);
  EXPECT_STREQ(generic->Camera.CAMFile, config_->Camera.CAMFile);
}

TEST_F(FrameBufferTest, GenericHeaderTakesTheLocalTimeOfTheLayersClock) {
  testing_kit::VirtualTime time;
  SYSTEMTIME pinned{2028, 5, 0, 24, 9, 5, 3, 70};
  FILETIME file_time{};
  ASSERT_TRUE(SystemTimeToFileTime(&pinned, &file_time));
  time.clock().SetFileTime((std::uint64_t{file_time.dwHighDateTime} << 32) | file_time.dwLowDateTime);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  TFrameBuffer& store = Build();
  const ZEVHeader& header = *store.GetInfo(4);
  EXPECT_EQ(+header.Date.Year, local.wYear);
  EXPECT_EQ(+header.Date.Month, local.wMonth);
  EXPECT_EQ(+header.Date.Day, local.wDay);
  EXPECT_EQ(+header.Time.ti_hour, local.wHour);
  EXPECT_EQ(+header.Time.ti_min, 5);
  EXPECT_EQ(+header.Time.ti_sec, 3);
  EXPECT_EQ(+header.Time.ti_hund, 7);
}

TEST_F(FrameBufferTest, DemoModeMarksTheGenericHeader) {
  morvane::SetDemoInterval(1);
  TFrameBuffer& store = Build();
  EXPECT_EQ(+store.GetInfo(5)->Flags, 1);
  EXPECT_EQ(+store.GetInfo(-5)->Flags, 1);
}

TEST_F(FrameBufferTest, NumberedFramesAreValidUpToTheFrameCount) {
  TFrameBuffer& store = Build();
  UseFrames(3);
  EXPECT_TRUE(store.ValidFrame(1));
  EXPECT_TRUE(store.ValidFrame(3));  // never filled, still valid
  EXPECT_FALSE(store.ValidFrame(4));
  // The store's own answers reach the configuration's forwarding calls.
  EXPECT_TRUE(config_->ValidFrame(3));
  EXPECT_EQ(config_->GetFramePtr(2), store.GetFramePtr(2));
  EXPECT_EQ(config_->GetBitmapBuffer(), store.GetWinGPtr());
}

TEST_F(FrameBufferTest, HeadersAndValidMarksFollowTheIndexScheme) {
  TFrameBuffer& store = Build();
  UseFrames(3);
  ZEVHeader header = *store.GetInfo(1);
  header.AC = 77;
  header.Capture.CaptureSize = POINT{10, 10};

  store.SetFrameHeader(2, header);
  EXPECT_EQ(+store.GetInfo(2)->AC, 77);
  store.SetFrameHeader(0, header);  // the reference takes it and becomes valid
  EXPECT_TRUE(store.ValidFrame(0));
  EXPECT_EQ(+store.GetInfo(0)->AC, 77);
  store.SetFrameHeader(-3, header);
  EXPECT_EQ(+store.GetInfo(-3)->AC, 77);
  store.SetFrameHeader(-1, header);  // ignored
  store.SetFrameHeader(4, header);   // beyond n: ignored
  EXPECT_NE(+store.GetInfo(-1)->AC, 77);

  store.ValidateFrame(3, true);
  store.ValidateFrame(4, true);  // beyond n
  store.ValidateFrame(-1, true);
  EXPECT_TRUE(store.GetFrameValidMark(3));
  EXPECT_FALSE(store.GetFrameValidMark(4));
  store.ValidateFrame(3, false);
  EXPECT_FALSE(store.GetFrameValidMark(3));
}

TEST_F(FrameBufferTest, NextAvailableFrameGrowsOneFrameBeforeTheEnd) {
  TFrameBuffer& store = Build();
  EXPECT_EQ(store.GetNextAvailFrame(18), 19);
  EXPECT_EQ(store.GetMaxFrameArray(), 20);
  EXPECT_EQ(store.GetNextAvailFrame(19), 20);
  EXPECT_EQ(store.GetMaxFrameArray(), 25);
  UseFrames(25);
  EXPECT_TRUE(store.ValidFrame(25));
  EXPECT_STREQ(store.GetInfo(25)->HeaderVersion, "m4.00");

  // Out of memory: the array stays and the run wraps to frame 1.
  ScopedFrameMemoryLimits none(AllowFrames(0));
  EXPECT_EQ(store.GetNextAvailFrame(24), 1);
  EXPECT_EQ(store.GetMaxFrameArray(), 25);
}

TEST_F(FrameBufferTest, GrowthStopsAtTheFrameMemoryLimit) {
  ScopedFrameMemoryLimits limit(morvane::FrameMemoryLimits{22, {}});
  TFrameBuffer& store = Build();
  EXPECT_EQ(store.GetNextAvailFrame(19), 20);
  EXPECT_EQ(store.GetMaxFrameArray(), 22);
  EXPECT_EQ(store.GetNextAvailFrame(21), 1);
}

TEST_F(FrameBufferTest, FramesThatCannotBeAllocatedAreLeftOut) {
  // Calibration, gain, post-processing, reference, temporary, summing, then
  // the numbered frames: the gain frame's allocation fails, and the array
  // ends after ten frames.
  int calls = 0;
  ScopedFrameMemoryLimits limits(morvane::FrameMemoryLimits{0, [&calls] {
                                                              ++calls;
                                                              return calls != 2 && calls <= 16;
                                                            }});
  TFrameBuffer& store = Build();
  EXPECT_FALSE(store.ValidFrame(-1));
  EXPECT_TRUE(store.ValidFrame(-4));
  EXPECT_TRUE(store.ValidFrame(-5));
  EXPECT_NE(store.GetSummingAverageFrame(), nullptr);
  EXPECT_EQ(store.GetMaxFrameArray(), 10);
  EXPECT_EQ(store.GetNextAvailFrame(9), 1);  // cannot grow: wraps
  // The missing gain frame makes gain generation do nothing.
  UseFrames(1);
  Fill(1, 4, 4, [](int, int) { return 100; });
  store.SetGainFrame(1);
  EXPECT_FALSE(store.ValidFrame(-1));
}

TEST_F(FrameBufferTest, CameraChangeMakesEveryFrameAnew) {
  TFrameBuffer& store = Build();
  UseFrames(2);
  Fill(1, 8, 8, [](int x, int y) { return x + y; });
  ASSERT_TRUE(store.SetCalibrationFrame(1));
  status_bar_.current_frame = 2;

  // Only the frame count changes: everything stays.
  CameraStruct camera = config_->GetCamera();
  camera.NumberFrames = 9;
  config_->SetCamera(camera, false);
  PumpNotifications();
  EXPECT_EQ(config_->GetMaxNumberFrames(), 2);
  EXPECT_EQ(store.GetFramePtr(1)->p[7][7], 14);
  EXPECT_TRUE(store.ValidFrame(-2));

  // Another camera file: frames, calibration and gain are made anew.
  Fill(-1, 4, 4, [](int, int) { return 5; });
  camera.CAMFile[0] = 'X';
  config_->SetCamera(camera, false);
  PumpNotifications();
  EXPECT_EQ(config_->GetMaxNumberFrames(), 0);
  EXPECT_FALSE(store.ValidFrame(-2));
  EXPECT_EQ(store.GetFramePtr(-1)->p[0][0], 1 << 7);
  EXPECT_EQ(status_bar_.current_frame, 1);
  UseFrames(1);
  EXPECT_EQ(store.GetFramePtr(1)->p[7][7], 0);
  EXPECT_STREQ(store.GetInfo(1)->Camera.CAMFile, config_->Camera.CAMFile);
}

TEST_F(FrameBufferTest, CaptureChangeRebuildsTheGenericHeader) {
  TFrameBuffer& store = Build();
  CaptureStruct capture = config_->GetCapture();
  capture.AverageFrames = 33;
  config_->SetCapture(capture);
  PumpNotifications();
  EXPECT_EQ(+store.GetInfo(9)->Capture.AverageFrames, 33);
}

TEST_F(FrameBufferTest, StickyCommentGoesIntoTheFrames) {
  TFrameBuffer& store = Build();
  UseFrames(3);
  status_bar_.current_frame = 2;

  const struct {
    int mode;
    const char* comment;
    int first, last;  // frames that get it
    int mode_after;
  } kCases[] = {
      {1, "into all", 1, 3, 0},
      {-1, "into the current one", 2, 2, 0},
      {2, "kept on", 1, 3, 2},
      {1, "", 1, 3, 0},  // an empty comment clears the comment flag
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    for (int f = 1; f <= 3; ++f) std::strcpy(store.GetInfo(f)->CommentLine, "old");
    config_->SetSticky(c.mode, c.comment);
    PumpNotifications();
    for (int f = 1; f <= 3; ++f) {
      const bool gets = f >= c.first && f <= c.last;
      EXPECT_STREQ(store.GetInfo(f)->CommentLine, gets ? c.comment : "old") << f;
      if (gets) {
        EXPECT_EQ((store.GetInfo(f)->Flags & 2) != 0, c.comment[0] != '\0') << f;
      }
    }
    EXPECT_EQ(+config_->GetMisc().StickyComment, c.mode_after);
  }
}

}  // namespace
}  // namespace morvane_test
