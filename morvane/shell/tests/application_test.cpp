// The application object at run time: captured-frame messages held for the
// idle time, bursts of outside messages, the navigation and maintenance
// keys, What's-This help, the start placement, "FileDrop".
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "morvane/records/messages.h"
#include "morvane/shell/icons.h"
#include "morvane/shell/tests/shell_fixture.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/cursor.h"
#include "platform/win/shared_memory.h"
#include "testing/scripted_message_boxes.h"
#include "testing/scripted_shell.h"
#include "testing/ui_input.h"

namespace {

using shell_test::ShellTest;

TEST_F(ShellTest, CapturedFramesWaitForIdleTimeAndOnlyTheFirstAndTheNewestAreKept) {
  DORUVAro& app = MakeApp();
  const HWND client = client_->GetHandle();
  // All three are posted before the first pump, so they wait in the queue together as a real burst
  // would.
  for (LPARAM buffer : {1, 2, 3}) PostMessage(client, morvane::kBufferFilled, morvane::kBufferFilled, buffer);
  Pump();
  EXPECT_TRUE(Received(morvane::kBufferFilled).empty()) << "held until the loop is idle";
  // A pump follows each idle pass so that whatever the pass posts can reach the client before the
  // next one. There are three passes for two expected messages, so a stray extra one would show up
  // too.
  app.IdleAction(0);
  Pump();
  app.IdleAction(1);
  Pump();
  app.IdleAction(2);
  Pump();
  // Each arrives under its own number again, oldest first; the second was overwritten.
  EXPECT_EQ(Received(morvane::kBufferFilled), (std::vector<LPARAM>{1, 3}));
  // The client must never see the number used for holding a frame back, only the original one.
  EXPECT_TRUE(Received(morvane::kDeferredBufferFilled).empty());
}

TEST_F(ShellTest, OfABurstOfAnOutsideMessageOnlyTheLastIsDelivered) {
  MakeApp();
  const HWND client = client_->GetHandle();
  for (LPARAM frame : {4, 5, 6}) PostMessage(client, morvane::kShowFrame + 3, morvane::kShowFrame + 3, frame);
  // A different message number posted behind the burst: the thinning works per number, so 9
  // arrives as well as 6 and neither displaces the other.
  PostMessage(client, morvane::kShowFrame + 1, morvane::kShowFrame + 1, 9);
  Pump();
  EXPECT_EQ(Received(morvane::kShowFrame + 3), (std::vector<LPARAM>{6}));
  EXPECT_EQ(Received(morvane::kShowFrame + 1), (std::vector<LPARAM>{9}));
}

TEST_F(ShellTest, NavigationKeysGoToTheClientAndAreConsumedOnlyWithCtrlOrShift) {
  MakeApp();
  struct Case {
    UINT key;
    UINT modifier;  // 0: none
    // The low word is the key and the high word the modifier: Shift (0x10) with Left (0x25) gives
    // 0x00100025, and Ctrl (0x11) with Page Down (0x22) gives 0x00110022. Without a modifier the
    // high word is 0.
    LPARAM posted;
    // The key is posted to the client in either case; this tells only whether it is also kept from
    // its usual handling.
    bool consumed;
  } cases[] = {
      {VK_LEFT, VK_SHIFT, 0x00100025, true},   {VK_LEFT, 0, 0x00000025, false},
      {VK_NEXT, VK_CONTROL, 0x00110022, true}, {VK_NUMPAD0 + 7, 0, 0x00000067, false},
      {VK_HOME, VK_SHIFT, 0x00100024, true},
  };
  for (const Case& c : cases) {
    // Cleared for each case, since the check below expects exactly one message and earlier ones
    // would otherwise pile up.
    client_->received.clear();
    if (c.modifier) winlayer::SetKeyDown(c.modifier, true);
    EXPECT_EQ(Offer(WM_KEYDOWN, c.key), c.consumed) << c.key;
    if (c.modifier) winlayer::SetKeyDown(c.modifier, false);
    Pump();
    EXPECT_EQ(Received(morvane::kVirtualKey), (std::vector<LPARAM>{c.posted})) << c.key;
  }
  client_->received.clear();
  // A letter is no navigation key: it is neither consumed nor posted.
  EXPECT_FALSE(Offer(WM_KEYDOWN, 'A'));
  Pump();
  EXPECT_TRUE(Received(morvane::kVirtualKey).empty());
}

// The program's window icons are registered with its resources, and the main
// frame shows its own.
TEST_F(ShellTest, TheFrameTakesItsIconFromTheProgramsIcons) {
  DORUVAro& app = MakeApp();
  for (const WORD id : {morvane::shell::kFrameIconId, morvane::shell::kBeamIconId, morvane::shell::kResultsIconId,
                        morvane::shell::kTiltRotateIconId, morvane::shell::kPlotIconId})
    EXPECT_EQ(ui::IconResource(LoadIcon(nullptr, MAKEINTRESOURCE(id))), id);
  const HWND frame = app.GetMainWindow()->GetHandle();
  // Both sizes are asked for because a window holds its big and small icons separately; here they
  // must come from the same resource.
  EXPECT_EQ(ui::IconResource(reinterpret_cast<HICON>(SendMessage(frame, WM_GETICON, ICON_BIG, 0))), 22100);
  EXPECT_EQ(ui::IconResource(reinterpret_cast<HICON>(SendMessage(frame, WM_GETICON, ICON_SMALL, 0))), 22100);
}

TEST_F(ShellTest, MaintenanceKeysAreInertWithoutHotKeys) {
  DORUVAro& app = MakeApp();
  const HMENU bar = GetMenu(app.GetMainWindow()->GetHandle());
  ASSERT_EQ(GetMenuItemCount(bar), 7);
  winlayer::SetKeyDown(VK_CONTROL, true);
  EXPECT_FALSE(Offer(WM_KEYDOWN, 'D'));
  EXPECT_FALSE(Offer(WM_KEYDOWN, 'F'));
  // Ctrl is still down from above, so T and R are offered as Ctrl+Alt combinations.
  winlayer::SetKeyDown(VK_MENU, true);
  EXPECT_FALSE(Offer(WM_KEYDOWN, 'T'));
  EXPECT_FALSE(Offer(WM_KEYDOWN, 'R'));
  Pump();
  EXPECT_TRUE(Received(morvane::kConfigLock).empty());
  // Still the seven menus counted at the start: Ctrl+F has added none.
  EXPECT_EQ(GetMenuItemCount(bar), 7);
}

TEST_F(ShellTest, WithHotKeysCtrlDLiftsTheLockAndCtrlFTogglesTheFactoryMenu) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  RegSetValueEx(key, "HotKeys", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
  RegCloseKey(key);
  // Made only after the value is written, because the switch is taken from the registry at the
  // start.
  DORUVAro& app = MakeApp();
  ASSERT_EQ(morvane::shell::Values().HOTKEYS, 1);
  const HMENU bar = GetMenu(app.GetMainWindow()->GetHandle());
  winlayer::SetKeyDown(VK_CONTROL, true);
  EXPECT_TRUE(Offer(WM_KEYDOWN, 'D'));
  Pump();
  // Ctrl+D reaches the client as a lock message carrying 0, which stands for unlocked.
  EXPECT_EQ(Received(morvane::kConfigLock), (std::vector<LPARAM>{0}));
  EXPECT_FALSE(Offer(WM_KEYDOWN, 'F'));  // the key goes on
  ASSERT_EQ(GetMenuItemCount(bar), 8);
  char text[32] = "";
  // Positions count from 0, so 7 is the eighth item: the new menu is appended behind the seven
  // that were there.
  GetMenuString(bar, 7, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Factor&y");
  EXPECT_NE(GetSubMenu(bar, 7), nullptr);
  // The same key takes the menu away again, so the bar returns to seven items.
  Offer(WM_KEYDOWN, 'F');
  EXPECT_EQ(GetMenuItemCount(bar), 7);
}

// Help > Contents and "Operator's Manual" open the help document through the
// help handler (the manual is not installed: the help stands in for it);
// where nothing can show it, a box says where the document is.
TEST_F(ShellTest, TheHelpMenuOpensTheHelpDocumentOrSaysWhereItIs) {
  testing_kit::RecordedShell shell;
  testing_kit::ScriptedMessageBoxes boxes;
  DORUVAro& app = MakeApp();
  const std::filesystem::path folder = app.EXEPath;
  std::filesystem::create_directories(folder / "help");
  std::ofstream(folder / "help" / "m2_help.html") << "<html></html>";
  // With no manual in the folder, CmHelpManual has to fall back to the help document, so both
  // commands below make the same request.
  std::filesystem::remove(folder / "Zentra Operator's Manual.pdf");
  app.CmHelpContents();
  app.CmHelpManual();
  ASSERT_EQ(shell.calls().size(), 2u);
  for (const winlayer::ShellRequest& call : shell.calls()) {
    EXPECT_EQ(call.kind, winlayer::ShellRequest::Kind::kWinHelp);
    EXPECT_EQ(call.command, HELP_CONTENTS);
    EXPECT_EQ(call.file, app.HelpFileName);
  }
  EXPECT_TRUE(app.HelpState);
  EXPECT_TRUE(boxes.shown().empty());

  // From here on every request fails, including the one for the manual further down. Each failure
  // brings up one box, and an answer is queued for each beforehand.
  shell.Fail();
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  app.CmHelpContents();
  // HelpState follows the outcome of the request: true after the help opened above, false once it
  // could not be shown.
  EXPECT_FALSE(app.HelpState);
  app.CmHelpManual();
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const auto& box : boxes.shown()) {
    EXPECT_EQ(box.caption, "Help");
    EXPECT_EQ(box.text, "No viewer could be started to show the help.\n\nThe help is the document\n" +
                            (folder / "help" / "m2_help.html").string());
  }

  // The installed manual is opened as a document, and named when nothing shows it.
  std::ofstream(folder / "Zentra Operator's Manual.pdf") << "%PDF-1.4\n";
  boxes.Answer(IDOK);
  app.CmHelpManual();
  // Failed requests are recorded too: two that worked, two that failed for the help document and
  // this one for the manual make five.
  ASSERT_EQ(shell.calls().size(), 5u);
  EXPECT_EQ(shell.calls().back().kind, winlayer::ShellRequest::Kind::kShellExecute);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown().back().text, "No viewer could be started to show the help.\n\nThe help is the document\n" +
                                           (folder / "Zentra Operator's Manual.pdf").string());
}

