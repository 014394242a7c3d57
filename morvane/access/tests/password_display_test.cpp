// The password entry on a real X server: the program runs under an Xvfb of
// the test's own and keeps its pictures in <build>/screenshots/client_password to be
// looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, ThePasswordEntryIsPhotographed) {
  // A folder of its own: each picture run empties its folder first, and the
  // tests may run side by side.
  const std::filesystem::path out = PASSWORD_SCREENSHOTS;
  if (!Photograph(PASSWORD_DISPLAY, out, ACCESS_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"password.png", "password_typed.png"}) {
    SCOPED_TRACE(picture);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h));
    EXPECT_GT(w, 250u);
    EXPECT_GT(h, 80u);
  }
}

}  // namespace
