// The edit control: typing, the limit, selection and caret, clipboard,
// read-only and number fields, undo, notifications and alignment; the memo's
// lines.
#include "platform/ui/edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/ui/tests/control_host.h"
#include "testing/ui_input.h"

namespace {

using ui_test::Command;
using ui_test::ControlHost;
using ui_test::Notification;

std::string EditText(HWND edit) {
  char text[256] = "";
  GetWindowText(edit, text, sizeof text);
  return text;
}

std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

std::string Clipboard() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) text = static_cast<const char*>(GlobalLock(block));
  GlobalUnlock(GetClipboardData(CF_TEXT));
  CloseClipboard();
  return text;
}

class Edit : public ::testing::Test {
 protected:
  HWND Make(DWORD style, const char* text = "") {
    edit_ = host_.Make(WC_EDIT, text, style, {10, 10, 210, 32}, 5, WS_EX_CLIENTEDGE);
    SetFocus(edit_);
    testing_kit::PumpWaiting();
    host_.Take();
    return edit_;
  }
  void Keys(UINT key, std::initializer_list<UINT> modifiers = {}) {
    testing_kit::Press(key, modifiers);
    testing_kit::PumpWaiting();
  }
  void Type(const char* text) {
    testing_kit::Type(text);
    testing_kit::PumpWaiting();
  }
  ControlHost host_;
  HWND edit_ = nullptr;
};

