// The File menu's dialogs on a real X server: the program runs under an Xvfb
// of the test's own and keeps its pictures in <build>/screenshots/dialogs to
// be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheFileDialogsAndTheExportProgressWindowArePhotographed) {
  const std::filesystem::path out = DIALOGS_SCREENSHOTS;
  if (!Photograph(DIALOGS_DISPLAY, out, DIALOGS_LSAN_SUPPRESSIONS)) return;
  for (const char* name : {"logging.png", "export.png", "frog.png", "load.png", "save.png", "export_progress.png"})
    EXPECT_GT(std::filesystem::file_size(out / name), 100u) << name;
}

}  // namespace
