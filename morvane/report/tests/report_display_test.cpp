// The report's dialogs, and a report printed from Morvane on the simulated
// bench, on a real X server: the programs run under an Xvfb of the test's own
// and keep their pictures in <build>/screenshots/report to be looked at; the
// printed PDF is turned into a picture by pdftoppm.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/picture_test.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheReportDialogsArePhotographed) {
  const std::filesystem::path out = std::filesystem::path(REPORT_SCREENSHOTS) / "dialogs";
  if (!Photograph(REPORT_DIALOGS_DISPLAY, out, REPORT_LSAN_SUPPRESSIONS)) return;
  for (const char* picture : {"frame_comment.png", "about.png", "print.png", "print_current.png"}) {
    SCOPED_TRACE(picture);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h));
    EXPECT_GT(w, 200u);
    EXPECT_GT(h, 100u);
  }
}

}  // namespace

namespace {

TEST_F(Display, AReportPrintedFromMorvaneOnTheBenchShowsTheBeamAndItsResults) {
  const std::filesystem::path out = std::filesystem::path(REPORT_SCREENSHOTS) / "bench";
  if (!Photograph(REPORT_BENCH_DISPLAY, out, REPORT_LSAN_SUPPRESSIONS, "bench.log")) return;
  std::filesystem::path pdf;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(out / "pdf", error))
    if (entry.path().extension() == ".pdf") pdf = entry.path();
  ASSERT_FALSE(pdf.empty()) << run().log;
  EXPECT_EQ(pdf.filename().string().rfind("Frame ", 0), 0u) << pdf;
  // The page as a reader of the PDF sees it.
  const testing_kit::ChildResult render = testing_kit::RunChild(
      {"/usr/bin/pdftoppm", "-png", "-r", "60", "-singlefile", pdf.string(), (out / "report").string()});
  ASSERT_EQ(render.exit_code, 0) << render.err;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "report.png", w, h));
  EXPECT_EQ(w, 510u);  // Letter at 60 dpi
  EXPECT_EQ(h, 660u);
  for (const char* picture : {"print_dialog.png", "print_dialog_ticked.png", "about.png"}) {
    SCOPED_TRACE(picture);
    EXPECT_TRUE(testing_kit::PngSize(out / picture, w, h));
  }
}

}  // namespace
