// The display tests' set-up: a picture program run on an Xvfb of the test's
// own, or an Xvfb alone. Without Xvfb (or when it does not start) the test is
// skipped, and fails under CI, where a display test must run.
//
//   using Display = testing_kit::PictureTest;
//   TEST_F(Display, TheDialogIsPhotographed) {
//     const std::filesystem::path out = DIALOG_SCREENSHOTS;
//     if (!Photograph(DIALOG_DISPLAY, out, DIALOG_LSAN_SUPPRESSIONS)) return;
//     ... look at out / "dialog.png"; run().log holds what the program wrote
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/x_server.h"

namespace testing_kit {

class PictureTest : public ::testing::Test {
 protected:
  // Runs `program --out <out>` (RunPictureProgram) and checks that it ended
  // with 0 and drew with the "sdl" presenter (its file "ready"); a failed
  // status also shows the file `more_log` of `out` when one is named. False
  // when the test cannot go on: skipped, or the program did not end.
  bool Photograph(const std::string& program, const std::filesystem::path& out, const std::string& lsan_suppressions,
                  const std::string& more_log = "");

  // A running Xvfb, or none when the test was skipped (or failed under CI).
  std::optional<XServer> StartXvfbOrSkip();

  const PictureRun& run() const { return run_; }

 private:
  // GTEST_SKIP outside CI, a failure under it.
  void SkipOrFail(const std::string& why);

  PictureRun run_;
};

}  // namespace testing_kit
