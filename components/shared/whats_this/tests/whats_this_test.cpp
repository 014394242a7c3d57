/*
 * These tests drive the TWhatsThis button with simulated clicks: press it, click a control, and
 * see which help is asked for. The control's Tag decides: a positive one opens a help topic, a
 * negative one a pop-up text, and zero gives no help. The fixture records the help requests
 * instead of opening a viewer, except in the test that installs the layer's own handler. Time is
 * virtual, so the clicks can be spaced without waiting.
 */
#include "components/shared/whats_this/whats_this.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/ui/help_popup.h"
#include "platform/vcl/application.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/screen.h"
#include "platform/win/shell.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"
#include "testing/ui_input.h"

namespace components::shared {
namespace {

// A page of a page control: only the active one is shown.
class TTabSheet : public vcl::TPanel {
 public:
  using vcl::TPanel::TPanel;
  std::string ClassName() const override { return "TTabSheet"; }
};

struct WhatsThis : ::testing::Test {
  WhatsThis() {
    app.HelpFile = "/opt/tablix/tablix.chm";
    form->SetBounds(100, 100, 400, 300);
    app.SetMainForm(form);
    help->SetParent(form);
    // Covers (0, 0) to (24, 24), so the click at (12, 12) in AskAt lands in its middle.
    help->SetBounds(0, 0, 24, 24);
    help->GroupIndex = 1;
    // Together with the group index this lets the button stay down and also come up again with no
    // other button pressed.
    help->AllowAllUp = true;
    form->Show();
    testing_kit::PumpWaiting();
  }
  template <class Control>
  Control* Add(vcl::TWinControl* parent, int tag, int x, int y, int w, int h) {
    auto* control = new Control(form);  // every control owned by the form
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    control->Tag = tag;
    return control;
  }
  // The button pressed, then a click at (x, y) of the form.
  void AskAt(int x, int y) {
    testing_kit::Click(form->Handle(), POINT{12, 12});
    testing_kit::PumpWaiting();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(help->HelpMode());
    EXPECT_EQ(vcl::Screen->Cursor, vcl::crHelp);
    // A second between clicks is longer than the usual double-click time, so the next one counts
    // as a single click.
    time.Advance(1000);
    testing_kit::Click(form->Handle(), POINT{x, y});
    testing_kit::PumpWaiting();
    time.Advance(1000);
    // One click uses up the help mode: the button comes up and the cursor returns, whether or not
    // help was found.
    EXPECT_FALSE(help->HelpMode());
    EXPECT_FALSE(help->Down());
    EXPECT_EQ(vcl::Screen->Cursor, vcl::crDefault);
  }

