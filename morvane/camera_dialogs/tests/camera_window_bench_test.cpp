// Morvane on the simulated bench under an Xvfb of the test's own: a new
// camera window given in the camera dialog changes the size of the frames the
// bench delivers. The program keeps its sizes in
// <build>/screenshots/camera_window_bench.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/x_server.h"

namespace {

TEST(Bench, ANewCameraWindowChangesTheCapturedFrame) {
  const std::filesystem::path out = CAMERA_WINDOW_BENCH_OUT;
  const testing_kit::PictureRun run =
      testing_kit::RunPictureProgram(CAMERA_WINDOW_BENCH, out, CAMERA_DIALOGS_LSAN_SUPPRESSIONS);
  if (!run.skip.empty()) {
    if (testing_kit::UnderCi()) FAIL() << run.skip << " under CI";
    GTEST_SKIP() << run.skip;
  }
  ASSERT_TRUE(run.status.has_value()) << "the program did not end";
  EXPECT_EQ(*run.status, 0) << run.log << testing_kit::ReadBytes(out / "sizes.txt");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << run.log;
}

}  // namespace