TEST_F(ShellTest, WhatsThisAnswersTheNextCommandWithItsHelpInsteadOfRunningIt) {
  testing_kit::RecordedShell shell;
  DORUVAro& app = MakeApp();
  EXPECT_FALSE(Offer(WM_COMMAND, morvane::CM_CONTEXTHELP));  // the toggle itself goes on
  EXPECT_TRUE(app.ContextHelp);
  EXPECT_EQ(winlayer::CursorResource(GetCursor()), kHelpCursor);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));  // a window's own choice on the way
  EXPECT_FALSE(Offer(WM_MOUSEMOVE, 0));
  EXPECT_EQ(winlayer::CursorResource(GetCursor()), kHelpCursor) << "shown again on each move";
  Pump();
  EXPECT_EQ(Received(morvane::kContextHelpOn).size(), 1u);
  // The command is consumed and its own number becomes the help context, so the camera command
  // does not run.
  EXPECT_TRUE(Offer(WM_COMMAND, morvane::CM_OPTIONSCAMERA));
  EXPECT_FALSE(app.ContextHelp);
  EXPECT_EQ(winlayer::CursorResource(GetCursor()), 32512);  // the arrow
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].command, HELP_CONTEXT);
  EXPECT_EQ(shell.calls()[0].data, morvane::CM_OPTIONSCAMERA);
  EXPECT_NE(shell.calls()[0].file.find("help/m2_help.hlp"), std::string::npos);
  // What's This? lasts for one command only; the same command offered again is let through.
  EXPECT_FALSE(Offer(WM_COMMAND, morvane::CM_OPTIONSCAMERA));  // now it runs
  winlayer::SetKeyDown(VK_SHIFT, true);
  // Shift+F1 is the second way into the mode, and unlike the menu command the key is consumed.
  EXPECT_TRUE(Offer(WM_KEYDOWN, VK_F1));
  EXPECT_TRUE(app.ContextHelp);
  winlayer::SetKeyDown(VK_SHIFT, false);
  EXPECT_TRUE(Offer(WM_KEYDOWN, VK_ESCAPE));
  EXPECT_FALSE(app.ContextHelp);
  // Escape is consumed only while the mode is on; with nothing to cancel it goes on to whoever
  // else wants it.
  EXPECT_FALSE(Offer(WM_KEYDOWN, VK_ESCAPE));
}

