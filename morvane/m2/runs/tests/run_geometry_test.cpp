// The zone of a position against the run's fit, the run aperture around a
// small beam, where the automatic aperture sits in the frame and what each
// zone does about it.
#include "morvane/m2/runs/run_geometry.h"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace {

using morvane::m2::BeamFit;
using morvane::m2::FitAction;

// A fit with waist widths w0, divergences theta and waist locations z0 per
// axis (millimetres and radians as the fit gives them).
M2ResultsStruct Fit(TDblPoint w0, TDblPoint theta, TDblPoint z0) {
  M2ResultsStruct fit{};
  fit.Laser.M2 = TDblPoint(1.2, 1.3);
  fit.Artificial.WaistWidth = w0;
  fit.Artificial.Divergence = theta;
  fit.Artificial.WaistLocation = z0;
  return fit;
}

TEST(ZoneOf, BoundariesOfTheHyperbola) {
  // Both axes alike: Rayleigh length W0 / theta = 2 mm, waist at 100 mm.
  const M2ResultsStruct fit = Fit({0.5, 0.5}, {0.25, 0.25}, {100, 100});
  const double zr = 2.0, eps = 1e-6;
  const struct {
    double z;
    int zone;
  } cases[] = {
      {100.0, 3},                              // at the waist
      {100.0 + zr - eps, 3},                   // W just below sqrt(2) W0
      {100.0 + zr + eps, 4},                   // one Rayleigh length after
      {100.0 + std::sqrt(3.0) * zr - eps, 4},  // W just below 2 W0
      {100.0 + std::sqrt(3.0) * zr + eps, 5},  // sqrt(3) lengths after
      {100.0 - zr + eps, 2},                   // before, inside one length
      {100.0 - zr - eps, 1},                   // before, outside
      {100.0 - 10 * zr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(morvane::m2::ZoneOf(fit, c.z), c.zone);
  }
}

TEST(ZoneOf, NoFitAndTwoWaists) {
  M2ResultsStruct none = Fit({0.5, 0.5}, {0.25, 0.25}, {100, 100});
  none.Laser.M2 = TDblPoint(0, 0);
  for (const double z : {0.0, 100.0, 1e6}) EXPECT_EQ(morvane::m2::ZoneOf(none, z), 1);

  // Between the waists (y at 100, x at 110): the before-the-waist branch.
  const M2ResultsStruct astigmatic = Fit({0.5, 0.5}, {0.25, 0.25}, {110, 100});
  EXPECT_EQ(morvane::m2::ZoneOf(astigmatic, 101.0), 2);  // y still near its waist
  EXPECT_EQ(morvane::m2::ZoneOf(astigmatic, 105.0), 1);  // both far from theirs
  EXPECT_EQ(morvane::m2::ZoneOf(astigmatic, 110.0), 3);
}

CameraSpecialStruct Window(int width, int height) {
  CameraSpecialStruct special{};
  special.HorizontalSize = width;
  special.VerticalSize = height;
  return special;
}

TEST(RunAperture, ShrinksAroundASmallBeam) {
  const struct {
    int width, height, resolution;
    double larger, fraction;
    int shape;
    double side_x, side_y, cx, cy;
  } cases[] = {
      // 480 x 0.25 > 20: 320, then 160 and 80 (narrower than 900); 80 x 0.25 is not above 20.
      {640, 480, 0, 20.0, 0.25, 2, 80, 80, 300.5, 200.25},
      {640, 480, 0, 19.9, 0.25, 2, 40, 40, 300.5, 200.25},
      {640, 480, 0, 120.0, 0.25, 4, 640, 480, 320, 240},    // a big beam keeps the window
      {640, 480, 1, 20.0, 0.25, 2, 80, 80, 300.5, 200.25},  // 320 x 240 frame pixels
      // 1024 wide: halving goes on while half the square plus 10 stays above 64.
      {1024, 1024, 0, 1.0, 0.25, 2, 64, 64, 300.5, 200.25},
      // A dark frame (no width) and a fraction of 0 keep the whole window.
      {640, 480, 0, 0.0, 0.25, 4, 640, 480, 320, 240},
      {640, 480, 0, 20.0, 0.0, 4, 640, 480, 320, 240},
      // A width far below a pixel ends at a square of 1 instead of looping.
      {640, 480, 0, 1e-9, 0.25, 2, 1, 1, 300.5, 200.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r" << c.resolution << " w" << c.larger);
    ApertureStruct a{};
    a.Rotation = 30;
    morvane::m2::ShrinkRunAperture(a, Window(c.width, c.height), c.resolution, c.larger, c.fraction,
                                   TDblPoint(300.5, 200.25));
    EXPECT_EQ(+a.DrawShape, c.shape);
    const double scale = c.shape == 4 ? 1.0 / (1 << c.resolution) : 1.0;
    EXPECT_EQ(+a.Major, c.side_x * scale);
    EXPECT_EQ(+a.Minor, c.side_y * scale);
    EXPECT_EQ(+a.CenterXLoc, c.cx * scale);
    EXPECT_EQ(+a.CenterYLoc, c.cy * scale);
    EXPECT_EQ(+a.Rotation, 0);
  }
}

TEST(BeamFit, WhereTheAutomaticApertureSits) {
  const POINT frame{640, 480};
  const struct {
    double cx, cy, major, minor;
    BeamFit fit;
  } cases[] = {
      {320, 240, 100, 100, BeamFit::kAccepted},
      {320, 240, 700, 100, BeamFit::kTooBig},  // over both sides
      {320, 240, 100, 500, BeamFit::kTooBig},
      {30, 240, 100, 100, BeamFit::kSeverelyMisaligned},  // 3/4 box leaves at the left
      {320, 450, 100, 100, BeamFit::kSeverelyMisaligned},
      {45, 240, 100, 100, BeamFit::kSlightlyMisaligned},  // only the whole box leaves
      {600, 240, 100, 100, BeamFit::kSlightlyMisaligned},
      {50, 50, 100, 100, BeamFit::kAccepted},  // touching the edges is inside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " " << c.major << "x" << c.minor);
    ApertureStruct a{};
    a.CenterXLoc = c.cx;
    a.CenterYLoc = c.cy;
    a.Major = c.major;
    a.Minor = c.minor;
    EXPECT_EQ(morvane::m2::CheckBeamFit(a, frame), c.fit);
  }
}

TEST(BeamFit, ReactionsByZoneWithTheirLogLines) {
  const struct {
    int zone;
    BeamFit fit;
    FitAction action;
    const char* diag;
  } cases[] = {
      {1, BeamFit::kTooBig, FitAction::kSkip, "\nZone 1 Too big == SKIP"},
      {1, BeamFit::kSeverelyMisaligned, FitAction::kAskSevere, nullptr},
      {1, BeamFit::kSlightlyMisaligned, FitAction::kSkip, "\nZone 1 Minor misalign == SKIP"},
      {2, BeamFit::kTooBig, FitAction::kRetry, "\nZone 2 Too big == RETRY"},
      {3, BeamFit::kTooBig, FitAction::kRetry, "\nZone 2 Too big == RETRY"},
      {2, BeamFit::kSeverelyMisaligned, FitAction::kAskSevereEnd, nullptr},
      {3, BeamFit::kSlightlyMisaligned, FitAction::kAskSlight, nullptr},
      {4, BeamFit::kTooBig, FitAction::kRetryOnce, "\nZone 3 Too big == RETRY once"},
      {4, BeamFit::kSeverelyMisaligned, FitAction::kRetryOnce, "\nZone 3 Severe misalign == RETRY once"},
      {4, BeamFit::kSlightlyMisaligned, FitAction::kAskSlight, nullptr},
      {5, BeamFit::kTooBig, FitAction::kEnd, "\nZone 4 Too big == END"},
      {5, BeamFit::kSeverelyMisaligned, FitAction::kEnd, "\nZone 4 Severe misalign == END"},
      {5, BeamFit::kSlightlyMisaligned, FitAction::kEnd, "\nZone 4 Minor misalign == END"},
      {0, BeamFit::kTooBig, FitAction::kAccept, nullptr},
      {6, BeamFit::kSeverelyMisaligned, FitAction::kAccept, nullptr},
      {3, BeamFit::kAccepted, FitAction::kAccept, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const morvane::m2::FitReaction r = morvane::m2::ReactionFor(c.zone, c.fit);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(std::string(r.diag ? r.diag : ""), std::string(c.diag ? c.diag : ""));
  }
  EXPECT_STREQ(morvane::m2::ReactionFor(4, BeamFit::kTooBig).diag_end, "\nZone 3 Too big == END");
  EXPECT_STREQ(morvane::m2::ReactionFor(4, BeamFit::kSeverelyMisaligned).diag_end, "\nZone 3 Severe misalign == END");
}

}  // namespace
