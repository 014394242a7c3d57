// The automatic run's position arithmetic: the grid of the current step,
// the step of each zone, and the extra position at the focal length.
#include "morvane/m2/auto/auto_positions.h"

#include <gtest/gtest.h>

namespace morvane::m2 {
namespace {

TEST(AutoPositions, TheNextPositionLiesOnTheGridOfTheStepFromTheStart) {
  const struct {
    int location, start, step, next;
  } cases[] = {
      {0, 0, 1000, 1000},   {1000, 0, 1000, 2000}, {2500, 0, 1000, 3000},  // from the focal length back on the grid
      {2000, 0, 500, 2500}, {2300, 0, 500, 2500},  {2200, 0, 500, 2500},   // snapped to the 500 grid
      {350, 350, 100, 450}, {2000, 0, 2000, 4000}, {7, 0, 1, 8},
      {2000, 0, 0, 2001},  // a stored step of 0 counts as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.location << " step " << c.step);
    EXPECT_EQ(NextOnGrid(c.location, c.start, c.step), c.next);
  }
}

TEST(AutoPositions, ZonesNearTheWaistHalveTheStepAndTheFarZoneDoublesIt) {
  const struct {
    int zone, setting, current, step;
  } cases[] = {
      {1, 1000, 500, 1000}, {4, 1000, 2000, 1000}, {2, 1000, 1000, 500},
      {3, 1000, 1000, 500}, {5, 1000, 1000, 2000}, {2, 3, 3, 1},  // trunc(1.5)
      {2, 1, 1, 1},                                               // never 0: the scan must move on
      {0, 1000, 700, 700},  {6, 1000, 700, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << " step " << c.setting);
    EXPECT_EQ(StepForZone(c.zone, c.setting, c.current), c.step);
  }
}

TEST(AutoPositions, TheScanStopsExactlyAtTheFocalLengthOnce) {
  const struct {
    int previous, next, focal;
    NextPlace place;
  } cases[] = {
      {2000, 3000, 2500, {2500, 8}},  // passes the focal length now
      {2000, 2500, 2500, {2500, 8}},  // lands on it
      {2500, 3000, 2500, {3000, 0}},  // measured already
      {0, 1000, 0, {1000, 0}},        // the start was the focal length
      {2000, 3000, 20000, {3000, 0}},
  };
  for (const auto& c : cases) {
    const NextPlace place = PlaceAfter(c.previous, c.next, c.focal);
    EXPECT_EQ(place.location, c.place.location) << c.previous << " -> " << c.next;
    EXPECT_EQ(place.focal_flag, c.place.focal_flag) << c.previous << " -> " << c.next;
  }
}

}  // namespace
}  // namespace morvane::m2
