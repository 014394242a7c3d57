// The layer's help display: a text pop-up placed by its top centre and kept
// on the screen, one at a time, gone at the next click, key or change of the
// active window; and the notice of help that showed nothing, in a box. The
// layer installs both into the help calls at start.
#include "platform/ui/help_popup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/ui/tests/control_host.h"
#include "platform/win/shell.h"
#include "testing/message_pump.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"
#include "testing/ui_input.h"

namespace {

HWND ShownPopup() {
  const HWND popup = FindWindow(ui::kHelpPopupClass, nullptr);
  return popup && IsWindowVisible(popup) ? popup : nullptr;
}

std::string PopupText(HWND hwnd) {
  char text[512] = "";
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

class HelpPopup : public ::testing::Test {
 protected:
  ~HelpPopup() override {
    if (const HWND popup = FindWindow(ui::kHelpPopupClass, nullptr)) DestroyWindow(popup);
  }
  ui_test::ControlHost host_;
};

TEST_F(HelpPopup, ItsTopCentreIsThePointAndItStaysOnTheScreen) {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const struct {
    POINT at;
    const char* text;
  } kCases[] = {
      {{400, 300}, "Gain."},
      // Wrapped: a line as wide as the screen does not make the pop-up so.
      {{400, 300},
       "The camera's exposure in milliseconds, as long as the frame grabber's trigger allows, "
       "and never longer than the interval between two frames of the camera."},
      {{5, 5}, "At the left edge."},
      {{screen_width - 5, GetSystemMetrics(SM_CYSCREEN) - 5}, "At the bottom right corner."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(ui::ShowHelpPopup(nullptr, c.text, c.at));
    const HWND popup = ShownPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(PopupText(popup), c.text);
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, screen_width);
    EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_LE(r.right - r.left, 340);
    if (c.at.x == 400) {
      EXPECT_NEAR((r.left + r.right) / 2, 400, 1);
      EXPECT_EQ(r.top, 300);
    }
  }
}

TEST_F(HelpPopup, ANewPopupReplacesTheOldAndAClickAKeyOrAnotherWindowEndsIt) {
  ASSERT_TRUE(ui::ShowHelpPopup(nullptr, "First.", POINT{300, 200}));
  const HWND first = ShownPopup();
  ASSERT_TRUE(ui::ShowHelpPopup(nullptr, "Second.", POINT{300, 200}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(PopupText(ShownPopup()), "Second.");
  EXPECT_EQ(GetActiveWindow(), ShownPopup());

  testing_kit::Click(ShownPopup());
  testing_kit::PumpWaiting();
  EXPECT_EQ(ShownPopup(), nullptr);

  ui::ShowHelpPopup(nullptr, "Third.", POINT{300, 200});
  testing_kit::Press(VK_ESCAPE);
  testing_kit::PumpWaiting();
  EXPECT_EQ(ShownPopup(), nullptr);

  ui::ShowHelpPopup(nullptr, "Fourth.", POINT{300, 200});
  SetActiveWindow(host_.hwnd());
  testing_kit::PumpWaiting();
  EXPECT_EQ(ShownPopup(), nullptr);
}

// Through the help calls as the layer installs its display.
TEST_F(HelpPopup, TheHelpCallsShowPopupsAndSayWhatTheyCouldNotShow) {
  testing_kit::TempDir dir("help");
  std::ofstream(dir / "app.html") << "<html></html>";
  std::ofstream(dir / "popups.txt") << ".topic 4\nThe frame's number.\n";
  HH_POPUP popup{52, nullptr, 4, nullptr, {350, 250}, 0xFFFFFFFF, 0xFFFFFFFF, {-1, -1, -1, -1}, nullptr};
  const std::string file = (dir / "app.html").string() + "::popups.txt";
  HtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  ASSERT_NE(ShownPopup(), nullptr);
  EXPECT_EQ(PopupText(ShownPopup()), "The frame's number.");

  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  HtmlHelp(host_.hwnd(), (dir / "app.html").c_str(), HH_HELP_CONTEXT, 4);  // no desktop in tests
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].owner, host_.hwnd());
  EXPECT_EQ(boxes.shown()[0].caption, "Help");
  EXPECT_EQ(boxes.shown()[0].text,
            "No viewer could be started to show the help.\n\nThe help is the document\n" + (dir / "app.html").string());
}

}  // namespace
