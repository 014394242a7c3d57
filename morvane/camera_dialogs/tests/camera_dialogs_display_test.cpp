// The camera dialogs on a real X server: the program runs under an Xvfb of
// the test's own and keeps its pictures in <build>/screenshots/camera_dialogs
// to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheCameraDialogsArePhotographed) {
  const std::filesystem::path out = CAMERA_DIALOGS_SCREENSHOTS;
  if (!Photograph(CAMERA_DIALOGS_DISPLAY, out, CAMERA_DIALOGS_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"camera.png", "camera_special.png", "capture.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
