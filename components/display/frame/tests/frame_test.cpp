// The frame type: one block per frame, the header's size bounding every
// access, and headers that do not fit the block refused.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "components/display/frame/frame.h"
#include "platform/vcl/exceptions.h"

namespace components::display {
namespace {

std::string AccessMessage(auto&& call) {
  try {
    call();
  } catch (const vcl::EAccessViolation& e) {
    return e.Message;
  }
  return "no exception";
}

TEST(Frame, ANewFrameHasOneBlockAndAZeroHeaderButItsVersionAndSize) {
  TVCLFrame<int> frame(1, 1);
  EXPECT_EQ(frame.BlockWords(), 542u);
  ASSERT_NE(frame.GetHeader(), nullptr);
  const VCLHeader& h = *frame.GetHeader();
  EXPECT_STREQ(h.Version, "f3.00");
  EXPECT_EQ(h.Height, 1);
  EXPECT_EQ(h.Width, 1);
  EXPECT_EQ(h.Flags, 0);
  EXPECT_EQ(h.PixelBits, 0);
  EXPECT_EQ(h.Results.FrameTotal.Value, 0);
  EXPECT_EQ(h.Notes[0], '\0');
  EXPECT_EQ(frame.GetRows(), 1);
  EXPECT_EQ(frame.GetCols(), 1);
  EXPECT_EQ(frame.ClassName(), "TVCLFrame<int>");
  EXPECT_TRUE(frame.InheritsFrom<vcl::TPersistent>());
}

TEST(Frame, RowsAndPixelsAreBoundedByTheHeader) {
  TVCLFrame<int> frame(3, 4);
  std::vector<int> pixels(12);
  std::iota(pixels.begin(), pixels.end(), 100);
  frame.SetData(pixels.data());
  EXPECT_EQ(frame.GetRow(2)[3], 111);
  EXPECT_EQ(frame.GetRow(1) - frame.GetRow(0), 4);
  EXPECT_EQ(frame.GetPixel(1, 2), 106);
  EXPECT_EQ(AccessMessage([&] { frame.GetRow(3); }), "Invalid y index");
  EXPECT_EQ(AccessMessage([&] { frame.GetRow(-1); }), "Invalid y index");
  EXPECT_EQ(AccessMessage([&] { frame.GetPixel(0, 4); }), "Invalid x,y index - [4,0]");
  EXPECT_EQ(AccessMessage([&] { frame.GetPixel(3, 0); }), "Invalid x,y index - [0,3]");
  EXPECT_EQ(AccessMessage([&] { frame.GetPixel(-1, -2); }), "Invalid x,y index - [-2,-1]");
}

TEST(Frame, AWorkFrameTakesASmallerImageThroughItsHeader) {
  TVCLFrame<int> work(2048, 2048);
  VCLHeader shown = *TVCLFrame<int>(480, 640).GetHeader();
  ASSERT_TRUE(work.SetHeader(shown));
  EXPECT_EQ(work.GetRow(1) - work.GetRow(0), 640);
  EXPECT_NO_THROW(work.GetRow(479));
  EXPECT_EQ(AccessMessage([&] { work.GetRow(480); }), "Invalid y index");
}

// A frame data file can claim any size; the work frame must not be overrun.
TEST(Frame, AHeaderLargerThanTheBlockIsRefusedAndChangesNothing) {
  TVCLFrame<int> work(2048, 2048);
  const struct {
    int height, width;
  } cases[] = {{2049, 2048},
               {2048, 2049},
               {-1, 10},
               {10, -1},
               {65536, 65536},
               // An empty image that claims more rows or columns than the block could
               // hold in one line: walking its rows alone would take seconds.
               {2147483647, 0},
               {0, 2147483647},
               {2048 * 2048 + 1, 0}};
  for (const auto& c : cases) {
    VCLHeader big;
    big.Height = c.height;
    big.Width = c.width;
    big.Flags = kFlagComplete;
    EXPECT_FALSE(work.SetHeader(big)) << c.height << " x " << c.width;
    EXPECT_EQ(work.GetHeader()->Height, 2048);
    EXPECT_EQ(work.GetHeader()->Width, 2048);
    EXPECT_EQ(work.GetHeader()->Flags, 0);
  }
  VCLHeader exact;
  exact.Height = 1024;
  exact.Width = 4096;  // the same number of pixels in another shape fits
  EXPECT_TRUE(work.SetHeader(exact));
  VCLHeader empty;
  empty.Height = 480;
  empty.Width = 0;  // an empty image of a few rows fits
  EXPECT_TRUE(work.SetHeader(empty));
  TVCLFrame<int> no_pixels(480, 0);
  EXPECT_TRUE(no_pixels.SetHeader(empty));  // as it was made
  empty.Height = 481;
  EXPECT_FALSE(no_pixels.SetHeader(empty));
}

// Users write the header directly too; a size grown past the block makes
// access fail instead of reading beyond it.
TEST(Frame, AHeaderEnlargedInPlaceMakesAccessFail) {
  TVCLFrame<int> frame(2, 2);
  frame.GetHeader()->Height = 3;
  EXPECT_EQ(AccessMessage([&] { frame.GetRow(0); }), "Invalid y index");
  EXPECT_EQ(AccessMessage([&] { frame.GetPixel(0, 0); }), "Invalid x,y index - [0,0]");
  std::vector<int> source(6, 7);
  frame.SetData(source.data());  // copies nothing
}

TEST(Frame, ImpossibleSizesGiveAFrameWithoutBlock) {
  for (auto [rows, cols] : {std::pair{-1, 5}, std::pair{5, -1}}) {
    TVCLFrame<int> frame(rows, cols);
    EXPECT_EQ(frame.GetHeader(), nullptr);
    EXPECT_EQ(frame.GetData(), nullptr);
    EXPECT_EQ(frame.BlockWords(), 0u);
    VCLHeader h;
    EXPECT_FALSE(frame.SetHeader(h));
    EXPECT_EQ(AccessMessage([&] { frame.GetRow(0); }), "Invalid y index");
  }
}

TEST(Frame, SetHeaderCopiesEveryMemberAndTextsStayApart) {
  TVCLFrame<int> a(4, 4), b(4, 4);
  VCLHeader& source = *a.GetHeader();
  source.Height = 2;
  source.Width = 3;
  source.DateTime = 46000.5;
  source.PixelBits = -12;
  source.Flags = kFlagComplete | kFlagIBP;
  source.Results.Peak.Value = 1234.5;
  source.Results.Peak.Text = "1,234.5 counts";
  source.Results.WheelB.Value = 3;
  source.Results.Circular = true;
  source.Aperture.Major = 40;
  std::strcpy(source.Notes, "a note");
  source.Exclude = true;
  source.StoreNumber = 7;
  std::memcpy(source.VersionCopy, "F3.00", 6);
  ASSERT_TRUE(b.SetHeader(source));
  const VCLHeader& copy = *b.GetHeader();
  EXPECT_EQ(copy.Height, 2);
  EXPECT_EQ(copy.Width, 3);
  EXPECT_EQ(copy.DateTime, 46000.5);
  EXPECT_EQ(copy.PixelBits, -12);
  EXPECT_EQ(copy.Flags, kFlagComplete | kFlagIBP);
  EXPECT_EQ(copy.Results.Peak.Value, 1234.5);
  EXPECT_EQ(copy.Results.WheelB.Value, 3);
  EXPECT_TRUE(copy.Results.Circular);
  EXPECT_EQ(copy.Aperture.Major, 40);
  EXPECT_STREQ(copy.Notes, "a note");
  EXPECT_TRUE(copy.Exclude);
  EXPECT_EQ(copy.StoreNumber, 7);
  EXPECT_STREQ(copy.VersionCopy, "F3.00");
  EXPECT_EQ(copy.Results.Peak.Text, "1,234.5 counts");
  source.Results.Peak.Text = "changed";
  EXPECT_EQ(b.GetHeader()->Results.Peak.Text, "1,234.5 counts");
}

}  // namespace
}  // namespace components::display
