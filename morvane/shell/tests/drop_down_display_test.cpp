// Morvane's drop-down lists as a user meets them: the README's run command on
// the simulated bench under an Xvfb of the test's own, the Camera dialog
// opened from the menu by keys, its "Sync Source" list dropped by a click on
// its arrow, by F4 and by Alt+Down (xdotool's synthetic input), a choice made
// by mouse and by keys, and the list closed by Escape and by a click
// outside. The pictures go to <build>/screenshots/morvane_drop_down.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "morvane/controls/dialog_styles.h"
#include "morvane/records/commands.h"
#include "morvane/shell/tests/morvane_display.h"

namespace {

using morvane_display::Morvane;
using morvane_display::Plus;
using morvane_display::Screen;
using morvane_display::ServeUntil;

// Where the Camera dialog's controls are, in pixels from its window's
// corner: the same template laid out by the layer in this process.
struct CameraLayout {
  POINT sync_arrow;     // the "Sync Source" list's drop-down button
  POINT sync_field;     // the list's field, left of the button
  RECT sync_box;        // the field's rectangle
  int item_height = 0;  // one line of the dropped list
  POINT pixel_bits;     // inside the "Pixel Bits" field
  POINT empty;          // a spot of the dialog with no control
};

CameraLayout LayOutCamera() {
  using namespace morvane::dialog_styles;
  static constexpr ui::DialogItem kItems[] = {
      {12002, WC_COMBOBOX, "", kList, 76, 80, 60, 40},
  };
  static constexpr ui::DialogTemplate kTemplate{"Camera", kDialogStyle, 0, 0, 300, 180, kItems};
  const HWND dialog = CreateDialogIndirect(nullptr, &kTemplate, nullptr, nullptr);
  CameraLayout layout;
  if (!dialog) return layout;
  RECT window{};
  GetWindowRect(dialog, &window);
  POINT client{0, 0};
  ClientToScreen(dialog, &client);
  const POINT origin{client.x - window.left, client.y - window.top};
  auto at = [&](int x, int y) {
    RECT r{x, y, x, y};
    MapDialogRect(dialog, &r);
    return POINT{origin.x + r.left, origin.y + r.top};
  };
  const HWND combo = GetDlgItem(dialog, 12002);
  RECT box{};
  GetWindowRect(combo, &box);
  OffsetRect(&box, -window.left, -window.top);
  layout.sync_box = box;
  layout.sync_arrow = POINT{box.right - 10, (box.top + box.bottom) / 2};
  layout.sync_field = POINT{box.left + 12, (box.top + box.bottom) / 2};
  layout.item_height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  layout.pixel_bits = at(80, 104);
  layout.empty = at(160, 170);
  DestroyWindow(dialog);
  return layout;
}

TEST_F(Morvane, TheCameraDialogsListsDropAndTheirChoiceReachesTheDialog) {
  ASSERT_NO_FATAL_FAILURE(Start());
  if (!started_) return;
  const std::filesystem::path out = DROP_DOWN_SCREENSHOTS;
  std::filesystem::create_directories(out);
  Screen& screen = *screen_;
  // Options > Camera... as the menu sends it: the test is about the lists,
  // and keys into a menu bar race the program's start on a loaded machine.
  // Asked again only when a long wait brought no dialog (a command that
  // came while the motors still started is refused).
  HWND dialog = nullptr;
  const auto camera_shown = [&] {
    dialog = FindWindow(WC_DIALOG, "Camera");
    return dialog && IsWindowVisible(dialog);
  };
  for (int tries = 0; tries < 3 && !camera_shown(); ++tries) {
    PostMessage(frame_, WM_COMMAND, morvane::CM_OPTIONSCAMERA, 0);
    ServeUntil(camera_shown, 30000);
  }
  ASSERT_TRUE(camera_shown()) << Log();
  testing_kit::PumpUntil([] { return false; }, 1000);  // its first paint on the display
  const std::optional<POINT> corner = screen.CornerOf("Camera");
  ASSERT_TRUE(corner);
  const CameraLayout layout = LayOutCamera();
  ASSERT_GT(layout.item_height, 0);
  const POINT list_corner = Plus(*corner, POINT{layout.sync_box.left, layout.sync_box.bottom});
  auto dropped = [&](bool wanted) {
    // Shown, and still shown a moment later: a list that closes at once is none.
    const bool reached = ServeUntil([&] { return screen.ShownAt(list_corner) == wanted; }, 10000);
    testing_kit::PumpUntil([] { return false; }, 500);
    return reached && screen.ShownAt(list_corner) == wanted;
  };
  const POINT pixel_bits = Plus(*corner, layout.pixel_bits);
  const std::uint32_t genlock_bits = screen.Pixel(pixel_bits);  // greyed for "Genlock"
  EXPECT_EQ(genlock_bits, 0xC0C0C0u);

  // A click on the arrow drops the list below the field; a click on its
  // second line chooses "Digital", which the dialog takes (the pixel bits
  // field comes alive).
  screen.Click(Plus(*corner, layout.sync_arrow));
  ASSERT_TRUE(dropped(true)) << "the list did not stay open after a click on its arrow";
  screen.Photograph(out / "camera_list_dropped.png");
  screen.Click(Plus(list_corner, POINT{20, layout.item_height + layout.item_height / 2 + 1}));
  EXPECT_TRUE(dropped(false));
  EXPECT_TRUE(ServeUntil([&] { return screen.Pixel(pixel_bits) == 0xFFFFFFu; }, 10000))
      << "the dialog did not take the choice";
  screen.Photograph(out / "camera_list_chosen.png");

  // F4 drops it, Escape closes it without a change.
  screen.Key("F4");
  EXPECT_TRUE(dropped(true)) << "F4 did not drop the list";
  screen.Key("Escape");
  EXPECT_TRUE(dropped(false));
  EXPECT_EQ(screen.Pixel(pixel_bits), 0xFFFFFFu);
  EXPECT_TRUE(FindWindow(WC_DIALOG, "Camera")) << "Escape closed the dialog, not the list";

  // Alt+Down drops it; Up and Enter choose "Genlock" again.
  screen.Key("alt+Down");
  EXPECT_TRUE(dropped(true)) << "Alt+Down did not drop the list";
  screen.Key("Up");
  screen.Key("Return");
  EXPECT_TRUE(dropped(false));
  EXPECT_TRUE(ServeUntil([&] { return screen.Pixel(pixel_bits) == genlock_bits; }, 10000));
  EXPECT_TRUE(FindWindow(WC_DIALOG, "Camera")) << "Enter closed the dialog, not the list";

  // A click on the field drops a drop-down list too; a click elsewhere in
  // the dialog closes it unchosen.
  screen.Click(Plus(*corner, layout.sync_field));
  EXPECT_TRUE(dropped(true)) << "a click on the field did not drop the list";
  screen.Click(Plus(*corner, layout.empty));
  EXPECT_TRUE(dropped(false));
  EXPECT_EQ(screen.Pixel(pixel_bits), genlock_bits);

  screen.Key("Escape");
  EXPECT_TRUE(ServeUntil([&] { return !FindWindow(WC_DIALOG, "Camera"); }, 30000));
  End();
}

// The tilt/rotate window, a small fixed-size window without a maximise box
// or a close command, comes up above the 3-D view when the user switches to
// it; clicks on its caption, its scroll arrow and its greyed maximise and
// close boxes leave it as it is, never maximised.
TEST_F(Morvane, TheTiltRotateWindowLiesAboveThe3DViewAndStaysItsSize) {
  ASSERT_NO_FATAL_FAILURE(Start());
  if (!started_) return;
  const std::filesystem::path out = DROP_DOWN_SCREENSHOTS;
  std::filesystem::create_directories(out);
  Screen& screen = *screen_;
  const std::optional<POINT> corner = FrameCorner();
  ASSERT_TRUE(corner);
  // The control bar's second button switches between the 2-D and the 3-D view.
  screen.Click(Plus(*corner, POINT{48, 57}));
  // Its caption's top line: shorter than any other window's there.
  const std::vector<std::uint32_t> captions{0x000080u, 0x808080u};
  std::optional<Screen::Line> caption;
  ASSERT_TRUE(ServeUntil([&] { return (caption = screen.FindRun(captions, 100, 200)).has_value(); }, 10000))
      << "the tilt/rotate window is not on top";
  screen.Photograph(out / "tilt_rotate_shown.png");
  const auto same = [&] {
    testing_kit::PumpUntil([] { return false; }, 500);
    const std::optional<Screen::Line> now = screen.FindRun(captions, 100, 200);
    return now && now->y == caption->y && now->left == caption->left && now->right == caption->right;
  };
  const int top = caption->y, right = caption->right;
  const struct {
    const char* what;
    POINT at;
  } kClicks[] = {
      {"its caption", POINT{caption->left + 40, top + 8}},
      {"its scroll arrow", POINT{right - 8, top + 26}},
      {"its greyed maximise box", POINT{right - 25, top + 9}},
      {"its greyed close box", POINT{right - 9, top + 9}},
  };
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.what);
    screen.Click(click.at);
    EXPECT_TRUE(same()) << "the tilt/rotate window moved, grew or went";
    char title[512] = "";
    GetWindowText(frame_, title, sizeof title);
    EXPECT_EQ(std::string(title).find("[T:"), std::string::npos) << "maximised: " << title;
  }
  screen.Photograph(out / "tilt_rotate_clicked.png");
  End();
}

}  // namespace
