// The demo MDI application headless: command routing, command enablers on
// idle, the control bar's buttons under the mouse, the MDI rules, tiling and
// cascading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "platform/gdi/surface32.h"
#include "platform/gdi/window_dc.h"
#include "platform/owl/mdi_child.h"
#include "platform/owl/tests/demo_app.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/test_window.h"
#include "testing/ui_input.h"

namespace {

using owl_demo::handled;

class MdiDemo : public testing::Test {
 protected:
  void SetUp() override {
    handled.clear();
    app.InitInstance();
    frame = app.Frame();
    ASSERT_NE(frame, nullptr);
    client = frame->GetClientWindow();
    ASSERT_NE(client, nullptr);
  }
  void Command(UINT id) {
    frame->HandleMessage(WM_COMMAND, id, 0);
    testing_kit::PumpWaiting();
  }
  UINT MenuState(UINT id) { return GetMenuState(frame->GetMenu(), id, MF_BYCOMMAND); }
  TRect ChildRect(TWindow* child) {
    TRect r = child->GetWindowRect();
    TPoint corner = r.TopLeft();
    client->ScreenToClient(corner);
    return TRect(corner, r.Size());
  }

  // The colours a control-bar gadget shows inside its edges in the frame's picture.
  std::set<COLORREF> ColoursOf(const TGadget& gadget) {
    TPoint corner = gadget.GetBounds().TopLeft();
    frame->ControlBar->ClientToScreen(corner);
    const TRect window = frame->GetWindowRect();
    const auto surface = gdi::WindowSurface(frame->GetHandle());
    std::set<COLORREF> colours;
    for (int y = 2; y < gadget.GetBounds().Height() - 2; ++y) {
      for (int x = 2; x < gadget.GetBounds().Width() - 2; ++x) {
        const std::uint32_t p = surface->PixelAt(corner.x - window.left + x, corner.y - window.top + y);
        colours.insert(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
      }
    }
    return colours;
  }

  owl_demo::TDemoApp app;
  owl_demo::TDemoFrame* frame = nullptr;
  TMDIClient* client = nullptr;
};

TEST_F(MdiDemo, CommandsReachTheActiveChildThenTheFrameThenTheApplication) {
  Command(owl_demo::CM_EDITCOPY);  // no child yet: nobody on the road handles it
  Command(owl_demo::CM_FILENEW);   // the frame's
  Command(owl_demo::CM_FILENEW);
  Command(owl_demo::CM_EDITCOPY);  // the active child, chart 2
  client->HandleMessage(WM_MDINEXT);
  Command(owl_demo::CM_EDITCOPY);   // now chart 1
  Command(owl_demo::CM_HELPABOUT);  // the application's
  EXPECT_EQ(handled, (std::vector<std::string>{"frame: new", "frame: new", "child 2: copy", "child 1: copy",
                                               "application: about"}));
}

TEST_F(MdiDemo, ExitIsOnAndClosesTheMainWindowThroughItsCanClose) {
  AppendMenu(GetSubMenu(frame->GetMenu(), 0), MF_STRING, ::CM_EXIT, "E&xit");
  app.IdleAction(0);
  EXPECT_FALSE(MenuState(::CM_EXIT) & MF_GRAYED);
  testing_kit::MessageRecorder recorder;
  frame->HandleMessage(WM_COMMAND, ::CM_EXIT, 0);
  EXPECT_EQ(testing_kit::PostsOf(recorder.All()),
            (std::vector<testing_kit::RecordedMessage>{testing_kit::Posted(frame->GetHandle(), WM_CLOSE, 0, 0)}));
  MSG msg;
  while (PeekMessage(&msg, frame->GetHandle(), WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
  }
}

TEST_F(MdiDemo, EnablersGreyMenuItemsAndGadgetsWhenIdle) {
  auto* copy = dynamic_cast<TButtonGadget*>(frame->ControlBar->GadgetWithId(owl_demo::CM_EDITCOPY));
  auto* paste = dynamic_cast<TButtonGadget*>(frame->ControlBar->GadgetWithId(owl_demo::CM_EDITPASTE));
  auto* print = dynamic_cast<TButtonGadget*>(frame->ControlBar->GadgetWithId(owl_demo::CM_FILEPRINT));
  ASSERT_TRUE(copy && paste && print);
  app.IdleAction(0);
  // Without a child nothing carries out Copy; Paste has no handler anywhere.
  EXPECT_TRUE(MenuState(owl_demo::CM_EDITCOPY) & MF_GRAYED);
  EXPECT_TRUE(MenuState(owl_demo::CM_EDITPASTE) & MF_GRAYED);
  EXPECT_FALSE(MenuState(owl_demo::CM_FILENEW) & MF_GRAYED);
  EXPECT_FALSE(MenuState(CM_TILECHILDREN) & MF_GRAYED) << "the client's commands are on the road";
  EXPECT_TRUE(MenuState(owl_demo::CM_GRID) & MF_CHECKED) << "the frame's enabler checks it";
  EXPECT_FALSE(copy->GetEnabled());
  EXPECT_FALSE(paste->GetEnabled());
  EXPECT_TRUE(print->GetEnabled());
  // Inside its edges a greyed button shows the glyph embossed in the 3-D
  // colours only; an enabled one shows the glyph's own (its black outline).
  frame->ControlBar->UpdateWindow();
  const std::set<COLORREF> embossed{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT),
                                    GetSysColor(COLOR_BTNSHADOW)};
  EXPECT_EQ(ColoursOf(*paste), embossed);
  EXPECT_EQ(ColoursOf(*copy), embossed);
  EXPECT_EQ(ColoursOf(*print).count(RGB(0, 0, 0)), 1u);

  frame->NewChild();
  app.IdleAction(1);  // only the first idle call enables
  EXPECT_TRUE(MenuState(owl_demo::CM_EDITCOPY) & MF_GRAYED);
  app.IdleAction(0);
  EXPECT_FALSE(MenuState(owl_demo::CM_EDITCOPY) & MF_GRAYED) << "the active child's enabler answers";
  EXPECT_TRUE(copy->GetEnabled());
  EXPECT_FALSE(paste->GetEnabled());
  Command(owl_demo::CM_GRID);
  app.IdleAction(0);
  EXPECT_FALSE(MenuState(owl_demo::CM_GRID) & MF_CHECKED);
}

// An enabler the frame answered before the road (as a frame's own
// EvCommandEnable does) keeps its answer when nobody on the road carries the
// command out; one that a window on the road answers after it takes that
// window's answer; one nobody answered is greyed.
TEST_F(MdiDemo, AnEnablerAnsweredBeforeTheRoadIsNotGreyedForWantOfAHandler) {
  TCommandEnabler paste(owl_demo::CM_EDITPASTE);
  paste.Enable(true);
  frame->EvCommandEnable(paste);
  EXPECT_TRUE(paste.IsEnabled()) << "answered, though nobody carries it out";
  frame->NewChild();
  TCommandEnabler copy(owl_demo::CM_EDITCOPY);
  copy.Enable(false);
  frame->EvCommandEnable(copy);
  EXPECT_TRUE(copy.IsEnabled()) << "the active child's enabler answers later on the road";
  TCommandEnabler unanswered(owl_demo::CM_EDITPASTE);
  frame->EvCommandEnable(unanswered);
  EXPECT_FALSE(unanswered.IsEnabled());
}

// A press and release on a button count whatever came before: a press
// whose release never came (lost on its way), or one whose mouse another
// window took, ends without its command.
TEST_F(MdiDemo, AClickOnABarButtonCountsAfterAPressThatNeverEnded) {
  app.IdleAction(0);
  TControlBar& bar = *frame->ControlBar;
  auto* grid = dynamic_cast<TButtonGadget*>(bar.GadgetWithId(owl_demo::CM_GRID));
  auto* newer = dynamic_cast<TButtonGadget*>(bar.GadgetWithId(owl_demo::CM_FILENEW));
  ASSERT_TRUE(grid && newer);
  ASSERT_EQ(grid->GetButtonState(), TButtonGadget::Down);  // the grid is on
  const auto centre = [](const TGadget& gadget) {
    const TRect r = gadget.GetBounds();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto click_grid = [&] {
    testing_kit::MoveTo(bar.GetHandle(), centre(*grid));
    testing_kit::PressButton();
    testing_kit::ReleaseButton();
    testing_kit::PumpWaiting();
    app.IdleAction(0);
  };

  testing_kit::MoveTo(bar.GetHandle(), centre(*newer));
  testing_kit::PressButton();
  testing_kit::PumpWaiting();
  ASSERT_TRUE(newer->IsPressed());
  click_grid();
  EXPECT_FALSE(frame->Grid);
  EXPECT_EQ(grid->GetButtonState(), TButtonGadget::Up);
  EXPECT_FALSE(newer->IsPressed());
  EXPECT_EQ(GetCapture(), nullptr);

  testing_kit::MoveTo(bar.GetHandle(), centre(*newer));
  testing_kit::PressButton();
  testing_kit::PumpWaiting();
  SetCapture(client->GetHandle());  // as a menu or a dialog takes the mouse
  EXPECT_FALSE(newer->IsPressed());
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  ReleaseCapture();
  click_grid();
  EXPECT_TRUE(frame->Grid);
  EXPECT_EQ(grid->GetButtonState(), TButtonGadget::Down);
  EXPECT_EQ(handled, (std::vector<std::string>{"frame: grid", "frame: grid"})) << "New was carried out";
}

TEST_F(MdiDemo, TileAndCascadeGiveTheirRectangles) {
  std::vector<owl_demo::TDemoChild*> charts;
  for (int i = 0; i < 5; ++i) charts.push_back(frame->NewChild());
  const TRect area = client->GetClientRect();
  const int w = area.Width(), h = area.Height();
  ASSERT_GT(w, 300);
  ASSERT_GT(h, 200);

  // Five: floor(sqrt(5)) = 2 rows, 5 / 2 = 2 columns, the last column taking three.
  client->TileChildren(MDITILE_VERTICAL);
  const TRect tiled[] = {{0, 0, w / 2, h / 2},
                         {0, h / 2, w / 2, 2 * (h / 2)},
                         {w / 2, 0, 2 * (w / 2), h / 3},
                         {w / 2, h / 3, 2 * (w / 2), 2 * (h / 3)},
                         {w / 2, 2 * (h / 3), 2 * (w / 2), 3 * (h / 3)}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ChildRect(charts[static_cast<std::size_t>(i)]), tiled[i]);
  }
  // Turned: two rows, the second holding three side by side.
  client->TileChildren(MDITILE_HORIZONTAL);
  const TRect turned[] = {{0, 0, w / 2, h / 2},
                          {w / 2, 0, 2 * (w / 2), h / 2},
                          {0, h / 2, w / 3, 2 * (h / 2)},
                          {w / 3, h / 2, 2 * (w / 3), 2 * (h / 2)},
                          {2 * (w / 3), h / 2, 3 * (w / 3), 2 * (h / 2)}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ChildRect(charts[static_cast<std::size_t>(i)]), turned[i]);
  }

