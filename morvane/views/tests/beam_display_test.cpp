// The 2-D beam window on a real X server: the picture program runs under an
// Xvfb of the test's own and keeps its pictures in <build>/screenshots/views
// to be looked at; the test checks that each scheme and the overlays at two
// zoom levels were photographed, and that the pictures differ where they
// should.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using BeamDisplay = testing_kit::PictureTest;

TEST_F(BeamDisplay, EachColourSchemeAndTheOverlaysArePhotographed) {
  const std::filesystem::path out = VIEWS_SCREENSHOTS;
  if (!Photograph(BEAM_VIEW_PICTURES, out, VIEWS_LSAN_SUPPRESSIONS)) return;
  std::string previous;
  for (int scheme = 0; scheme <= 5; ++scheme) {
    SCOPED_TRACE(scheme);
    const std::filesystem::path picture = out / ("beam2d_scheme" + std::to_string(scheme) + ".png");
    ASSERT_TRUE(std::filesystem::exists(picture));
    const std::string bytes = testing_kit::ReadBytes(picture);
    EXPECT_NE(bytes, previous) << "a scheme shows the same picture as the one before";
    previous = bytes;
  }
  // The overlays over the beam, whole and zoomed in.
  const std::filesystem::path zoom0 = out / "beam2d_overlays_zoom0.png";
  const std::filesystem::path zoom1 = out / "beam2d_overlays_zoom1.png";
  ASSERT_TRUE(std::filesystem::exists(zoom0));
  ASSERT_TRUE(std::filesystem::exists(zoom1));
  EXPECT_NE(testing_kit::ReadBytes(zoom0), testing_kit::ReadBytes(zoom1));
  EXPECT_NE(testing_kit::ReadBytes(zoom0), testing_kit::ReadBytes(out / "beam2d_scheme0.png"));
}

}  // namespace
