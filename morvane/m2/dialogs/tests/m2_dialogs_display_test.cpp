// The M2 dialogs on a real X server: the program runs under an Xvfb of the
// test's own and keeps its pictures in <build>/screenshots/m2_dialogs to be
// looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheM2DialogsArePhotographed) {
  const std::filesystem::path out = M2_DIALOGS_SCREENSHOTS;
  if (!Photograph(M2_DIALOGS_DISPLAY, out, M2_DIALOGS_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"m2_setup.png", "m2_advanced.png", "run_choice.png", "run_choice_continue.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_GT(std::filesystem::file_size(out / picture), 100u);
  }
}

}  // namespace
