/*
 * Checks the two calibration questions by the answer each button gives and by the text, caption,
 * icon and buttons of the box. The first two tests script the answers, so no window is needed, and
 * then inspect the record of the boxes shown. The last one runs a separate program that puts the
 * real box on a display, and reads the files it leaves behind.
 */
#include "components/capture/component/baselyne_dialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "components/capture/exceptions/capture_exceptions.h"
#include "platform/ui/command_ids.h"
#include "platform/ui/message_box.h"
#include "testing/picture_test.h"
#include "testing/scripted_message_boxes.h"

namespace components::capture {
namespace {

TEST(BaselyneDialogs, LowMinimumOkAbortRetry) {
  testing_kit::ScriptedMessageBoxes boxes;
  bool accepted = false;
  boxes.Answer(IDABORT);
  EXPECT_THROW(LowMinimumDialog(accepted), EAbortRun);
  boxes.Answer(IDRETRY);
  EXPECT_THROW(LowMinimumDialog(accepted), ERetryLocation);
  // The flag is still false after both exceptions, so only OK accepts the low minimum. This has to
  // be checked before the OK answer below sets it.
  EXPECT_FALSE(accepted);
  boxes.Answer(IDOK);
  LowMinimumDialog(accepted);
  EXPECT_TRUE(accepted);
  // Fatal on purpose: the lines below index the record, which must not be shorter than expected.
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].caption, "Error");
  EXPECT_EQ(boxes.shown()[0].flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(boxes.shown()[0].buttons, (std::vector<int>{IDOK, IDABORT, IDRETRY}));
  EXPECT_EQ(boxes.shown()[0].text,
            "Minimum pixel value is less than 1.  Baselyne may not be as accurate as normal.\n"
            "    Adjust your camera and Press Retry.\n    Press Abort to abort the run.\n"
            "    Press OK to use this Baselyne.");
}

TEST(BaselyneDialogs, BlockTheBeam) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDRETRY);
  // Retry means capture again and gives true, OK goes on and gives false, and Abort leaves by
  // exception.
  EXPECT_TRUE(BlockBeamDialog());
  boxes.Answer(IDOK);
  EXPECT_FALSE(BlockBeamDialog());
  boxes.Answer(IDABORT);
  EXPECT_THROW(BlockBeamDialog(), EAbortRun);
  ASSERT_EQ(boxes.shown().size(), 3u);
  for (const auto& box : boxes.shown()) {
    EXPECT_EQ(box.buttons, (std::vector<int>{IDOK, IDABORT, IDRETRY}));
    // Titled as the question it asks, not "Error".
    EXPECT_EQ(box.caption, "Please block the beam");
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONERROR);
  }
  EXPECT_EQ(boxes.shown()[2].text,
            "Please block the beam.\n    Block the beam and press Retry.\n"
            "    Press Abort to abort this Baselyne.\n    Press OK to continue.");
}

using Display = testing_kit::PictureTest;

TEST_F(Display, TheBlockBeamBoxShowsOkAbortAndRetry) {
  const std::filesystem::path out = CAPTURE_SCREENSHOTS;
  if (!Photograph(CAPTURE_BASELYNE_DIALOG_PICTURE, out, CAPTURE_LSAN_SUPPRESSIONS)) return;
  std::ostringstream buttons;
  buttons << std::ifstream(out / "buttons.txt").rdbuf();
  // The ampersands are the keyboard mnemonics, which the window text keeps. The order is that of
  // the box's child windows.
  EXPECT_EQ(buttons.str(), "OK\n&Abort\n&Retry\n");
  std::uint32_t w = 0, h = 0;
  // Only that a size can be read from the picture is checked; the dimensions themselves are not
  // compared.
  EXPECT_TRUE(testing_kit::PngSize(out / "block_beam.png", w, h));
}

}  // namespace
}  // namespace components::capture