  // Cascade: one caption and border apart, all of one size reaching the corner.
  RECT frame_of_child{0, 0, 0, 0};
  AdjustWindowRectEx(&frame_of_child, charts[0]->GetStyle(), FALSE, WS_EX_MDICHILD);
  const int step = -frame_of_child.top;
  ASSERT_GT(step, 10);
  client->CascadeChildren();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ChildRect(charts[static_cast<std::size_t>(i)]),
              TRect(i * step, i * step, i * step + w - 4 * step, i * step + h - 4 * step));
  }
  EXPECT_EQ(GetWindow(client->GetHandle(), GW_CHILD), charts[4]->GetHandle()) << "the active one stays on top";
}

TEST_F(MdiDemo, MaximisedStatePassesOnAndTheFrameCaptionNamesTheChild) {
  TWindow* one = frame->NewChild();
  TWindow* two = frame->NewChild();
  EXPECT_EQ(client->GetActiveMDIChild(), two);
  client->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(two->GetHandle()));
  EXPECT_TRUE(two->IsZoomed());
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts - [Chart 2]");
  // The maximised child's client area is the MDI client's.
  TRect inner = two->GetClientRect();
  EXPECT_EQ(inner.Size(), client->GetClientRect().Size());

  client->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(one->GetHandle()));
  EXPECT_TRUE(one->IsZoomed());
  EXPECT_FALSE(two->IsZoomed()) << "only one child is maximised";
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts - [Chart 1]");

  TWindow* three = frame->NewChild();
  EXPECT_TRUE(three->IsZoomed()) << "a new child opens maximised when the active one is";
  EXPECT_FALSE(one->IsZoomed());
  BOOL maximised = FALSE;
  EXPECT_EQ(reinterpret_cast<HWND>(client->HandleMessage(WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised))),
            three->GetHandle());
  EXPECT_TRUE(maximised);

  client->HandleMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(three->GetHandle()));
  EXPECT_FALSE(three->IsZoomed());
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts");

  // The Window menu lists the children, the active one checked.
  HMENU window_menu = client->GetWindowMenu();
  ASSERT_NE(window_menu, nullptr);
  const int count = GetMenuItemCount(window_menu);
  ASSERT_EQ(count, 3 + 1 + 3);  // Cascade, Tile, Arrange Icons, a separator, the three charts
  char text[64];
  GetMenuString(window_menu, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 Chart 1");
  EXPECT_TRUE(GetMenuState(window_menu, 6, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(window_menu, 4, MF_BYPOSITION) & MF_CHECKED);
  // Its item activates that child.
  Command(kFirstMdiChildId);
  EXPECT_EQ(client->GetActiveMDIChild(), one);

  // Closing the active child activates the next.
  one->CloseWindow();
  ASSERT_NE(client->GetActiveMDIChild(), nullptr);
  EXPECT_NE(client->GetActiveMDIChild(), one);
  EXPECT_EQ(GetMenuItemCount(window_menu), 3 + 1 + 2);
}

// A fixed-size child: no sizing frame, no maximise box.
class FixedChild : public TMDIChild {
 public:
  using TMDIChild::TMDIChild;
  void SetupWindow() override {
    TMDIChild::SetupWindow();
    ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
  }
};

// A child without a maximise box neither opens maximised nor takes the
// maximised state when activated: it lies on top of the maximised child.
TEST_F(MdiDemo, AFixedSizeChildIsNeverMaximisedByTheOneBefore) {
  TWindow* one = frame->NewChild();
  client->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(one->GetHandle()));
  ASSERT_TRUE(one->IsZoomed());
  auto* fixed = new FixedChild(*client, "Fixed");
  ASSERT_TRUE(fixed->Create());
  testing_kit::PumpWaiting();
  EXPECT_FALSE(fixed->IsZoomed());
  TWindow* two = frame->NewChild();
  client->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(two->GetHandle()));
  ASSERT_TRUE(two->IsZoomed());
  const TRect before = fixed->GetWindowRect();
  client->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(fixed->GetHandle()));
  EXPECT_EQ(client->GetActiveMDIChild(), fixed);
  EXPECT_FALSE(fixed->IsZoomed());
  EXPECT_EQ(fixed->GetWindowRect(), before);
  EXPECT_EQ(::GetWindow(client->GetHandle(), GW_CHILD), fixed->GetHandle()) << "on top";
}