// What's This? is on in the Help menu (the frame enables it, though no
// window carries the command out), and F1 held over an open menu's item
// answers that item with its help instead of running it.
TEST_F(ShellTest, WhatsThisIsOnAndF1InAnOpenMenuOpensTheItemsHelp) {
  testing_kit::RecordedShell shell;
  DORUVAro& app = MakeApp();
  TFrameWindow& frame = *app.GetMainWindow();
  // Called directly so that the grey states are up to date before one is read.
  frame.EnableMenuItems(frame.GetMenu());
  // GetMenuState returns -1 for an item that does not exist, which has the grey bit set as well,
  // so a missing item also fails here.
  EXPECT_EQ(GetMenuState(frame.GetMenu(), morvane::CM_CONTEXTHELP, MF_BYCOMMAND) & MF_GRAYED, 0u);

  SetFocus(frame.GetHandle());
  Pump();
  testing_kit::Press('H', {VK_MENU});  // Help, Contents lit
  testing_kit::Press(VK_DOWN);         // Search for Help On...
  // Press and release are split, with a pump after each, so that the menu handles F1 while the key
  // is still held.
  testing_kit::KeyDown(VK_F1);
  Pump();
  testing_kit::KeyUp(VK_F1);
  Pump();
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].command, HELP_CONTEXT);
  EXPECT_EQ(shell.calls()[0].data, morvane::CM_HELPSEARCH);
  EXPECT_FALSE(app.ContextHelp);
  // No owner means no menu is open: asking for help has closed it as well.
  EXPECT_EQ(ui::CurrentMenu().owner, nullptr);
}

