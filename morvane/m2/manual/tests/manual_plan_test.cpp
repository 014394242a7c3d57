/*
 * Checks the arithmetic of a manual run without a dialog or a camera. Walk repeats the run's loop:
 * ProposeNext picks the next grid point from the zone answer, then ManualPlaceAfter ends the walk
 * or puts the focal length in between. The other tests call single functions for one proposal, for
 * rounding typed millimetres and for the lamp bits. Locations are whole steps, and Walk shows them
 * at 100 to the millimetre.
 */
#include "morvane/m2/manual/manual_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using morvane::m2::kFocalPointFlag;

// The locations a run proposes from `start` to `stop` when every zone check
// answers `zone`, as the dialog shows them (mm with two decimals), with the
// flag of each; `typed` replaces the location of position `typed_at`.
struct Proposal {
  std::string mm;
  int flag;
};
// The zone and its step width are handed to ProposeNext by reference and carried from one position
// to the next, as state of the walk. The flag belongs to the place about to be shown, so a start
// on the focal length is flagged before the loop.
std::vector<Proposal> Walk(int start, int stop, int step, int focal, int zone_answer, int typed_at = -1,
                           int typed = 0) {
  std::vector<Proposal> shown;
  int location = start;
  int flag = focal == start ? kFocalPointFlag : 0;
  int zone = 1, zstep = step;
  // The bound of 100 positions keeps a walk that never reports its end from hanging the test.
  for (int position = 0; position < 100; ++position) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", location / 100.0);
    // Recorded before a typed location replaces it, so the list holds what was proposed, never
    // what was typed.
    shown.push_back({text, flag});
    if (position == typed_at) location = typed;
    const int next = morvane::m2::ProposeNext(location, start, step, zone, zstep, [&](int) { return zone_answer; });
    // With the focal length at 4500, the step from 4000 to 5000 would pass over it, so the place
    // becomes 4500 with the flag. The next round starts from 4500 and proposes 5000.
    const morvane::m2::ManualPlace place = morvane::m2::ManualPlaceAfter(location, next, stop, focal);
    if (place.ends) break;
    location = place.location;
    flag = place.flag;
  }
  return shown;
}

std::vector<std::string> Texts(const std::vector<Proposal>& proposals) {
  std::vector<std::string> texts;
  for (const auto& p : proposals) texts.push_back(p.mm);
  return texts;
}

TEST(ManualPlan, ProposalsWalkTheGridAndThroughTheFocalLength) {
  // A focal length of -5000 lies outside the scan from 0 to 10000, so it adds no position. Typing
  // 1234 at the second position leaves the list unchanged, because the next grid point above it is
  // still 2000.
  const struct {
    const char* what;
    int focal, zone, typed_at, typed;
    std::vector<std::string> shown;
  } kCases[] = {
      {"every zone 1",
       -5000,
       1,
       -1,
       0,
       {"0.00", "10.00", "20.00", "30.00", "40.00", "50.00", "60.00", "70.00", "80.00", "90.00", "100.00"}},
      {"12.34 typed at the second position",
       -5000,
       1,
       1,
       1234,
       {"0.00", "10.00", "20.00", "30.00", "40.00", "50.00", "60.00", "70.00", "80.00", "90.00", "100.00"}},
      {"focal length 4500",
       4500,
       1,
       -1,
       0,
       {"0.00", "10.00", "20.00", "30.00", "40.00", "45.00", "50.00", "60.00", "70.00", "80.00", "90.00", "100.00"}},
      {"zone 2 halves the step", -5000, 2, -1, 0, {}},
      {"zone 5 doubles the step", -5000, 5, -1, 0, {"0.00", "20.00", "40.00", "60.00", "80.00", "100.00"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<Proposal> walk = Walk(0, 10000, 1000, c.focal, c.zone, c.typed_at, c.typed);
    // Half of 1000 is 500, and 0 to 10000 in steps of 500 gives 21 proposals. The count and the
    // second entry stand in for the full list.
    if (c.zone == 2) {
      EXPECT_EQ(walk.size(), 21u);
      EXPECT_EQ(walk[1].mm, "5.00");
      continue;
    }
    EXPECT_EQ(Texts(walk), c.shown);
    for (const auto& p : walk) EXPECT_EQ(p.flag, p.mm == "45.00" ? kFocalPointFlag : 0) << p.mm;
  }
}

TEST(ManualPlan, TheNextProposalIsTheNextGridPointAboveTheLocation) {
  // The grid is counted from the start, not from the location: 1234 in zone 2 has a step of 500
  // and goes to 1500, not 1734. A location already on the grid moves a full step, so 3000 in zone
  // 5 goes to 4000.
  const struct {
    int location, zone, base;
    int next, zstep;
  } kCases[] =
      {
          {1234, 1, 1000, 2000, 1000},  // typed 12.34 mm
          {4500, 1, 1000, 5000, 1000},  // after the focal length
          {1234, 2, 1000, 1500, 500},  {1234, 3, 1000, 1500, 500},  {3000, 3, 1000, 3500, 500},
          {1234, 5, 1000, 2000, 2000}, {3000, 5, 1000, 4000, 2000}, {3000, 4, 1000, 4000, 1000},
          {3000, 2, 1, 3001, 1},  // half of one step is still a step
          {3000, 1, 0, 3001, 1},  // so is a stored step of 0
          {-250, 1, 1000, 0, 1000},
      };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.location);
    SCOPED_TRACE(c.zone);
    // Zone starts at 0, which no case answers, so the check below proves that ProposeNext wrote
    // it. The step starts at 1 or more even for a stored 0.
    int zone = 0, zstep = std::max(1, c.base);
    EXPECT_EQ(morvane::m2::ProposeNext(c.location, 0, c.base, zone, zstep, [&](int) { return c.zone; }), c.next);
    EXPECT_EQ(zone, c.zone);
    EXPECT_EQ(zstep, c.zstep);
  }
}

