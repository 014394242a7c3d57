// Morvane on the simulated bench under an Xvfb of the test's own: a new
// camera window given in the camera dialog changes the size of the frames the
// bench delivers. The program keeps its sizes in
// <build>/screenshots/camera_window_bench.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Bench = testing_kit::PictureTest;

TEST_F(Bench, ANewCameraWindowChangesTheCapturedFrame) {
  const std::filesystem::path out = CAMERA_WINDOW_BENCH_OUT;
  Photograph(CAMERA_WINDOW_BENCH, out, CAMERA_DIALOGS_LSAN_SUPPRESSIONS, "sizes.txt");
}

}  // namespace
