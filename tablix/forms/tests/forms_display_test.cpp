// Tablix's forms on a real X server with the bench: the picture program
// starts Tablix's forms as the program does, photographs the main form with
// both sliders, the splash and the settings form into
// <build>/screenshots/tablix_forms to be looked at, and pages the table's
// slider on, which moves the bench's table.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/picture_test.h"
#include "testing/x_server.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheFormsAreShownAndTheTableSliderMovesTheTable) {
  const std::filesystem::path out = TABLIX_FORMS_SCREENSHOTS;
  if (!Photograph(TABLIX_FORMS_PICTURE, out, TABLIX_LSAN_SUPPRESSIONS)) return;
  const struct {
    const char* file;
    std::uint32_t width, height;
  } pictures[] = {{"home.png", 800, 200}, {"main.png", 0, 0}, {"main-moved.png", 0, 0}, {"setup.png", 0, 0}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.file);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture.file, w, h));
    if (picture.width) {
      EXPECT_EQ(w, picture.width);
      EXPECT_EQ(h, picture.height);
    }
  }
  // A page of 50 mm from the 200 mm the start takes without a stored place.
  std::int64_t before = 0, after = 0;
  double shown = 0;
  std::ifstream(out / "table.txt") >> before >> after >> shown;
  EXPECT_EQ(before, 2500);
  EXPECT_EQ(after, 5000);
  EXPECT_DOUBLE_EQ(shown, 250.0);
}

}  // namespace
