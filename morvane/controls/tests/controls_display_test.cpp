// The controls' dialog and the file-exists questions on a real X server: the
// program runs under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/controls to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheFieldsAndTheQuestionsArePhotographed) {
  const std::filesystem::path out = CONTROLS_SCREENSHOTS;
  if (!Photograph(CONTROLS_DISPLAY, out, CONTROLS_LSAN_SUPPRESSIONS)) return;
  for (const char* picture :
       {"fields.png", "range.png", "append_over.png", "overwrite_question.png", "overwrite.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
