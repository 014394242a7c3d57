// The sample application on a real X server: the program runs under an Xvfb
// of the test's own and keeps its pictures in <build>/screenshots/owl to be
// looked at; the test checks that they were taken and what they show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheSampleApplicationIsShownAndPhotographed) {
  const std::filesystem::path out = OWL_SCREENSHOTS;
  if (!Photograph(OWL_DEMO, out, OWL_LSAN_SUPPRESSIONS)) return;

  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "frame.png", w, h));
  EXPECT_EQ(w, 760u);
  EXPECT_EQ(h, 540u);
  ASSERT_TRUE(testing_kit::PngSize(out / "frame_shown.png", w, h));
  EXPECT_EQ(w, 760u);
  for (const char* picture : {"settings.png", "print_setup.png"}) {
    SCOPED_TRACE(picture);
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h));
    EXPECT_GT(w, 200u);
    EXPECT_GT(h, 100u);
  }
  // The printout's pages as pictures too, to be looked at.
  ASSERT_TRUE(std::filesystem::exists(out / "Beam Charts.pdf"));
  if (!std::filesystem::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "no pdftoppm";
  const testing_kit::ChildResult render = testing_kit::RunChild(
      {"/usr/bin/pdftoppm", "-r", "50", "-png", (out / "Beam Charts.pdf").string(), (out / "page").string()});
  ASSERT_EQ(render.exit_code, 0) << render.err;
  for (const char* page : {"page-1.png", "page-2.png"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(testing_kit::PngSize(out / page, w, h));
    EXPECT_EQ(w, 425u);  // Letter at 50 dpi
    EXPECT_EQ(h, 550u);
  }
}

}  // namespace
