// The controls' dialog and the file-exists questions on a real X server: the
// program runs under an Xvfb of the test's own and keeps its pictures in
// <build>/screenshots/controls to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/x_server.h"

namespace {

TEST(Display, TheFieldsAndTheQuestionsArePhotographed) {
  const std::filesystem::path out = CONTROLS_SCREENSHOTS;
  const testing_kit::PictureRun run = testing_kit::RunPictureProgram(CONTROLS_DISPLAY, out, CONTROLS_LSAN_SUPPRESSIONS);
  if (!run.skip.empty()) {
    if (testing_kit::UnderCi()) FAIL() << run.skip << " under CI";
    GTEST_SKIP() << run.skip;
  }
  ASSERT_TRUE(run.status.has_value()) << "the program did not end";
  EXPECT_EQ(*run.status, 0) << run.log;
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << run.log;
  for (const char* picture :
       {"fields.png", "range.png", "append_over.png", "overwrite_question.png", "overwrite.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
