#include "components/capture/processing/capture_window.h"

#include <gtest/gtest.h>

namespace components::capture {
namespace {

TEST(CaptureWindow, AWindowIsRefusedWhenItsWalkedRowsDoNotFitTheBuffer) {
  const CaptureSource board{8388608, 2};     // the 16-bit boards
  const CaptureSource board300{4194304, 1};  // the first-generation 8-bit board
  const CaptureSource console{30752, 2, 124, 124};
  const CaptureSource none{};
  const struct {
    int width, height;
    CaptureSource source;
    const char* refusal;  // empty: taken
  } cases[] = {
      {632, 480, board, ""},
      {2048, 2048, board, ""},  // exactly the buffer
      {4096, 2048, board,
       "Camera frame size (4096x2048) needs 16777216 bytes (2048 rows of 2-byte samples) of the frame grabber's "
       "8388608"},
      // The walk rounds an odd height up: one row more than the window.
      {4100, 1023, board300,
       "Camera frame size (4100x1023) needs 4198400 bytes (1024 rows of 1-byte samples) of the frame grabber's "
       "4194304"},
      {4096, 1023, board300, ""},
      {2147483647, 2147483647, board,
       "Camera frame size (2147483647x2147483647) needs 9223372032559808512 bytes (2147483648 rows of 2-byte samples) "
       "of the frame grabber's 8388608"},
      {0, 480, board, ""},
      {-1, 480, board, "Camera frame size (-1x480) is not a frame size"},
      {640, -480, none, "Camera frame size (640x-480) is not a frame size"},
      {100000, 100000, none, ""},  // no buffer to check against: the frame store decides
      {124, 124, console, ""},
      {632, 480, console, "Camera frame size (632x480) does not match the camera console's frame (124x124)"},
      {62, 62, console, "Camera frame size (62x62) does not match the camera console's frame (124x124)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(WindowRefusal(c.width, c.height, c.source), c.refusal);
  }
}

TEST(CaptureWindow, TheRoadReadsOnlyTheWholeRowsTheBufferHolds) {
  EXPECT_EQ(SourceRows(632, {8388608, 2}), 6636);
  EXPECT_EQ(SourceRows(4100, {4194304, 1}), 1023);  // not the 1,024 an odd 1,023 walks
  EXPECT_EQ(SourceRows(632, {30752, 2}), 24);       // the console's frame read as a wide window
  EXPECT_EQ(SourceRows(0, {30752, 2}), 0);
  EXPECT_EQ(SourceRows(-5, {30752, 2}), 0);
  EXPECT_EQ(SourceRows(1, {~std::size_t{0}, 1}), 2147483647);
  EXPECT_EQ(WalkedRows(1023), 1024);
  EXPECT_EQ(WalkedRows(2147483647), 2147483648LL);
}

}  // namespace
}  // namespace components::capture