// A maximised child that moves itself into a pane of the client (as a results
// pane does) hides nothing: activating a child beside it, clicking it or
// opening a new one maximises nothing and leaves the pane as it is.
TEST_F(MdiDemo, AMaximisedChildInAPaneDoesNotPassItsStateOn) {
  TWindow* beside = frame->NewChild();
  TWindow* pane = frame->NewChild();
  client->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(pane->GetHandle()));
  ASSERT_TRUE(pane->IsZoomed());
  const TRect area = client->GetClientRect();
  pane->MoveWindow(0, 0, area.Width() / 3, area.Height(), true);
  ASSERT_TRUE(pane->IsZoomed()) << "a maximised child keeps its state when it moves";
  const TRect before = ChildRect(beside);

  client->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(beside->GetHandle()));
  EXPECT_EQ(client->GetActiveMDIChild(), beside);
  EXPECT_FALSE(beside->IsZoomed());
  EXPECT_EQ(ChildRect(beside), before);
  EXPECT_TRUE(pane->IsZoomed());
  EXPECT_EQ(ChildRect(pane), TRect(0, 0, area.Width() / 3, area.Height()));

  // Activated by a click, as the user meets it.
  client->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pane->GetHandle()));
  ASSERT_EQ(client->GetActiveMDIChild(), pane);
  ::SendMessage(beside->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessage(beside->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  testing_kit::PumpWaiting();
  EXPECT_EQ(client->GetActiveMDIChild(), beside);
  EXPECT_FALSE(beside->IsZoomed());
  EXPECT_TRUE(pane->IsZoomed());

  TWindow* fresh = frame->NewChild();
  EXPECT_FALSE(fresh->IsZoomed()) << "a new child opens in its own place";
  EXPECT_TRUE(pane->IsZoomed());
}

TEST_F(MdiDemo, AFrameCaptionSetWhileAChildIsMaximisedOutlivesTheMaximising) {
  TWindow* one = frame->NewChild();
  client->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(one->GetHandle()));
  ASSERT_EQ(frame->GetWindowText(), "Beam Charts - [Chart 1]");
  frame->SetCaption("Beam Charts - run.cfg");
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts - run.cfg - [Chart 1]");
  frame->NewChild();
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts - run.cfg - [Chart 2]");
  client->HandleMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(client->GetActiveChildHandle()));
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts - run.cfg");
  frame->SetCaption("Beam Charts");
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts");
}

