// Menus: tables, items by command and by position, the bar in the frame,
// opening and choosing by mouse and keys, TrackPopupMenu, accelerators.
#include "platform/ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/tests/control_host.h"
#include "platform/win/message_filter.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/ui_input.h"

namespace {

using testing_kit::Posted;
using testing_kit::RecordedMessage;

// Unset values run on from the one before, so kSave is 102, kSaveAs 103, kAutoSave 104, kExit 105
// and kRecent1 106. They must stay distinct, since a search by command goes through the whole
// menu; the tests use 4242 as an id that no item has.
enum : UINT { kOpen = 101, kSave, kSaveAs, kAutoSave, kExit, kRecent1, kCopy = 201, kStart = 10400, kAbout = 501 };

// A flat table read depth first: MF_POPUP opens a level, the entries after it fill that level, and
// MF_END marks the last one in it. "&1 beam.dat" ends Recent, so "Save on E&xit" is back in File.
// That gives File seven items (Open 0, Save 1, Save As 2, separator 3, Recent 4, Save on Exit 5,
// Exit 6) and the bar four. The tests rely on these positions, on Save As being greyed and on Save
// on Exit being checked.
constexpr ui::MenuItemTemplate kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, kOpen, "&Open...\tCtrl+O"},
    {MF_STRING, kSave, "&Save"},
    {MF_STRING | MF_GRAYED, kSaveAs, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "&Recent"},
    {MF_STRING | MF_END, kRecent1, "&1 beam.dat"},
    {MF_STRING | MF_CHECKED, kAutoSave, "Save on E&xit"},
    {MF_STRING | MF_END, kExit, "E&xit"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING | MF_END, kCopy, "&Copy"},
    {MF_STRING, kStart, "S&tart!"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, kAbout, "&About"},
};

// `flags` says whether `id` is a command or a position. The buffer starts empty, so a lookup that
// writes nothing gives an empty string; it holds 63 characters and the terminator, which is enough
// for the texts used here.
std::string TextOf(HMENU menu, UINT id, UINT flags) {
  char text[64] = "";
  GetMenuString(menu, id, text, sizeof text, flags);
  return text;
}

TEST(Menu, TablesBuildMenusWhoseItemsAreFoundByCommandOrPosition) {
  ui::RegisterMenuTemplate(nullptr, 10000, kMenu);
  const HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(10000));
  ASSERT_NE(bar, nullptr);
  // Only the bar's own level is counted: File, Edit, Start! and Help, not what their pop-ups hold.
  EXPECT_EQ(GetMenuItemCount(bar), 4);
  const HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 7);
  EXPECT_EQ(GetMenuItemID(file, 1), kSave);
  EXPECT_EQ(GetMenuItemID(file, 4), 0xFFFFFFFFu);  // a pop-up
  EXPECT_EQ(GetMenuItemID(bar, 2), kStart);
  EXPECT_EQ(TextOf(bar, kOpen, MF_BYCOMMAND), "&Open...\tCtrl+O");  // found in a pop-up
  EXPECT_EQ(TextOf(bar, 3, MF_BYPOSITION), "&Help");
  EXPECT_EQ(GetMenuState(bar, kSaveAs, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, kAutoSave, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), MF_SEPARATOR);
  // For a pop-up the low byte holds the flags and the high byte the number of items. Recent has
  // one item, hence 1 << 8.
  EXPECT_EQ(GetMenuState(file, 4, MF_BYPOSITION), MF_POPUP | (1u << 8));  // with its item count
  EXPECT_EQ(GetMenuState(bar, 4242, MF_BYCOMMAND), 0xFFFFFFFFu);
  // What a run does to the menu: grey a whole pop-up by position, enable and
  // rename a command, check and uncheck.
  EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  // Edit is a pop-up, so its state also carries MF_POPUP and an item count; the mask leaves just
  // the grey bit to compare.
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  // The result is the state before the call, so MF_GRAYED here shows that the table's flag was
  // still in force. An unknown command gives -1 instead.
  EXPECT_EQ(EnableMenuItem(bar, kSaveAs, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(bar, 4242, MF_BYCOMMAND), -1);
  // The new item keeps the id kStart, which is why the next lookup by command still finds it.
  EXPECT_TRUE(ModifyMenu(bar, kStart, MF_BYCOMMAND | MF_STRING, kStart, "S&top!"));
  EXPECT_EQ(TextOf(bar, kStart, MF_BYCOMMAND), "S&top!");
  // Like EnableMenuItem, this returns the earlier state: checked from the table first, then
  // unchecked by the call just made.
  EXPECT_EQ(CheckMenuItem(bar, kAutoSave, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, kAutoSave, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  // A pop-up added and taken away by position.
  const HMENU factory = CreatePopupMenu();
  AppendMenu(factory, MF_STRING, 10701, "&Calibrate");
  // The bar had four items, at 0 to 3, so the appended pop-up is at position 4.
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(factory), "Factor&y"));
  EXPECT_EQ(GetSubMenu(bar, 4), factory);
  EXPECT_TRUE(RemoveMenu(bar, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(factory));  // removed, not destroyed
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(file));  // deleted with its item
  EXPECT_TRUE(DestroyMenu(bar));
  // RemoveMenu took this pop-up out of the bar, so destroying the bar did not reach it and it
  // needs a call of its own.
  EXPECT_TRUE(DestroyMenu(factory));
  EXPECT_FALSE(IsMenu(bar));
  // A table whose pop-up never ends is refused.
  constexpr ui::MenuItemTemplate kBroken[] = {{MF_POPUP, 0, "&File"}, {MF_STRING, 1, "&Open"}};
  EXPECT_EQ(ui::MenuFromTemplate(kBroken), nullptr);
}