TEST_F(Edit, TypedTextArrivesWithUpdateThenChangeForEachCharacter) {
  Make(ES_AUTOHSCROLL);
  Type("Ab");
  EXPECT_EQ(EditText(edit_), "Ab");
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(5, EN_UPDATE), Command(5, EN_CHANGE),
                                                     Command(5, EN_UPDATE), Command(5, EN_CHANGE)}));
  EXPECT_TRUE(SendMessage(edit_, EM_GETMODIFY, 0, 0));
  // A program's text: the same notifications, and the field is unmodified.
  SetWindowText(edit_, "12.5");
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(5, EN_UPDATE), Command(5, EN_CHANGE)}));
  EXPECT_FALSE(SendMessage(edit_, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(GetWindowTextLength(edit_), 4);
  // The focus leaving says so.
  SetFocus(host_.hwnd());
  EXPECT_EQ(host_.Take(), (std::vector<Notification>{Command(5, EN_KILLFOCUS)}));
  EXPECT_EQ(ui::CurrentCaret().hwnd, nullptr);
}

TEST_F(Edit, TheLimitKeepsCharactersOutAndSaysSo) {
  Make(ES_AUTOHSCROLL);
  SendMessage(edit_, EM_LIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessage(edit_, EM_GETLIMITTEXT, 0, 0), 4);
  Type("12345");
  EXPECT_EQ(EditText(edit_), "1234");
  std::vector<Notification> seen = host_.Take();
  EXPECT_EQ(seen.back(), Command(5, EN_MAXTEXT));
  // Pasting more than fits keeps what fits.
  SetWindowText(edit_, "");
  SendMessage(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("abcdefg"));
  EXPECT_EQ(EditText(edit_), "abcd");
  // Without sideways scrolling, text wider than the field is refused whole.
  HWND narrow = host_.Make(WC_EDIT, "", 0, {10, 40, 40, 60}, 6);
  SetFocus(narrow);
  testing_kit::Type("WWWWWWWWWW");
  testing_kit::PumpWaiting();
  char text[32];
  GetWindowText(narrow, text, sizeof text);
  EXPECT_LE(ControlHost::TextWidth(narrow, text), 30 - 4);
  EXPECT_GT(std::strlen(text), 0u);
}

TEST_F(Edit, KeysMoveTheCaretAndShiftSelects) {
  Make(ES_AUTOHSCROLL, "Beam width");
  EXPECT_EQ(Selection(edit_), std::make_pair(0u, 0u));
  Keys(VK_END);
  EXPECT_EQ(Selection(edit_), std::make_pair(10u, 10u));
  Keys(VK_LEFT, {VK_SHIFT});
  Keys(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(Selection(edit_), std::make_pair(8u, 10u));
  Keys(VK_LEFT, {VK_CONTROL, VK_SHIFT});  // to the start of the word
  EXPECT_EQ(Selection(edit_), std::make_pair(5u, 10u));
  Keys(VK_DELETE);
  EXPECT_EQ(EditText(edit_), "Beam ");
  Keys(VK_BACK);
  EXPECT_EQ(EditText(edit_), "Beam");
  Keys(VK_HOME);
  Keys(VK_END, {VK_SHIFT});
  EXPECT_EQ(Selection(edit_), std::make_pair(0u, 4u));
  Type("x");  // typing replaces the selection
  EXPECT_EQ(EditText(edit_), "x");
  Keys('Z', {VK_CONTROL});  // undo
  EXPECT_EQ(EditText(edit_), "Beam");
  SendMessage(edit_, EM_SETSEL, 1, 3);
  EXPECT_EQ(Selection(edit_), std::make_pair(1u, 3u));
  SendMessage(edit_, EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection(edit_), std::make_pair(0u, 4u));
}

TEST_F(Edit, CutCopyAndPasteGoThroughTheClipboard) {
  Make(ES_AUTOHSCROLL, "Beam 1");
  Keys(VK_END, {VK_SHIFT});
  Keys('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard(), "Beam 1");
  Keys(VK_END);
  Keys('V', {VK_CONTROL});
  EXPECT_EQ(EditText(edit_), "Beam 1Beam 1");
  SendMessage(edit_, EM_SETSEL, 0, 5);
  Keys('X', {VK_CONTROL});
  EXPECT_EQ(EditText(edit_), "1Beam 1");
  EXPECT_EQ(Clipboard(), "Beam ");
  // A password is never copied out.
  const HWND password = host_.Make(WC_EDIT, "secret", ES_PASSWORD | ES_AUTOHSCROLL, {10, 40, 210, 62}, 7);
  SendMessage(password, EM_SETSEL, 0, -1);
  SendMessage(password, WM_COPY, 0, 0);
  EXPECT_EQ(Clipboard(), "Beam ");
}

TEST_F(Edit, ReadOnlyAndNumberFieldsRefuseAndBeep) {
  Make(ES_AUTOHSCROLL | ES_READONLY, "fixed");
  ui::TakeBeeps();
  Type("a");
  Keys(VK_BACK);
  EXPECT_EQ(EditText(edit_), "fixed");
  EXPECT_EQ(ui::TakeBeeps().size(), 2u);
  SendMessage(edit_, EM_SETREADONLY, FALSE, 0);
  Keys(VK_END);
  Type("d");
  EXPECT_EQ(EditText(edit_), "fixedd");
  const HWND number = host_.Make(WC_EDIT, "", ES_NUMBER | ES_AUTOHSCROLL, {10, 40, 210, 62}, 8);
  SetFocus(number);
  testing_kit::Type("4a2");
  testing_kit::PumpWaiting();
  EXPECT_EQ(EditText(number), "42");
  EXPECT_EQ(ui::TakeBeeps().size(), 1u);
  const HWND upper = host_.Make(WC_EDIT, "", ES_UPPERCASE | ES_AUTOHSCROLL, {10, 70, 210, 92}, 9);
  SetFocus(upper);
  testing_kit::Type("mm");
  testing_kit::PumpWaiting();
  EXPECT_EQ(EditText(upper), "MM");
}

TEST_F(Edit, TheCaretAndClicksFollowTheTextMetrics) {
  Make(ES_AUTOHSCROLL, "Beam");
  Keys(VK_END);
  const int width = ControlHost::TextWidth(edit_, "Beam");
  ui::CaretState caret = ui::CurrentCaret();
  EXPECT_EQ(caret.hwnd, edit_);
  EXPECT_TRUE(caret.shown);
  EXPECT_EQ(caret.rect.left, 2 + width);  // after the two-pixel margin
  // A click between "Be" and "am" puts the caret there.
  testing_kit::Click(edit_, POINT{2 + ControlHost::TextWidth(edit_, "Be"), 8});
  testing_kit::PumpWaiting();
  EXPECT_EQ(Selection(edit_), std::make_pair(2u, 2u));
}

// A memo (multi-line, wanting Enter): Enter starts a new line, the caret,
// the keys and clicks follow the lines, a line break goes whole, and rows
// scroll up to keep the caret in view.
TEST_F(Edit, AMemoTakesEnterAsANewLineAndItsKeysFollowTheLines) {
  edit_ = host_.Make(WC_EDIT, "", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, {10, 10, 210, 80}, 5,
                     WS_EX_CLIENTEDGE);
  SetFocus(edit_);
  testing_kit::PumpWaiting();
  Type("Beam");
  Keys(VK_RETURN);
  Type("width");
  EXPECT_EQ(EditText(edit_), "Beam\r\nwidth");
  EXPECT_EQ(SendMessage(edit_, EM_GETLINECOUNT, 0, 0), 2);
  const ui::CaretState caret = ui::CurrentCaret();
  const int row = caret.rect.bottom - caret.rect.top;
  EXPECT_EQ(caret.rect.left, 2 + ControlHost::TextWidth(edit_, "width"));
  EXPECT_EQ(caret.rect.top, row);  // on the second row

  const struct {
    UINT key;
    std::initializer_list<UINT> modifiers;
    DWORD caret;
  } kMoves[] = {
      {VK_HOME, {}, 6},            // the start of its line
      {VK_UP, {}, 0},              // the line above, same place
      {VK_END, {}, 4},             // the end of the first line, before its break
      {VK_RIGHT, {}, 6},           // over the break at once
      {VK_LEFT, {}, 4},            // back over it
      {VK_END, {VK_CONTROL}, 11},  // the end of the text
      {VK_DOWN, {}, 11},           // no line below
  };
  for (const auto& m : kMoves) {
    SCOPED_TRACE(m.key);
    Keys(m.key, m.modifiers);
    EXPECT_EQ(Selection(edit_), std::make_pair(m.caret, m.caret));
  }
  // Backspace at a line's start joins the lines; undo parts them again.
  SendMessage(edit_, EM_SETSEL, 6, 6);
  Keys(VK_BACK);
  EXPECT_EQ(EditText(edit_), "Beamwidth");
  Keys('Z', {VK_CONTROL});
  EXPECT_EQ(EditText(edit_), "Beam\r\nwidth");
  // A click on the second row puts the caret there.
  testing_kit::Click(edit_, POINT{2 + ControlHost::TextWidth(edit_, "wi"), row + row / 2});
  testing_kit::PumpWaiting();
  EXPECT_EQ(Selection(edit_), std::make_pair(8u, 8u));
  // The second line is painted on the second row.
  SetFocus(host_.hwnd());
  RECT client{};
  GetClientRect(edit_, &client);
  const int width = ControlHost::TextWidth(edit_, "width");
  const auto [first, last] =
      ControlHost::InkColumns(edit_, RECT{0, row, client.right, 2 * row}, GetSysColor(COLOR_WINDOW));
  EXPECT_GE(first, 2);
  EXPECT_LE(last, 2 + width);
  EXPECT_GE(last, 2 + width - 3);

  // Lines that together are wider than the field each fit: typing goes on.
  SetWindowText(edit_, "0123456789 0123456789\r\n0123456789 0123456789");
  SetFocus(edit_);
  Keys(VK_END, {VK_CONTROL});
  // More lines than rows: the rows scroll to the caret.
  for (int i = 0; i < 8; ++i) {
    Keys(VK_RETURN);
    Type("x");
  }
  EXPECT_EQ(SendMessage(edit_, EM_GETLINECOUNT, 0, 0), 10);
  const auto rows = static_cast<int>(client.bottom / row);
  EXPECT_EQ(SendMessage(edit_, EM_GETFIRSTVISIBLELINE, 0, 0), 10 - rows);
  EXPECT_EQ(ui::CurrentCaret().rect.top / row, rows - 1);  // on the last row shown
  // The scroll bar tells the rows shown of the lines; scrolled by it, or by
  // the wheel, the rows move and the caret stays in the text.
  SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(edit_, SB_VERT, &bar));
  EXPECT_EQ(bar.nMax, 9);
  EXPECT_EQ(bar.nPage, static_cast<UINT>(rows));
  EXPECT_EQ(bar.nPos, 10 - rows);
  const auto at_end = Selection(edit_);
  RECT frame{};
  GetWindowRect(edit_, &frame);
  const struct {
    const char* what;
    std::function<void()> scroll;
    int first;
  } kScrolls[] = {
      {"to the top", [&] { SendMessage(edit_, WM_VSCROLL, SB_TOP, 0); }, 0},
      {"the down arrow clicked",
       [&] {
         testing_kit::ClickAt(POINT{frame.right - 6, frame.bottom - 6});  // inside the client edge
         testing_kit::PumpWaiting();
       },
       1},
      {"the wheel turned towards the user", [&] { SendMessage(edit_, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); },
       4},  // three lines
  };
  for (const auto& c : kScrolls) {
    SCOPED_TRACE(c.what);
    c.scroll();
    EXPECT_EQ(SendMessage(edit_, EM_GETFIRSTVISIBLELINE, 0, 0), c.first);
    ASSERT_TRUE(GetScrollInfo(edit_, SB_VERT, &bar));
    EXPECT_EQ(bar.nPos, c.first);
    EXPECT_EQ(Selection(edit_), at_end);
  }
}

// A single-line field, and a read-only memo, take no line break.
TEST_F(Edit, EnterAddsNothingToAFieldOrAReadOnlyMemo) {
  for (const DWORD style : {DWORD{ES_AUTOHSCROLL}, DWORD{ES_MULTILINE | ES_WANTRETURN | ES_READONLY}}) {
    SCOPED_TRACE(style);
    Make(style, "Beam");
    Keys(VK_END, {VK_CONTROL});
    Keys(VK_RETURN);
    EXPECT_EQ(EditText(edit_), "Beam");
    DestroyWindow(edit_);
  }
}

TEST_F(Edit, RightAlignedTextEndsAtTheRightMargin) {
  Make(ES_RIGHT | ES_AUTOHSCROLL, "40");
  RECT client{};
  GetClientRect(edit_, &client);
  SetFocus(host_.hwnd());  // no caret in the way
  const int width = ControlHost::TextWidth(edit_, "40");
  const auto [first, last] = ControlHost::InkColumns(edit_, client, GetSysColor(COLOR_WINDOW));
  EXPECT_GE(first, client.right - 2 - width);
  EXPECT_LE(last, client.right - 2);
  EXPECT_GE(last, client.right - 2 - 3);
}

}  // namespace

namespace {

// The pointer over a field shows the text cursor, over a button the arrow.
TEST_F(Edit, ThePointerOverTheFieldIsTheTextCursor) {
  Make(0, "12.5");
  const HWND button = host_.Make(WC_BUTTON, "OK", BS_PUSHBUTTON, {10, 50, 90, 74}, 6);
  const struct {
    HWND over;
    LPCSTR shape;
  } kCases[] = {{edit_, IDC_IBEAM}, {button, IDC_ARROW}, {edit_, IDC_IBEAM}};
  for (const auto& c : kCases) {
    testing_kit::MoveTo(c.over, POINT{5, 5});
    testing_kit::PumpWaiting();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.shape));
  }
}

}  // namespace