TEST_F(MdiDemo, ANewChildCaptionReachesTheWindowMenuAndTheFrameCaption) {
  TWindow* one = frame->NewChild();
  frame->NewChild();
  client->HandleMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(one->GetHandle()));
  ASSERT_EQ(frame->GetWindowText(), "Beam Charts - [Chart 1]");
  one->SetCaption("Frame 7");
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts - [Frame 7]");
  HMENU window_menu = client->GetWindowMenu();
  ASSERT_NE(window_menu, nullptr);
  char text[64];
  GetMenuString(window_menu, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 Frame 7");
  EXPECT_TRUE(GetMenuState(window_menu, 4, MF_BYPOSITION) & MF_CHECKED);
  client->HandleMessage(WM_MDIRESTORE, reinterpret_cast<WPARAM>(one->GetHandle()));
  EXPECT_EQ(frame->GetWindowText(), "Beam Charts");
}

// A child deleted while active, as a progress window is at the end of its
// work: the one under it becomes active and the window menu lists only it.
TEST_F(MdiDemo, DeletingTheActiveChildActivatesTheNext) {
  TWindow* one = frame->NewChild();
  TWindow* two = frame->NewChild();
  ASSERT_EQ(client->GetActiveMDIChild(), two);
  delete two;
  testing_kit::PumpWaiting();
  EXPECT_EQ(client->GetActiveMDIChild(), one);
  HMENU window_menu = client->GetWindowMenu();
  ASSERT_NE(window_menu, nullptr);
  char text[64] = "";
  GetMenuString(window_menu, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 Chart 1");
  EXPECT_TRUE(GetMenuState(window_menu, 4, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_EQ(GetMenuItemCount(window_menu), 5);
}

TEST_F(MdiDemo, MenuHintsShowInTheStatusBar) {
  frame->HandleMessage(WM_MENUSELECT, MAKEWPARAM(owl_demo::CM_FILENEW, 0),
                       reinterpret_cast<LPARAM>(GetSubMenu(frame->GetMenu(), 0)));
  EXPECT_STREQ(frame->StatusBar->GetText(), "Opens a new chart window");
  frame->HandleMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_MENUCLOSED), 0);
  EXPECT_STREQ(frame->StatusBar->GetText(), "");
}

TEST_F(MdiDemo, TheDecoratedFrameLeavesTheClientBetweenItsBars) {
  const TRect inside = frame->GetClientRect();
  const TRect top = frame->ControlBar->GetWindowRect();
  const TRect bottom = frame->StatusBar->GetWindowRect();
  const TRect middle = client->GetWindowRect();
  EXPECT_EQ(top.Width(), inside.Width());
  EXPECT_EQ(middle.top, top.bottom);
  EXPECT_EQ(middle.bottom, bottom.top);
  EXPECT_EQ(top.Height() + middle.Height() + bottom.Height(), inside.Height());
  EXPECT_GT(top.Height(), 20);
  EXPECT_GT(bottom.Height(), 15);
}

}  // namespace