  testing_kit::VirtualTime time;
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  TWhatsThis* help = new TWhatsThis(form);
  std::vector<winlayer::ShellRequest> requests;
  // Declared after requests, so it is destroyed first and cannot write to a list already gone.
  // Returning true reports the request as handled.
  winlayer::ScopedShellHandler recorder{[this](const winlayer::ShellRequest& r) {
    requests.push_back(r);
    return true;
  }};
};

TEST_F(WhatsThis, APositiveTagOpensItsTopicANegativeOneItsPopup) {
  Add<vcl::TLabel>(form, 1234, 40, 40, 60, 20);
  Add<vcl::TEdit>(form, -7, 40, 100, 100, 24);
  help->PopupFile = "popups.txt";

  // Inside the label, which spans 40 to 100 across and 40 to 60 down.
  AskAt(50, 45);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, winlayer::ShellRequest::Kind::kHtmlHelp);
  EXPECT_EQ(requests[0].file, "/opt/tablix/tablix.chm");
  EXPECT_EQ(requests[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(requests[0].data, 1234u);

  AskAt(60, 110);
  ASSERT_EQ(requests.size(), 2u);
  // The pop-up file is joined to the help file's name with "::".
  EXPECT_EQ(requests[1].file, "/opt/tablix/tablix.chm::popups.txt");
  EXPECT_EQ(requests[1].command, HH_DISPLAY_TEXT_POPUP);
  // The topic is the tag without its sign: -7 asks for 7.
  EXPECT_EQ(requests[1].data, 7u);
  const vcl::TPoint origin = form->ClientToScreen(vcl::Point(0, 0));
  // The pop-up point lies 150 to the left of the click and at the same height; here that is -90 in
  // the form's coordinates.
  EXPECT_EQ(requests[1].popup_point.x, origin.x + 60 - 150);
  EXPECT_EQ(requests[1].popup_point.y, origin.y + 110);
}

// Through the layer's own help handler: the pop-up's text from the file
// beside the help, where the user clicked; help that nothing shows is told.
TEST_F(WhatsThis, ThePopupShowsItsTextAndHelpNotShownIsTold) {
  testing_kit::TempDir dir("whats_this");
  app.HelpFile = (dir / "tablix.html").string();
  std::ofstream(app.HelpFile) << "<html></html>";
  // The number after .topic is the one that the tag -7 below leads to.
  std::ofstream(dir / "popups.txt") << ".topic 7\r\nThe table's position, in millimetres.\r\n";
  Add<vcl::TLabel>(form, 1234, 40, 40, 60, 20);
  // Placed further right than in the test above: a click at 300 puts the pop-up point at 150,
  // inside the form.
  Add<vcl::TEdit>(form, -7, 240, 100, 100, 24);
  help->PopupFile = "popups.txt";
  // An empty handler displaces the fixture's recorder for this test, which is why requests is
  // still empty at the end.
  const winlayer::ScopedShellHandler layers_own{{}};

  AskAt(300, 110);
  const HWND popup = FindWindow(ui::kHelpPopupClass, nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup));
  char text[128] = "";
  GetWindowText(popup, text, sizeof text);
  EXPECT_STREQ(text, "The table's position, in millimetres.");
  RECT r;
  GetWindowRect(popup, &r);
  const vcl::TPoint clicked = form->ClientToScreen(vcl::Point(300 - 150, 110));
  EXPECT_EQ(r.top, clicked.y);
  // The pop-up is centred on the point; halving an odd width may shift the middle by one.
  EXPECT_NEAR((r.left + r.right) / 2, clicked.x, 1);
  DestroyWindow(popup);

  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  AskAt(50, 45);  // no viewer without a desktop
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "No viewer could be started to show the help.\n\nThe help is the document\n" + app.HelpFile);
  EXPECT_TRUE(requests.empty());
}

TEST_F(WhatsThis, WithoutAPopupFileANegativeTagSaysSo) {
  Add<vcl::TEdit>(form, -7, 40, 100, 100, 24);
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // PopupFile was never set, so the user gets a message and no request is made.
  AskAt(60, 110);
  EXPECT_TRUE(requests.empty());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Please specify a Popup TX File (PopupFile)");
}

TEST_F(WhatsThis, TheSmallestVisibleTaggedControlAnswers) {
  auto* outer = Add<vcl::TPanel>(form, 5, 30, 30, 200, 150);
  Add<vcl::TEdit>(outer, 6, 10, 10, 80, 24);  // inside the panel, smaller
  auto* inactive = Add<TTabSheet>(form, 0, 250, 30, 140, 140);
  auto* active = Add<TTabSheet>(form, 0, 250, 30, 140, 140);
  // Lies under the click at (260, 40) just as the larger panel 12 does, and would win by size if
  // hidden pages counted.
  Add<vcl::TPanel>(inactive, 11, 5, 5, 20, 20);  // smaller, but on the hidden page
  Add<vcl::TPanel>(active, 12, 5, 5, 60, 60);
  inactive->Hide();
  Add<vcl::TLabel>(form, 0, 30, 200, 60, 20);  // no help

  // The edit spans 40 to 120 across and 40 to 64 down inside the panel, so both contain the point
  // and the smaller one answers with 6.
  AskAt(45, 45);
  // Still on the outer panel but outside the edit, so the answer is 5.
  AskAt(35, 170);
  AskAt(260, 40);
  AskAt(40, 205);
  AskAt(12, 12);  // the button itself: help mode ends, no help
  std::vector<ULONG_PTR> topics;
  for (const auto& r : requests) topics.push_back(r.data);
  // Five clicks give three requests: the label with tag 0 and the button itself add none.
  EXPECT_EQ(topics, (std::vector<ULONG_PTR>{6, 5, 12}));
}

TEST_F(WhatsThis, ControlFromPointKeepsEdgesAndPrefersTheFirstOfEqualSize) {
  auto* first = Add<vcl::TPanel>(form, 1, 10, 10, 50, 50);
  Add<vcl::TPanel>(form, 2, 10, 10, 50, 50);
  // Width and height as coordinates give the point just past the last client pixel, which still
  // counts as inside.
  const vcl::TPoint corner = first->ClientToScreen(vcl::Point(first->ClientWidth(), first->ClientHeight()));
  EXPECT_EQ(TWhatsThis::ControlFromPoint(form, corner), first);
  // One further right is outside both panels. The form still covers the point but is not returned
  // itself.
  EXPECT_EQ(TWhatsThis::ControlFromPoint(form, vcl::Point(corner.x + 1, corner.y)), nullptr);
  EXPECT_EQ(TWhatsThis::ControlFromPoint(nullptr, corner), nullptr);

  TWhatsThis orphan(nullptr);  // no form among its owners: never in help mode
  EXPECT_EQ(orphan.Form(), nullptr);
  EXPECT_EQ(help->Form(), form);
}

}  // namespace
}  // namespace components::shared
