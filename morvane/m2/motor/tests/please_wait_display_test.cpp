// The please-wait dialog on a real X server (an Xvfb of the test's own):
// please_wait_gallery shows and photographs it into the build folder
// (screenshots/motor), where the pictures are kept to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/present/tests/png_reader.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

TEST(PleaseWaitDisplay, IsShownPhotographedAndCancelled) {
  std::optional<testing_kit::XServer> x = testing_kit::StartXvfb();
  if (!x) {
    if (testing_kit::UnderCi()) FAIL() << "no Xvfb under CI";
    GTEST_SKIP() << "no Xvfb";
  }
  const std::filesystem::path out = MOTOR_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("please_wait");
  std::optional<testing_kit::Process> gallery = testing_kit::Process::Spawn(
      {PLEASE_WAIT_GALLERY, "--out", out.string()}, testing_kit::DisplayEnvironment(*x, PRESENT_LSAN_SUPPRESSIONS),
      (logs / "log").string());
  ASSERT_TRUE(gallery);
  const std::optional<int> status = gallery->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the gallery did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\ncancelled\n") << testing_kit::ReadBytes(logs / "log");

  present_test::Image search, shown, please_wait;
  ASSERT_TRUE(present_test::ReadPng(out / "search.png", search));
  ASSERT_TRUE(present_test::ReadPng(out / "search_shown.png", shown));
  ASSERT_TRUE(present_test::ReadPng(out / "please_wait.png", please_wait));
  EXPECT_TRUE(shown.pixels == search.pixels) << "the display shows other pixels than the dialog's surface";
  for (const present_test::Image* image : {&search, &please_wait}) {
    // 180 × 62 dialog units: wider than twice its height; the active
    // caption's blue along the top, the button face at the bottom.
    EXPECT_GT(image->width, 2 * image->height);
    EXPECT_EQ(image->At(image->width / 2, 5), 0x000080u);
    EXPECT_EQ(image->At(image->width - 10, image->height - 6), 0xC0C0C0u);
  }
  // The Cancel button's dark edge crosses the bottom middle only where it is offered.
  auto dark_below_text = [](const present_test::Image& image) {
    int dark = 0;
    for (int y = image.height * 2 / 3; y < image.height - 4; ++y) dark += image.At(image.width / 2, y) == 0;
    return dark;
  };
  EXPECT_EQ(dark_below_text(search), 0);
  EXPECT_GT(dark_below_text(please_wait), 0);
}

}  // namespace
