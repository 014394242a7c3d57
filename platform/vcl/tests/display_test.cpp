// The sample form on a real X server: the program runs under an Xvfb of the
// test's own and keeps its pictures in <build>/screenshots/vcl to be looked
// at; the test checks that they were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/x_server.h"

namespace {

TEST(Display, TheSampleFormIsShownAndPhotographed) {
  const std::filesystem::path out = VCL_SCREENSHOTS;
  const testing_kit::PictureRun run = testing_kit::RunPictureProgram(VCL_SAMPLE, out, VCL_LSAN_SUPPRESSIONS);
  if (!run.skip.empty()) {
    if (testing_kit::UnderCi()) FAIL() << run.skip << " under CI";
    GTEST_SKIP() << run.skip;
  }
  ASSERT_TRUE(run.status.has_value()) << "the program did not end";
  EXPECT_EQ(*run.status, 0) << run.log;
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n") << run.log;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "form.png", w, h));
  EXPECT_EQ(w, 520u);
  EXPECT_EQ(h, 360u);
  ASSERT_TRUE(testing_kit::PngSize(out / "settings.png", w, h));
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 230u);
}

}  // namespace
