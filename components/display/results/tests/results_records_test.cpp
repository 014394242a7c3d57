#include "components/display/results/results_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace components::display {
namespace {

TEST(ResultsRecordsTest, ResetZeroesAllButCircular) {
  const int live = ResultText::LiveCount();
  {
    ResultsStruct r;
    EXPECT_FALSE(r.Circular);
    r.FrameNumber = 12;
    r.Peak.Value = 3;
    r.Peak.Text = "3 counts";
    r.WheelB.Value = 2;
    r.WheelB.Text = "slot 2";
    r.BloomingBottom.WorldValue = 1.5;
    r.Circular = true;
    r.Reset();
    EXPECT_EQ(+r.FrameNumber, 0);
    // Values by copy: the packed fields are not aligned for a reference.
    EXPECT_EQ(+r.Peak.Value, 0);
    EXPECT_TRUE(r.Peak.Text.empty());
    EXPECT_EQ(+r.WheelB.Value, 0);
    EXPECT_EQ(+r.BloomingBottom.WorldValue, 0);
    EXPECT_TRUE(r.Circular);
  }
  EXPECT_EQ(ResultText::LiveCount(), live);
}

TEST(ResultsRecordsTest, CopiesShareTextsAndReleaseThem) {
  const int live = ResultText::LiveCount();
  {
    ResultsStruct a;
    a.Diameter.Text = "1.50 mm";
    ResultsStruct b = a;
    EXPECT_TRUE(b.Diameter.Text.SharedWith(a.Diameter.Text));
    EXPECT_EQ(ResultText::LiveCount(), live + 1);
    a.Diameter.Text = "2.00 mm";  // a new text of its own; b keeps the old one
    EXPECT_EQ(b.Diameter.Text.str(), "1.50 mm");
    EXPECT_EQ(a.Diameter.Text.str(), "2.00 mm");
    b = a;
    EXPECT_EQ(ResultText::LiveCount(), live + 1);
    const ResultsStruct& same = b;
    b = same;  // self-assignment keeps the text
    EXPECT_EQ(b.Diameter.Text.str(), "2.00 mm");
  }
  EXPECT_EQ(ResultText::LiveCount(), live);
}

// Zero bytes are the empty text; bytes from an image are dropped unread.
TEST(ResultsRecordsTest, ZeroBytesAreEmptyAndImagesAreForgotten) {
  alignas(8) unsigned char bytes[sizeof(ResultsStruct)];
  std::memset(bytes, 0, sizeof bytes);
  auto* zeroed = reinterpret_cast<ResultsStruct*>(bytes);
  EXPECT_TRUE(zeroed->CentroidX.Text.empty());
  EXPECT_EQ(zeroed->CentroidX.Text.str(), "");
  std::memset(bytes, 0xA5, sizeof bytes);
  zeroed->CentroidX.Text.Forget();
  EXPECT_TRUE(zeroed->CentroidX.Text.empty());
}

}  // namespace
}  // namespace components::display
