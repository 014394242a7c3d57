#include "morvane/overlays/bw_profile.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "morvane/overlays/tests/overlay_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace overlay_test {
namespace {

class ProfileTest : public OverlayTest {
 protected:
  // The overlay colour the beam palette reserves.
  unsigned char Colour() const { return static_cast<unsigned char>((config_->GetPaletteBase() + 130) % 256); }
  DisplayStruct Display(int beam_display) const {
    DisplayStruct display = beam_.display;
    display.BeamDisplay = beam_display;
    return display;
  }
  // Rows of the bottom band (right of the left strip) holding the colour.
  std::set<int> CurveRows() const {
    std::set<int> rows;
    for (const POINT p : surface_.PointsOf(Colour()))
      if (p.x > 30) rows.insert(p.y);
    return rows;
  }
};

TEST_F(ProfileTest, SamplesComeFromTheCurrentFrameTheReferenceOrBoth) {
  TFrame<short>& current = LoadFrame(1, 8, 6, [](int x, int) { return 100 + x; });
  TFrame<short>& reference = LoadFrame(0, 8, 6, [](int, int y) { return 10 * y; });
  TFrame<short>& small_reference = LoadFrame(2, 4, 3, [](int, int) { return 7; });
  const int shift = current.header->PixelBitsFraction;
  const struct {
    TFrame<short>* reference;
    int x, y, source, value;
  } kCases[] = {
      {&reference, 3, 2, 0, 103},
      {&reference, 3, 2, 4, 20},
      {&reference, 3, 2, 5, 83},
      {&reference, 3, 2, 6, 123},
      {&reference, 3, 2, 1, 0},  // not a source
      {nullptr, 3, 2, 4, 0},     // without a reference: flat 0
      {nullptr, 3, 2, 5, 103},   // and the current frame alone
      {nullptr, 3, 2, 6, 103},
      // A reference smaller than the current frame counts only inside its
      // own size.
      {&small_reference, 3, 2, 5, 96},
      {&small_reference, 5, 4, 5, 105},
      {&small_reference, 5, 4, 4, 0},
      {&reference, 8, 2, 0, 0},  // outside the current frame
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << " at (" << c.x << "," << c.y << ")");
    EXPECT_EQ(BWProfile::ProfileValue(&current, c.reference, c.x, c.y, c.source, shift), c.value);
  }
}

TEST_F(ProfileTest, OneOrTwoProfilesByTheDisplayStyleInOneColour) {
  LoadFrame(1, 64, 48, [](int, int) { return 2048; });  // half of full scale
  LoadFrame(0, 64, 48, [](int, int) { return 1024; });  // the reference
  // Full scale spans 16 rows: 2048 plots 8 rows above the bottom row (row
  // 39), 1024 four (43), 3072 twelve (35). Each curve is black with its
  // second pixel, one row up, in the overlay colour.
  const struct {
    int beam_display;
    std::set<int> rows;
  } kCases[] = {
      {0, {38}},     {1, {38, 42}}, {2, {38, 42}},  // 2048 - 1024 = 1024
      {3, {34, 38}}, {4, {42, 38}}, {5, {42, 38}}, {6, {34, 38}}, {7, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "BeamDisplay " << c.beam_display);
    surface_.Fill(100);
    BWProfile profile(surface_.rect(), surface_.bits(), config_.get());
    profile.Draw(surface_.dc(), false, 30, 20, frames_.get(), 1, Display(c.beam_display), 0);
    EXPECT_EQ(CurveRows(), c.rows);
  }
}

TEST_F(ProfileTest, SaveThenRestoreLeavesTheSurfaceByteIdentical) {
  // Below three quarters of full scale: a curve at full scale reaches one row
  // above the bottom third with its second pixel, outside the kept strips.
  LoadFrame(1, 64, 48, [](int x, int y) { return (x * 97 + y * 61) % 3000; });
  const POINT kCursors[] = {{30, 20}, {0, 0}, {63, 47}};
  unsigned seed = 30;
  for (const double rotation : {0.0, 30.7, -60.0}) {
    for (const POINT at : kCursors) {
      SCOPED_TRACE(testing::Message() << "(" << at.x << "," << at.y << ") rotation " << rotation);
      FollowEllipse(rotation);
      surface_.FillRandom(seed++);
      const auto before = surface_.Bytes();
      BWProfile profile(surface_.rect(), surface_.bits(), config_.get());
      profile.Draw(surface_.dc(), true, at.x, at.y, frames_.get(), 1, Display(0), 0);
      EXPECT_NE(surface_.Bytes(), before);
      profile.Restore(surface_.dc());
      EXPECT_EQ(surface_.Bytes(), before);
      surface_.Fill(9);
      profile.Restore(surface_.dc());  // forgotten after the first
      EXPECT_EQ(surface_.PointsOf(9).size(), 64u * 48u);
    }
  }
}

