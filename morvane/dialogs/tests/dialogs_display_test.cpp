// The File menu's dialogs on a real X server: the program runs under an Xvfb
// of the test's own and keeps its pictures in <build>/screenshots/dialogs to
// be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/x_server.h"

namespace {

TEST(Display, TheLoggingDialogIsPhotographed) {
  const std::filesystem::path out = DIALOGS_SCREENSHOTS;
  const testing_kit::PictureRun run = testing_kit::RunPictureProgram(DIALOGS_DISPLAY, out, DIALOGS_LSAN_SUPPRESSIONS);
  if (!run.skip.empty()) {
    if (testing_kit::UnderCi()) FAIL() << run.skip << " under CI";
    GTEST_SKIP() << run.skip;
  }
  ASSERT_TRUE(run.status.has_value()) << "the program did not end";
  EXPECT_EQ(*run.status, 0) << run.log;
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << run.log;
  EXPECT_GT(std::filesystem::file_size(out / "logging.png"), 100u);
}

}  // namespace
