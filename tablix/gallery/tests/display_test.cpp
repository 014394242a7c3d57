// Tablix's small components on a real X server: the gallery runs under an
// Xvfb of the test's own and keeps its picture in
// <build>/screenshots/tablix to be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/picture_test.h"
#include "testing/x_server.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheComponentsAreShownAndPhotographed) {
  const std::filesystem::path out = TABLIX_SCREENSHOTS;
  if (!Photograph(TABLIX_GALLERY, out, TABLIX_LSAN_SUPPRESSIONS)) return;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "form.png", w, h));
  EXPECT_EQ(w, 470u);
  EXPECT_EQ(h, 290u);
  // The help pop-up: a few wrapped lines, narrower than the screen.
  ASSERT_TRUE(testing_kit::PngSize(out / "help_popup.png", w, h));
  EXPECT_GT(w, 100u);
  EXPECT_LT(w, 400u);
  EXPECT_GT(h, 20u);
}

}  // namespace