TEST_F(ShellTest, SavedPlacementOpensMaximisedAtItsRestoredRectangleUnlessStartedMinimised) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // State 2 is maximised, at 10,20; the size 0 x 0 makes ParsePlacement fall back to 600 x 400,
  // which the checks below expect. The array's size counts the terminating zero, which a REG_SZ
  // value should include.
  const char value[] = "2,10,20,0,0";
  RegSetValueEx(key, "MainWindow", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  DORUVAro& app = MakeApp(SW_SHOWNORMAL);
  EXPECT_EQ(app.SaveCmdShow, SW_SHOWMAXIMIZED);
  // The show command is held in SaveCmdShow for later, while the frame itself is created unseen.
  EXPECT_EQ(app.GetCmdShow(), 0) << "made hidden";
  EXPECT_EQ(app.mdiFrame->Attr.X, 10);
  EXPECT_EQ(app.mdiFrame->Attr.Y, 20);
  EXPECT_EQ(app.mdiFrame->Attr.W, 600);
  EXPECT_EQ(app.mdiFrame->Attr.H, 400);
  // The old application goes before the next is made; the saved placement stays in the registry
  // and applies to the later starts too.
  app_.reset();
  EXPECT_EQ(MakeApp(SW_SHOWMINNOACTIVE).SaveCmdShow, SW_SHOWMINNOACTIVE);
  app_.reset();
  // Of the two minimised commands tried, only SW_SHOWMINNOACTIVE survives the saved state;
  // SW_SHOWMINIMIZED gives way to maximised.
  EXPECT_EQ(MakeApp(SW_SHOWMINIMIZED).SaveCmdShow, SW_SHOWMAXIMIZED);
}

TEST_F(ShellTest, FileDropReadsNoFurtherThanTheMappingAndCutsUnterminatedNames) {
  MakeApp();
  // Two records; the second fills its 260 bytes without an end.
  HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 2 * 260, "FileDrop");
  ASSERT_NE(mapping, nullptr);
  auto* bytes = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(bytes, nullptr);
  std::strcpy(bytes, "/data/run1.dat");
  // No zero byte anywhere in the second record, so a plain string copy would run past the end of
  // the mapping.
  std::memset(bytes + 260, 'x', 260);
  // The number sent is one more than the count of names, so 1 announces none and 1000 announces
  // 999.
  EXPECT_EQ(Offer(morvane::kFileDrop, 1), true);  // no names: nothing changes
  EXPECT_TRUE(morvane::shell::Files().IsEmpty());
  EXPECT_TRUE(Offer(morvane::kFileDrop, 1000));  // asks for 999 names
  TIBagAsVector<TFileDroplet>& files = morvane::shell::Files();
  // The mapping's 520 bytes hold two records of 260, so reading ends there whatever count was
  // announced.
  ASSERT_EQ(files.GetItemsInContainer(), 2u);
  EXPECT_STREQ(files[0]->GetName(), "/data/run1.dat");
  // One of the 260 bytes is given up for the terminator, which leaves 259 characters.
  EXPECT_EQ(std::strlen(files[1]->GetName()), 259u);
  UnmapViewOfFile(bytes);
  // With the view unmapped and the last handle closed the name "FileDrop" no longer exists, so the
  // next message finds nothing to open, yet it is still consumed.
  CloseHandle(mapping);
  EXPECT_TRUE(Offer(morvane::kFileDrop, 3));  // no mapping any more: ignored
}

}  // namespace
