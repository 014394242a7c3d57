// The camera dialogs on a real X server: the program runs under an Xvfb of
// the test's own and keeps its pictures in <build>/screenshots/camera_dialogs
// to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/x_server.h"

namespace {

TEST(Display, TheCameraDialogsArePhotographed) {
  const std::filesystem::path out = CAMERA_DIALOGS_SCREENSHOTS;
  const testing_kit::PictureRun run =
      testing_kit::RunPictureProgram(CAMERA_DIALOGS_DISPLAY, out, CAMERA_DIALOGS_LSAN_SUPPRESSIONS);
  if (!run.skip.empty()) {
    if (testing_kit::UnderCi()) FAIL() << run.skip << " under CI";
    GTEST_SKIP() << run.skip;
  }
  ASSERT_TRUE(run.status.has_value()) << "the program did not end";
  EXPECT_EQ(*run.status, 0) << run.log;
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << run.log;
  for (const char* picture : {"camera.png", "camera_special.png", "capture.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