TEST_F(ProfileTest, LevelMarkersSitWhereTheProfileFirstRisesFromEitherEnd) {
  // The scale's lower level 1000 lies 3.9 rows above the bottom (row 44).
  const auto marked_columns = [&](int counts) {
    TFrame<short>& frame = LoadFrame(1, 64, 48, [](int, int) { return 0; });
    for (int x = 0; x < 64; ++x) frame.p[20][x] = static_cast<short>(counts << frame.header->PixelBitsFraction);
    surface_.Fill(100);
    BWProfile profile(surface_.rect(), surface_.bits(), config_.get());
    profile.Draw(surface_.dc(), false, 30, 20, frames_.get(), 1, Display(0), 1000);
    std::set<int> columns;
    for (int x = 22; x < 64; ++x)  // right of the vertical profile's strip
      if (surface_.At(x, 44) == kBlack) columns.insert(x);
    return columns;
  };
  // Above the level over the whole line: the forward scan marks column 0
  // (x 0.5 - 25 .. 0.5 + 25, so up to column 24), the backward scan starts at
  // the column before the last (62: 37.5 - 25 .. 37.5 + 25).
  const std::set<int> above = marked_columns(2000);
  const auto between = [&](int first, int last) {
    return std::count_if(above.begin(), above.end(), [&](int x) { return x >= first && x <= last; });
  };
  EXPECT_GT(between(22, 24), 0);
  EXPECT_EQ(between(25, 36), 0);
  EXPECT_GT(between(37, 39), 0);
  EXPECT_GT(between(62, 63), 0);
  // Never above the level: no marker.
  EXPECT_TRUE(marked_columns(500).empty());
}

TEST_F(ProfileTest, BeyondFortyFiveDegreesTheHorizontalProfileFollowsTheFlatterLine) {
  LoadFrame(1, 64, 48, [](int, int) { return 2048; });
  for (const double rotation : {60.0, -70.0, 20.0}) {
    SCOPED_TRACE(rotation);
    FollowEllipse(rotation);
    surface_.Fill(100);
    BWProfile profile(surface_.rect(), surface_.bits(), config_.get());
    profile.Draw(surface_.dc(), false, 30, 20, frames_.get(), 1, Display(0), 0);
    std::set<int> columns;
    for (const POINT p : surface_.PointsOf(Colour()))
      if (p.y > 30) columns.insert(p.x);
    // A line within 45 degrees of the horizontal crosses the whole width.
    EXPECT_GT(columns.size(), 55u);
  }
}

TEST_F(ProfileTest, AZoomedViewSamplesOnlyTheRowsItShows) {
  LoadFrame(1, 64, 48, [](int, int) { return 2048; });
  // Rows 10 .. 29 of the frame fill the surface's height.
  ShowRegion(RECT{0, 10, 64, 30}, 1);
  FollowEllipse(-30.0);  // the horizontal cursor line falls to the right
  surface_.Fill(100);
  BWProfile profile(surface_.rect(), surface_.bits(), config_.get());
  profile.Draw(surface_.dc(), false, 10, 12, frames_.get(), 1, Display(0), 0);
  std::set<int> columns;
  for (const POINT p : surface_.PointsOf(Colour()))
    if (p.y > 30) columns.insert(p.x);
  // The line y = 12 + (x - 10) tan 30 leaves row 29 near column 39.
  ASSERT_FALSE(columns.empty());
  EXPECT_LE(*columns.rbegin(), 40);
  EXPECT_GE(*columns.rbegin(), 37);
}

TEST_F(ProfileTest, EmptyOrUnallocatedStripsKeepNothing) {
  LoadFrame(1, 64, 48, [](int, int) { return 2048; });
  // A window shrunk to its caption: no rows, no negative sizes, nothing drawn.
  {
    BWProfile empty(RECT{0, 0, 64, 0}, surface_.bits(), config_.get());
    surface_.FillRandom(40);
    const auto before = surface_.Bytes();
    empty.Draw(surface_.dc(), true, 30, 20, frames_.get(), 1, Display(0), 0);
    empty.Restore(surface_.dc());
    EXPECT_EQ(surface_.Bytes(), before);
  }
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  testing_kit::ChangedNeighbours scope(
      [](morvane::Neighbours& n) { n.overlay_may_allocate = [](std::size_t bytes) { return bytes < 500; }; });
  BWProfile profile(surface_.rect(), surface_.bits(), config_.get());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Insufficient memory to draw profiles");
  EXPECT_EQ(boxes.shown()[0].caption, "No Memory");
  surface_.FillRandom(41);
  const auto before = surface_.Bytes();
  profile.Draw(surface_.dc(), true, 30, 20, frames_.get(), 1, Display(0), 0);
  EXPECT_EQ(surface_.Bytes(), before);  // a saving draw does nothing
  profile.Draw(surface_.dc(), false, 30, 20, frames_.get(), 1, Display(0), 0);
  EXPECT_FALSE(CurveRows().empty());  // a plain one still draws
}

}  // namespace
}  // namespace overlay_test
