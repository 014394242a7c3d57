// The frame store: numbering, the special entries, growing and shrinking, the
// generic header.
#include <gtest/gtest.h>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "platform/vcl/application.h"

namespace {

namespace cap = components::capture;
using components::display::kFlagComplete;
using components::display::TVCLFrame;

// Frames of 16 x 12, that is 192 pixels. A frame's table entry is its index + 6: the special
// frames -6 to 0 take entries 0 to 6 and frame 1 takes entry 7.
class FrameStore : public ::testing::Test {
 protected:
  FrameStore() : capture(nullptr) {
    capture.Capture.CaptureSize = {16, 12};
    capture.Camera.PixelBits = 12;
    capture.AllocateFrameArray();
  }
  void SetComplete(int index) { capture.GetFrame(index)->GetHeader()->Flags |= kFlagComplete; }
  vcl::TApplication app;
  cap::TCapture capture;
};

void ExpectFrameError165(cap::TCapture& capture, int index) {
  try {
    capture.GetFrame(index);
    ADD_FAILURE() << "index " << index << " gave a frame";
  } catch (const cap::EFrameError& e) {
    EXPECT_EQ(e.Code, 165);
    EXPECT_STREQ(e.what(), "");
  }
}

TEST_F(FrameStore, NumbersFramesFromOneAndRefusesIndicesThatNameNoFrame) {
  // The call does more than return a number: it adds the frame, which is why GetFrame(1) works
  // right after it.
  EXPECT_EQ(capture.GetNextFrameNumber(), 1);
  const auto* header = capture.GetFrame(1)->GetHeader();
  EXPECT_EQ(header->StoreNumber, 1);
  EXPECT_EQ(header->Flags, 0);
  EXPECT_EQ(header->Width, 16);
  EXPECT_EQ(header->Height, 12);
  EXPECT_STREQ(header->Version, "f3.00");
  EXPECT_STREQ(header->VersionCopy, "f3.00");
  // A new frame exists but holds no data yet: HasData goes by kFlagComplete in the header.
  EXPECT_FALSE(capture.HasData(1));

  // Numbers 128 and 256 would not survive in a signed or unsigned byte, so they show that
  // StoreNumber is wider.
  capture.SetFrameArraySize(260);
  EXPECT_EQ(capture.GetFrame(128)->GetHeader()->StoreNumber, 128);
  EXPECT_EQ(capture.GetFrame(256)->GetHeader()->StoreNumber, 256);
  SetComplete(256);
  EXPECT_TRUE(capture.HasData(256));
  EXPECT_EQ(capture.GetFrame(capture.FrameCount), capture.GetFrame(260));
  // -4 and -5 have table entries, but GetFrame does not hand them out. -7 lies below the table and
  // FrameCount + 1 above the last frame.
  for (int index : {-4, -5, -7, capture.FrameCount + 1}) ExpectFrameError165(capture, index);
  for (int index : {-6, -3, -2, -1, 0}) EXPECT_NE(capture.GetFrame(index), nullptr) << index;
  EXPECT_EQ(capture.AccumulatorFrame, capture.FrameTable[1]);
}

TEST_F(FrameStore, HidesTheAccumulatorAndTheReferenceInConsoleMode) {
  // Goes through FrameTable because GetFrame throws for -4 and -5. All four get the flag, so a
  // false from HasData below is due to the index or the mode.
  for (int index : {-6, -5, -4, -3}) capture.FrameTable[index + 6]->GetHeader()->Flags = kFlagComplete;
  EXPECT_TRUE(capture.HasData(-6));
  EXPECT_TRUE(capture.HasData(-3));
  EXPECT_FALSE(capture.HasData(-5));
  EXPECT_FALSE(capture.HasData(-4));
  EXPECT_FALSE(capture.HasData(-7));
  capture.HelivexMode = true;
  EXPECT_FALSE(capture.HasData(-3));
  EXPECT_TRUE(capture.HasData(-6));
}

TEST_F(FrameStore, ShrinksFromTheTopAndLeavesTheSpecialFrames) {
  capture.SetFrameArraySize(3);
  SetComplete(-3);
  TVCLFrame<int>* reference = capture.GetFrame(-3);
  capture.SetFrameArraySize(5);
  EXPECT_EQ(capture.GetFrame(4)->GetHeader()->StoreNumber, 4);
  EXPECT_EQ(capture.GetFrame(5)->GetHeader()->StoreNumber, 5);
  TVCLFrame<int>* kept = capture.GetFrame(2);
  capture.SetFrameArraySize(2);
  EXPECT_EQ(capture.FrameCount, 2);
  // The same pointer as before: shrinking frees the frames above the new count and does not move
  // those below it.
  EXPECT_EQ(capture.GetFrame(2), kept);
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(capture.FrameTable[i + 6], nullptr);
  EXPECT_EQ(capture.GetNextFrameNumber(), 3);  // numbering goes on from the new count

  capture.SetFrameArraySize(-3);  // never frees a special frame
  EXPECT_EQ(capture.FrameCount, 0);
  // With false the special frames stay. With true they are freed as well, and AccumulatorFrame, a
  // second pointer to entry 1, has to become null with them.
  capture.DeAllocateFrameArray(false);
  EXPECT_EQ(capture.GetFrame(-3), reference);
  EXPECT_TRUE(capture.HasData(-3));
  capture.DeAllocateFrameArray(true);
  for (int i = -6; i <= 0; ++i) EXPECT_EQ(capture.FrameTable[i + 6], nullptr);
  EXPECT_EQ(capture.AccumulatorFrame, nullptr);
}

TEST_F(FrameStore, SetFrameCopiesHeaderAndPixelsAndRefusesALargerFrame) {
  TVCLFrame<int>* calibration = capture.GetFrame(-6);
  calibration->GetHeader()->Flags = kFlagComplete | 0x08;
  // Index 191 is the last pixel, so a copy that stops short would miss it.
  calibration->GetData()[16 * 12 - 1] = 77;
  capture.SetFrame(-3, calibration);
  EXPECT_EQ(capture.GetFrame(-3)->GetHeader()->Flags, kFlagComplete | 0x08);
  EXPECT_EQ(capture.GetFrame(-3)->GetData()[16 * 12 - 1], 77);

  TVCLFrame<int> larger(20, 20);
  larger.GetHeader()->Width = 20;
  larger.GetHeader()->Height = 20;
  // 400 pixels do not fit into 192. The refusal comes before the copy, so the 77 stored earlier is
  // still there.
  EXPECT_THROW(capture.SetFrame(-3, &larger), cap::EFrameError);
  EXPECT_EQ(capture.GetFrame(-3)->GetData()[16 * 12 - 1], 77);
}

TEST_F(FrameStore, GenericHeadersDifferOnlyInTheirTime) {
  // Set after the frame array was made: the generic header takes the settings as they are at the
  // call.
  capture.Capture.CaptureResolution = 1;
  capture.Camera.PixelHScale = 6.7;
  const auto a = capture.GetGenericHeader();
  EXPECT_EQ(a.PixelBits, 12);
  EXPECT_EQ(a.CaptureResolution, 1);
  EXPECT_EQ(a.PixelHScale, 6.7);
  EXPECT_EQ(a.StoreNumber, 0);
  EXPECT_EQ(a.Flags, 0);
  EXPECT_FALSE(a.Exclude);
}

TEST_F(FrameStore, AFullTableRefusesTheNextFrame) {
  // At this count both ways of adding one more frame throw, and the count stays as it was.
  capture.FrameCount = 262151;  // the entries stay empty: only the count is looked at
  EXPECT_THROW(capture.GetNextFrame(), cap::EFrameError);
  EXPECT_THROW(capture.SetFrameArraySize(262152), cap::EFrameError);
  EXPECT_EQ(capture.FrameCount, 262151);
  // Back to 0 before teardown, since no frames stand behind the count.
  capture.FrameCount = 0;
}

}  // namespace
