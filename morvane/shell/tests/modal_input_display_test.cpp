// Morvane's modal dialogs hold the input and its help answers from the menus,
// as a user meets them on a display (morvane_display.h): with File > Load...
// opened while a tool tip of the main window shows, a click on the M² bar's Live
// Video button and Alt+O do nothing and Escape closes Load; What's This? in
// the Help menu answers the next command with its help; F1 held over Save
// As in the File menu opens Save As's help instead of saving. The pictures
// go to <build>/screenshots/morvane_modal_input.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "morvane/shell/tests/morvane_display.h"
#include "testing/stand_in_viewer.h"

namespace {

using morvane_display::Morvane;
using morvane_display::Plus;
using morvane_display::ServeUntil;

// Where the M² bar's Live Video button is from the main window's corner
// (the bench has motors: their buttons and fields lie before it).
constexpr POINT kLiveVideoButton{500, 57};
// A spot of the M² plot, for the pointer when it is not wanted on the bar.
constexpr POINT kAway{700, 400};

void Quiet(DWORD ms) {
  testing_kit::PumpUntil([] { return false; }, ms);
}

class ModalInput : public Morvane {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(out_);
    Morvane::SetUp();
  }

  // Starts the program and waits until the motors have come home (the Live
  // Video button is enabled then); false when the test cannot go on.
  bool StartAndAwaitTheMotors() {
    Start();
    if (!started_ || HasFatalFailure()) return false;
    const std::optional<POINT> corner = FrameCorner();
    EXPECT_TRUE(corner);
    if (!corner) return false;
    live_ = Plus(*corner, kLiveVideoButton);
    away_ = Plus(*corner, kAway);
    screen_->MoveTo(away_);
    EXPECT_TRUE(ServeUntil([&] { return Enabled(live_); })) << "the Live Video button stayed grey";
    return Enabled(live_);
  }

  // The button around `centre` as shown.
  std::vector<std::uint32_t> Button(POINT centre) {
    return screen_->Pixels(RECT{centre.x - 9, centre.y - 9, centre.x + 9, centre.y + 9});
  }
  // An enabled button's glyph has its black outline; a greyed one is embossed.
  bool Enabled(POINT centre) {
    const std::vector<std::uint32_t> pixels = Button(centre);
    return std::find(pixels.begin(), pixels.end(), 0u) != pixels.end();
  }

  // A click on Live Video, the pointer then taken off the bar: true when the
  // button came to look `looks` within `ms`.
  bool ClickLiveVideo(const std::vector<std::uint32_t>& looks, bool same, DWORD ms) {
    screen_->Click(live_);
    screen_->MoveTo(away_);
    return ServeUntil([&] { return (Button(live_) == looks) == same; }, ms);
  }

  static HWND Shown(LPCSTR class_name, LPCSTR caption) {
    const HWND window = FindWindow(class_name, caption);
    return window && IsWindowVisible(window) ? window : nullptr;
  }

  const std::filesystem::path out_ = MODAL_INPUT_SCREENSHOTS;
  POINT live_{}, away_{};
};

TEST_F(ModalInput, TheLoadDialogHoldsTheInputOfTheMainWindow) {
  if (!StartAndAwaitTheMotors()) return;
  // Live Video works while nothing is modal: a click holds it down, a second
  // lets it up.
  const std::vector<std::uint32_t> up = Button(live_);
  ASSERT_TRUE(ClickLiveVideo(up, false, 10000)) << "Live Video did not go down";
  screen_->Photograph(out_ / "live_video.png");
  ASSERT_TRUE(ClickLiveVideo(up, true, 30000)) << "Live Video did not come up";

  // The pointer rests on the button until its tool tip shows; then File >
  // Load... by the keys.
  screen_->MoveTo(live_);
  EXPECT_TRUE(ServeUntil([] { return Shown(TOOLTIPS_CLASS, nullptr) != nullptr; }, 10000)) << "no tool tip";
  screen_->Key("alt+f");
  screen_->Key("l");
  ASSERT_TRUE(ServeUntil([] { return Shown(WC_DIALOG, "Load Data from File") != nullptr; }, 30000)) << Log();
  Quiet(1000);
  screen_->Photograph(out_ / "load.png");

  // Under Load nothing of the main window takes input.
  screen_->Key("alt+o");
  Quiet(1500);
  EXPECT_EQ(Shown("#32768", nullptr), nullptr) << "a menu opened behind Load";
  EXPECT_NE(Shown(WC_DIALOG, "Load Data from File"), nullptr);
  const bool went_down = ClickLiveVideo(up, false, 2000);
  EXPECT_FALSE(went_down) << "Live Video went down under Load";
  screen_->Key("Escape");
  EXPECT_TRUE(ServeUntil([] { return Shown(WC_DIALOG, "Load Data from File") == nullptr; }, 10000))
      << "Escape did not reach Load";
  // Live video left on would keep the program from ending.
  if (went_down) ClickLiveVideo(up, true, 30000);
  End();
}

// What's This? is on in the Help menu and answers the next command (About)
// with its help; F1 held over a File menu's item answers that item (Save
// As, which a captured frame enables) with its help. Neither command runs.
TEST_F(ModalInput, HelpAnswersWhatsThisAndF1OverAMenuItem) {
  testing_kit::StandInViewer viewer;
  if (!StartAndAwaitTheMotors()) return;
  // The help document, at the section of the command's context.
  const auto opened_at = [](const std::string& opened, const std::string& context) {
    return opened.rfind("file://", 0) == 0 && opened.ends_with("/help/m2_help.html#" + context);
  };

  screen_->Key("alt+h");
  screen_->Key("t");  // What's This?
  Quiet(1000);
  screen_->Key("alt+h");
  screen_->Key("a");  // About...
  const std::string about = viewer.Opened(30000);
  EXPECT_TRUE(opened_at(about, "2009")) << "opened: " << about;
  Quiet(1500);
  EXPECT_EQ(Shown(WC_DIALOG, "About Zentra"), nullptr) << "About ran";

  // A frame for Save As: live video on and off.
  const std::vector<std::uint32_t> up = Button(live_);
  ASSERT_TRUE(ClickLiveVideo(up, false, 10000));
  Quiet(2000);
  ASSERT_TRUE(ClickLiveVideo(up, true, 30000));
  screen_->Key("alt+f");
  screen_->Key("Down");  // from Load to Save As
  screen_->Hold("F1");
  const std::string save_as = viewer.Opened(30000);
  screen_->LetGo("F1");
  EXPECT_TRUE(opened_at(save_as, "10002")) << "opened: " << save_as;
  Quiet(1500);
  EXPECT_EQ(Shown(WC_DIALOG, "Save Data to File"), nullptr) << "Save As ran";
  EXPECT_EQ(Shown("#32768", nullptr), nullptr) << "the menu stayed open";
  End();
}

}  // namespace