TEST(ManualPlan, TypedMillimetresRoundToTheNearestStep) {
  EXPECT_EQ(morvane::m2::StepsOfMillimetres(12.34, 100), 1234);
  // 12.345 mm is 1234.5 steps and goes up to 1235; cutting off the fraction would give 1234.
  EXPECT_EQ(morvane::m2::StepsOfMillimetres(12.345, 100), 1235);
  EXPECT_EQ(morvane::m2::StepsOfMillimetres(0.0, 100), 0);
  EXPECT_EQ(morvane::m2::StepsOfMillimetres(100.0, 50), 5000);
}

TEST(ManualPlan, TheLampsJudgeThePeakAndWhereTheAutomaticApertureLies) {
  constexpr POINT kFrame{640, 480};
  const auto aperture = [](double x, double y, double major, double minor) {
    ApertureStruct a{};
    a.CenterXLoc = x;
    a.CenterYLoc = y;
    a.Major = major;
    a.Minor = minor;
    return a;
  };
  const ApertureStruct centred = aperture(320, 240, 100, 100);
  using namespace morvane::m2;
  // The peak is judged against the range left above the baseline: 190 of 256 - 56 = 200 is 95 %,
  // too bright, while 190 of 256 would be about 74 %. Sizes are full widths about the centre, so
  // 300 wide at 100 starts at -50 and is misaligned. An aperture wider than the frame crosses both
  // edges but lights only the too-big lamp. The brightness lamps are independent of this and may
  // light as well.
  const struct {
    const char* what;
    double total, peak;
    int ac;
    ApertureStruct box;
    int lamps;
  } kCases[] = {
      {"95 % of an 8-bit range", 1e5, 0.95 * 256, 0, centred, kLampTooBright},
      {"40 % of an 8-bit range", 1e5, 0.40 * 256, 0, centred, kLampTooDim},
      {"70 % of an 8-bit range", 1e5, 0.70 * 256, 0, centred, 0},
      {"no energy in the aperture", 0, 0.70 * 256, 0, centred, kLampTooDim},
      {"the baseline narrows the range", 1e5, 190, 56, centred, kLampTooBright},
      {"700 wide, centred", 1e5, 180, 0, aperture(320, 240, 700, 100), kLampTooBig},
      {"taller than the frame", 1e5, 180, 0, aperture(320, 240, 100, 500), kLampTooBig},
      {"300 wide, 100 px from the left", 1e5, 180, 0, aperture(100, 240, 300, 100), kLampMisaligned},
      {"over the bottom edge", 1e5, 180, 0, aperture(320, 450, 100, 100), kLampMisaligned},
      {"too big and too dim", 1e5, 20, 0, aperture(320, 240, 700, 100), kLampTooBig | kLampTooDim},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ManualIndicators(c.total, c.peak, 256, c.ac, c.box, kFrame), c.lamps);
  }
}

}  // namespace
