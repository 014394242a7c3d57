// The please-wait dialog on a real X server (an Xvfb of the test's own):
// please_wait_gallery shows and photographs it into the build folder
// (screenshots/motor), where the pictures are kept to be looked at. The
// dialog that an initialisation keeps up in a thread of its own must reach the
// X server's screen as that thread drew it, and take the user's click there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/present/tests/png_reader.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/picture_test.h"
#include "testing/x_server.h"

namespace {

using PleaseWaitDisplay = testing_kit::PictureTest;

TEST_F(PleaseWaitDisplay, IsShownPhotographedAndCancelled) {
  std::optional<testing_kit::XServer> x = StartXvfbOrSkip();
  if (!x) return;
  const std::filesystem::path out = MOTOR_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("please_wait");
  std::optional<testing_kit::Process> gallery = testing_kit::Process::Spawn(
      {PLEASE_WAIT_GALLERY, "--out", out.string()}, testing_kit::DisplayEnvironment(*x, PRESENT_LSAN_SUPPRESSIONS),
      (logs / "log").string());
  ASSERT_TRUE(gallery);

  // The X server's own screen while the dialog of the waiting thread is up.
  ASSERT_TRUE(testing_kit::WaitForFile(out / "dialog-up", *gallery, std::chrono::seconds(60)))
      << testing_kit::ReadBytes(logs / "log");
  int left = 0, top = 0, right = 0, bottom = 0;
  std::istringstream(testing_kit::ReadBytes(out / "dialog-up")) >> left >> top >> right >> bottom;
  std::optional<present_test::Image> root;
  if (::access("/usr/bin/import", X_OK) == 0) {
    const testing_kit::ChildResult grab = testing_kit::RunChild(
        {"/usr/bin/import", "-display", x->display, "-window", "root", (out / "root.png").string()});
    present_test::Image image;
    EXPECT_EQ(grab.exit_code, 0) << grab.err;
    if (grab.exit_code == 0 && present_test::ReadPng(out / "root.png", image)) root = image;
    EXPECT_TRUE(root.has_value());
  } else if (testing_kit::UnderCi()) {
    ADD_FAILURE() << "no ImageMagick import under CI";
  }
  std::ofstream(out / "go") << "go\n";

  const std::optional<int> status = gallery->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the gallery did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\ncancelled\n") << testing_kit::ReadBytes(logs / "log");

  present_test::Image search, shown, please_wait, please_wait_shown;
  ASSERT_TRUE(present_test::ReadPng(out / "search.png", search));
  ASSERT_TRUE(present_test::ReadPng(out / "search_shown.png", shown));
  ASSERT_TRUE(present_test::ReadPng(out / "please_wait.png", please_wait));
  ASSERT_TRUE(present_test::ReadPng(out / "please_wait_shown.png", please_wait_shown));
  EXPECT_TRUE(shown.pixels == search.pixels) << "the display shows other pixels than the dialog's surface";
  EXPECT_TRUE(please_wait_shown.pixels == please_wait.pixels)
      << "the display shows other pixels than the waiting thread's dialog";
  ASSERT_EQ(right - left, please_wait.width);
  ASSERT_EQ(bottom - top, please_wait.height);
  if (root) {
    // Every pixel of the dialog, where it stands on the screen.
    int differ = 0;
    for (int y = 0; y < please_wait.height; ++y) {
      for (int x0 = 0; x0 < please_wait.width; ++x0) {
        differ += root->At(left + x0, top + y) != please_wait.At(x0, y);
      }
    }
    EXPECT_EQ(differ, 0) << "of " << please_wait.width * please_wait.height << " pixels on the X server's screen";
  }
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