// A frame with the menu bar, recording what it is told.
class MenuFrame : public ::testing::Test {
 protected:
  // The window handler only watches: it notes the menu messages and runs the probe, but answers
  // none of them, so the frame's usual handling still drives the menu.
  MenuFrame()
      : frame_(
            [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
              if (message == WM_INITMENUPOPUP) {
                popups_.push_back(reinterpret_cast<HMENU>(wParam));
                // The probe comes once the pop-up is open, inside the menu's loop.
                if (probe_ && !probe_posted_) {
                  // Set before posting, so that a second pop-up, such as Recent opened from File,
                  // does not post another probe. The probe is posted rather than called because
                  // this message comes before the pop-up is shown; the menu's own loop then
                  // delivers it.
                  probe_posted_ = true;
                  PostMessage(hwnd, kProbe, 0, 0);
                }
              }
              if (message == WM_INITMENU) ++init_menus_;
              if (message == kProbe && probe_) probe_();
              (void)lParam;
              return std::nullopt;
            },
            win_test::WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    0,
                                    nullptr,
                                    {100, 100, 500, 400},
                                    "Frame",
                                    ui::MenuFromTemplate(kMenu)}) {
    // The keyboard tests need the frame to have the focus. Pumping here clears the messages left
    // from creating the window before a test starts its recorder.
    SetFocus(frame_);
    testing_kit::PumpWaiting();
  }
  // The members outlive this body, so the frame still exists and can still name its bar. A test
  // that puts another menu on the frame would have to destroy the first one itself.
  ~MenuFrame() override { DestroyMenu(GetMenu(frame_)); }

  // Runs `probe` inside the menu loop, once its first pop-up is open.
  void ProbeInside(std::function<void()> probe) { probe_ = std::move(probe); }
  // Picks the WM_COMMAND messages to the frame out of the recording, in the order they came.
  // Whether posted or received messages are in it depends on the recorder's mode.
  std::vector<RecordedMessage> Commands(const testing_kit::MessageRecorder& recorder) {
    std::vector<RecordedMessage> commands;
    for (const RecordedMessage& r : recorder.For(frame_)) {
      if (r.message == WM_COMMAND) commands.push_back(r);
    }
    return commands;
  }

  // In the WM_APP range, which is left to applications, so it cannot be mistaken for a system
  // message.
  static constexpr UINT kProbe = WM_APP + 7;
  // Declared before the frame, so the virtual clock is in place before the window is made and goes
  // only after the window has gone.
  testing_kit::VirtualTime time_;
  win_test::TestWindow frame_;
  std::vector<HMENU> popups_;
  int init_menus_ = 0;
  std::function<void()> probe_;
  // Nothing sets this back, so a fixture object runs its probe once, however many menus the test
  // opens.
  bool probe_posted_ = false;
};

