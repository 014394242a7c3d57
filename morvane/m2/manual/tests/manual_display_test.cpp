// The manual run's position dialog on a real X server: the program runs under
// an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/m2_manual to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheManualDialogIsPhotographed) {
  const std::filesystem::path out = MANUAL_DISPLAY_SCREENSHOTS;
  if (!Photograph(MANUAL_DISPLAY, out, MANUAL_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"manual_dialog.png", "manual_dialog_lamps.png", "manual_dialog_all_lamps.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
