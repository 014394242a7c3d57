// The sample form on a real X server: the program runs under an Xvfb of the
// test's own and keeps its pictures in <build>/screenshots/vcl to be looked
// at; the test checks that they were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheSampleFormIsShownAndPhotographed) {
  const std::filesystem::path out = VCL_SCREENSHOTS;
  if (!Photograph(VCL_SAMPLE, out, VCL_LSAN_SUPPRESSIONS)) return;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "form.png", w, h));
  EXPECT_EQ(w, 520u);
  EXPECT_EQ(h, 360u);
  ASSERT_TRUE(testing_kit::PngSize(out / "settings.png", w, h));
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 230u);
}

}  // namespace