TEST_F(MenuFrame, TheBarTakesRoomAboveTheClientAreaAndIsPaintedWithItsItems) {
  RECT client{};
  GetClientRect(frame_, &client);
  // The window is 300 high (100 to 400). Less two 4-pixel borders, a 19-pixel caption and a
  // 19-pixel bar, that leaves 254.
  EXPECT_EQ(client.bottom, 300 - 2 * 4 - 19 - 19);  // sizing frame, caption, menu bar
  RECT file{}, edit{};
  ASSERT_TRUE(GetMenuItemRect(frame_, GetMenu(frame_), 0, &file));
  ASSERT_TRUE(GetMenuItemRect(frame_, GetMenu(frame_), 1, &edit));
  EXPECT_EQ(file.right, edit.left);
  // The width is that of the text without its ampersand, which only marks the mnemonic, plus 12
  // pixels of padding.
  EXPECT_EQ(file.right - file.left, ui_test::ControlHost::TextWidth(frame_, "File") + 12);
  // The items' text is drawn in the bar; a changed item shows after DrawMenuBar.
  gdi::PaintFrames(frame_);
  // The bar lies outside the client area, so its pixels are reached through the whole window's DC.
  HDC dc = GetWindowDC(frame_);
  RECT window{};
  GetWindowRect(frame_, &window);
  // Counts the dark pixels in a rectangle. Item rectangles are in screen coordinates while the DC
  // starts at the window's corner, so the corner is taken off each point.
  auto ink = [&](const RECT& r) {
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = GetPixel(dc, x - window.left, y - window.top);
        // The comparison is made last, so this adds 1 or 0, not the colour sum. Black sums to 0
        // and counts; white sums to 765 and does not.
        dark += GetRValue(p) + GetGValue(p) + GetBValue(p) < 300;
      }
    }
    return dark;
  };
  EXPECT_GT(ink(file), 10);
  RECT start{};
  GetMenuItemRect(frame_, GetMenu(frame_), 2, &start);
  const int before = ink(start);
  ModifyMenu(GetMenu(frame_), kStart, MF_BYCOMMAND | MF_STRING, kStart, "S&top!");
  DrawMenuBar(frame_);
  // Both counts use the rectangle taken before the rename, so they cover the same pixels and
  // differ only through what was drawn there.
  EXPECT_NE(ink(start), before);
  ReleaseDC(frame_, dc);
}

TEST_F(MenuFrame, AClickOpensAPopupAndAChosenItemComesAsAPostedCommand) {
  testing_kit::MessageRecorder recorder;
  RECT file{};
  GetMenuItemRect(frame_, GetMenu(frame_), 0, &file);
  ui::OpenMenu open;
  RECT save{}, popup{};
  // The probe captures locals by reference, which holds because it runs during PumpWaiting below,
  // before the test returns. It has to note the pop-up's window and place now, since both are gone
  // once the choice is made.
  ProbeInside([&] {
    open = ui::CurrentMenu();
    if (!open.popups.empty()) GetWindowRect(open.popups[0], &popup);
    GetMenuItemRect(frame_, GetSubMenu(GetMenu(frame_), 0), 1, &save);
    testing_kit::ClickAt(POINT{(save.left + save.right) / 2, (save.top + save.bottom) / 2});
  });
  testing_kit::ClickAt(POINT{file.left + 5, (file.top + file.bottom) / 2});
  // The menu runs its own loop inside this call, so by the time it returns the pop-up has opened,
  // the probe has clicked Save and the menu has closed.
  testing_kit::PumpWaiting();
  EXPECT_EQ(open.owner, frame_.hwnd());
  EXPECT_EQ(open.bar_item, 0);
  ASSERT_EQ(open.popups.size(), 1u);
  EXPECT_EQ(popup.left, file.left);  // below its bar item
  EXPECT_EQ(popup.top, file.bottom);
  EXPECT_FALSE(IsWindow(open.popups[0]));  // closed again
  EXPECT_EQ(init_menus_, 1);
  EXPECT_EQ(popups_, (std::vector<HMENU>{GetSubMenu(GetMenu(frame_), 0)}));
  // A menu command has 0 in the high word of wParam and in lParam. The accelerator test expects 1
  // in that high word instead.
  EXPECT_EQ(Commands(recorder), (std::vector<RecordedMessage>{Posted(frame_, WM_COMMAND, kSave, 0)}));
  EXPECT_EQ(ui::CurrentMenu().owner, nullptr);
}

TEST_F(MenuFrame, AClickOnAGreyedItemOrOutsideChoosesNothing) {
  testing_kit::MessageRecorder recorder;
  RECT file{};
  GetMenuItemRect(frame_, GetMenu(frame_), 0, &file);
  ProbeInside([&] {
    RECT greyed{};
    // Position 2 in File is Save As, which the table greys.
    GetMenuItemRect(frame_, GetSubMenu(GetMenu(frame_), 0), 2, &greyed);
    testing_kit::ClickAt(POINT{greyed.left + 10, greyed.top + 3});
    // Moves the virtual clock on a second, so the two clicks are well apart in time.
    time_.Advance(1000);
    testing_kit::ClickAt(POINT{450, 350});  // the frame's client area: outside the menu
  });
  testing_kit::ClickAt(POINT{file.left + 5, (file.top + file.bottom) / 2});
  testing_kit::PumpWaiting();
  // Neither click may give a command. The second one is what closes the menu, as the empty owner
  // below shows.
  EXPECT_TRUE(Commands(recorder).empty());
  EXPECT_EQ(ui::CurrentMenu().owner, nullptr);
}

TEST_F(MenuFrame, AltArrowsEnterAndMnemonicsDriveTheMenuFromTheKeyboard) {
  // Each step is a key and the modifiers held around it. Opening File lights Open, so one Down
  // lights Save and Enter chooses it. Three Downs go to Save, to Save As (greyed items are still
  // stopped at) and, over the separator, to Recent. Up from Open wraps to Exit, which has no
  // pop-up, so Right moves on to Edit.
  const struct {
    const char* what;
    std::vector<std::pair<UINT, std::vector<UINT>>> keys;
    UINT command;  // 0: none chosen
  } kCases[] = {
      {"Alt, Down opens File, Down, Enter", {{VK_MENU, {}}, {VK_DOWN, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, kSave},
      {"Alt+F, then the item's mnemonic", {{'F', {VK_MENU}}, {'O', {}}}, kOpen},
      {"Alt+F, X that two items share: the first only selected, Escape twice",
       {{'F', {VK_MENU}}, {'X', {}}, {VK_ESCAPE, {}}, {VK_ESCAPE, {}}},
       0},
      {"Alt+F, X, Enter", {{'F', {VK_MENU}}, {'X', {}}, {VK_RETURN, {}}}, kAutoSave},
      {"Alt+F, X, X on to the second, Enter", {{'F', {VK_MENU}}, {'X', {}}, {'X', {}}, {VK_RETURN, {}}}, kExit},
      {"Alt+F, Down three times (past the separator), Right into Recent, Enter",
       {{'F', {VK_MENU}}, {VK_DOWN, {}}, {VK_DOWN, {}}, {VK_DOWN, {}}, {VK_RIGHT, {}}, {VK_RETURN, {}}},
       kRecent1},
      {"Alt+F, Up round to the end, Right on to Edit, Enter",
       {{'F', {VK_MENU}}, {VK_UP, {}}, {VK_RIGHT, {}}, {VK_RETURN, {}}},
       kCopy},
      {"Alt, Right to Edit, Right to the command Start!, Enter",
       {{VK_MENU, {}}, {VK_RIGHT, {}}, {VK_RIGHT, {}}, {VK_RETURN, {}}},
       kStart},
      {"Alt+H, Escape back to the bar, Escape out", {{'H', {VK_MENU}}, {VK_ESCAPE, {}}, {VK_ESCAPE, {}}}, 0},
      {"Alt+T chooses the bar's command", {{'T', {VK_MENU}}}, kStart},
      {"Alt+Q: no such mnemonic", {{'Q', {VK_MENU}}}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    testing_kit::MessageRecorder recorder;
    // The modifiers go down before the key and up after it, as when a user holds Alt. The whole
    // case is sent before anything is pumped, so the menu's loop finds the later keys waiting.
    for (const auto& [key, modifiers] : c.keys) {
      for (UINT m : modifiers) keybd_event(static_cast<BYTE>(m), 0, 0, 0);
      testing_kit::Press(key);
      for (UINT m : modifiers) keybd_event(static_cast<BYTE>(m), 0, KEYEVENTF_KEYUP, 0);
    }
    testing_kit::PumpWaiting();
    std::vector<RecordedMessage> expected;
    if (c.command) expected.push_back(Posted(frame_, WM_COMMAND, c.command, 0));
    EXPECT_EQ(Commands(recorder), expected);
    // A menu left open would take the next case's first keys, so each case has to end with none.
    EXPECT_EQ(ui::CurrentMenu().owner, nullptr);
  }
}

TEST_F(MenuFrame, TrackPopupMenuReturnsOrPostsTheChoice) {
  const HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 901, "&Zoom in");
  AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(popup, MF_STRING, 902, "Zoom &out");
  // TrackPopupMenu runs its own loop and returns only when the menu closes, so the keys must be
  // sent first. Nothing is lit at the start here: the first Down lights Zoom in and the second
  // Zoom out.
  testing_kit::Press(VK_DOWN);
  testing_kit::Press(VK_DOWN);  // past the separator
  testing_kit::Press(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 200, 200, 0, frame_, nullptr), 902);
  testing_kit::Press(VK_ESCAPE);
  // With TPM_RETURNCMD the result is the command itself, and 0 means that nothing was chosen.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 200, 200, 0, frame_, nullptr), 0);
  testing_kit::MessageRecorder recorder;
  testing_kit::Press('Z');
  // Without TPM_RETURNCMD the result only tells success and the choice is posted to the frame. Z
  // is the mnemonic of Zoom in alone, so it chooses at once, without Enter.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTALIGN, 200, 200, 0, frame_, nullptr));
  testing_kit::PumpWaiting();
  EXPECT_EQ(Commands(recorder), (std::vector<RecordedMessage>{Posted(frame_, WM_COMMAND, 901, 0)}));
  DestroyMenu(popup);
}

// Each time the menu's queue runs empty the program hears that the menu
// waits (WM_ENTERIDLE, MSGF_MENU, the open pop-up): through the thread's
// message filter first, and at the owner only when the filter did not deal
// with it. A filter that answers with Enter chooses the lit item.
TEST_F(MenuFrame, AnIdleMenuIsOfferedToTheMessageFilterThenToItsOwner) {
  struct Idle {
    HWND hwnd;
    WPARAM wParam;
    LPARAM lParam;
    int code;
    HWND popup;  // the menu's pop-up open then
  };
  const struct {
    const char* what;
    bool deal;     // the filter deals with the message
    UINT answer;   // the key it posts to the frame
    UINT command;  // 0: none chosen
  } kCases[] = {
      {"dealt with: Enter chooses Save", true, VK_RETURN, kSave},
      {"not dealt with: the owner has it too", false, VK_MENU, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<Idle> idles;
    // The filter refers to this round's `idles` and `c`, so the earlier filter must be put back
    // before the round ends.
    const winlayer::MessageFilterProc before = winlayer::SetMessageFilter([&](MSG& msg, int code) {
      const std::vector<HWND> popups = ui::CurrentMenu().popups;
      // The last pop-up in the list is the innermost one. It is noted now because it will be
      // closed when the checks run.
      idles.push_back(Idle{msg.hwnd, msg.wParam, msg.lParam, code, popups.empty() ? nullptr : popups.back()});
      // Only the first idle call answers. The posted keys empty the queue again once handled, and
      // answering every time would send more keys than the case wants.
      if (idles.size() == 1) {
        PostMessage(frame_, WM_KEYDOWN, c.answer, 0);
        // Bit 31 of lParam marks a key going up.
        PostMessage(frame_, WM_KEYUP, c.answer, LPARAM{1} << 31);
      }
      return c.deal;
    });
    // WM_ENTERIDLE is sent, not posted, so the recorder has to note what the window receives.
    testing_kit::MessageRecorder recorder(testing_kit::MessageRecorder::Mode::kReceived);
    testing_kit::Press('F', {VK_MENU});
    // Sent before the pump starts, so the queue first runs empty with Save already lit, and that
    // is the item Enter chooses.
    testing_kit::Press(VK_DOWN);  // Open to Save
    testing_kit::PumpWaiting();
    winlayer::SetMessageFilter(before);
    ASSERT_GE(idles.size(), 1u);
    EXPECT_EQ(idles[0].hwnd, frame_.hwnd());
    EXPECT_EQ(idles[0].wParam, static_cast<WPARAM>(MSGF_MENU));
    EXPECT_EQ(idles[0].code, MSGF_MENU);
    EXPECT_NE(idles[0].popup, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(idles[0].lParam), idles[0].popup);
    std::vector<RecordedMessage> commands, owner_idles;
    for (const RecordedMessage& r : recorder.For(frame_)) {
      if (r.message == WM_COMMAND) commands.push_back(r);
      if (r.message == WM_ENTERIDLE) owner_idles.push_back(r);
    }
    std::vector<RecordedMessage> expected;
    if (c.command) expected.push_back(Posted(frame_, WM_COMMAND, c.command, 0));
    EXPECT_EQ(commands, expected);
    // A filter that deals with the call keeps it from the owner entirely; otherwise the owner
    // hears once for each call the filter had.
    EXPECT_EQ(owner_idles.size(), c.deal ? 0u : idles.size());
    EXPECT_EQ(ui::CurrentMenu().owner, nullptr);
  }
}

TEST_F(MenuFrame, AcceleratorsGiveCommandsUnlessTheirItemIsGreyed) {
  static constexpr ACCEL kKeys[] = {
      {FVIRTKEY | FCONTROL, 'O', kOpen}, {FVIRTKEY, VK_F1, kAbout}, {FVIRTKEY | FCONTROL, 'A', kSaveAs}};
  ui::RegisterAcceleratorTable(nullptr, 10000, kKeys);
  const HACCEL keys = LoadAccelerators(nullptr, MAKEINTRESOURCE(10000));
  ASSERT_NE(keys, nullptr);
  // With no buffer, the call only gives the number of entries.
  EXPECT_EQ(CopyAcceleratorTable(keys, nullptr, 0), 3);
  std::vector<WPARAM> commands;
  auto pump = [&] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The accelerators must see a key before it is translated and dispatched. One that they take
      // is finished with and goes no further.
      if (msg.message == WM_KEYDOWN && TranslateAccelerator(frame_, keys, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  };
  // TranslateAccelerator sends its WM_COMMAND instead of posting it, so only a recorder of
  // received messages sees it.
  testing_kit::MessageRecorder recorder(testing_kit::MessageRecorder::Mode::kReceived);
  testing_kit::Press('O', {VK_CONTROL});
  testing_kit::Press(VK_F1);
  testing_kit::Press('A', {VK_CONTROL});  // Save As is greyed
  testing_kit::Press('O');                // no Ctrl: just a key
  pump();
  for (const RecordedMessage& r : recorder.For(frame_)) {
    if (r.message == WM_COMMAND) commands.push_back(r.wParam);
  }
  // The 1 in the high word marks a command from an accelerator. Ctrl+A is missing because Save As
  // is greyed, and the plain O because its entry asks for Ctrl.
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(kOpen, 1), MAKEWPARAM(kAbout, 1)}));
  EXPECT_TRUE(DestroyAcceleratorTable(keys));
}

}  // namespace
