// Dialogs from templates: values in and out, the pressed button's id, the
// keyboard interface, dialog units, and the modal loop inside the caller's.
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/scripted_dialogs.h"
#include "testing/test_window.h"
#include "testing/ui_input.h"

namespace {

// Builds dialogs from templates and checks their values, keys, focus, layout and modal loop.
// RecordProc is the common dialog procedure: it fills the controls from a Record at WM_INITDIALOG
// and writes them back on OK, and most other procedures wrap it. A modal call returns only when
// its dialog ends, so a test either queues answers in ScriptedDialogs or, under RealDialogs, has
// input queued from WM_INITDIALOG for the dialog's own loop. Modeless shows the same template with
// its own pump, so a test can look at the focus after each key.
enum : int { kName = 101, kEnabled, kSmall, kLarge, kCamera, kApply, kHidden, kDisabled };

// The order here is the tab order, and a group runs from one WS_GROUP item to the next: Small and
// Large form one, OK, Cancel and Apply another. The label must stay directly before the edit
// field, since its mnemonic moves the focus to the next control. Places and sizes are in dialog
// units.
constexpr ui::DialogItem kItems[] = {
    {-1, WC_STATIC, "&Name:", SS_LEFT, 7, 9, 30, 8},
    {kName, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 40, 7, 100, 12, WS_EX_CLIENTEDGE},
    {kEnabled, WC_BUTTON, "&Enabled", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 7, 24, 60, 10},
    {kSmall, WC_BUTTON, "&Small", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 7, 38, 60, 10},
    {kLarge, WC_BUTTON, "&Large", BS_AUTORADIOBUTTON, 70, 38, 60, 10},
    {kCamera, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 7, 52, 100, 60},
    {kHidden, WC_BUTTON, "Hidden", BS_PUSHBUTTON | WS_TABSTOP, 110, 52, 40, 14},
    {kDisabled, WC_BUTTON, "Disabled", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 110, 68, 40, 14},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, 86, 40, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 52, 86, 40, 14},
    {kApply, WC_BUTTON, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 97, 86, 40, 14},
};
// The style has no WS_VISIBLE, so a modeless dialog made from it must be shown by its owner. The
// 160 by 106 units are the client area, without frame and caption.
constexpr ui::DialogTemplate kTemplate{"Settings", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 10, 160, 106,
                                       kItems};

// What the dialog transfers in and out.
struct Record {
  std::string name;
  bool enabled = false;
  bool large = false;
  // An index into kCameras, which is also the combo box's index.
  int camera = 0;
};

// The combo box has no CBS_SORT, so it keeps this order; with sorting, "Cam-10" would come before
// "Cam-8" and the indices would no longer agree.
constexpr const char* kCameras[] = {"Cam-8", "Cam-10", "Cam-12"};

// The Record belongs to the caller and must outlive the dialog, which keeps only its address. OK
// alone writes to it; Cancel and Apply end the dialog with their own ids and leave it as it was.
INT_PTR RecordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that come before WM_INITDIALOG, which is why only WM_COMMAND uses it as read
  // here.
  auto* record = reinterpret_cast<Record*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      record = reinterpret_cast<Record*>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      SetDlgItemText(dialog, kName, record->name.c_str());
      CheckDlgButton(dialog, kEnabled, record->enabled ? BST_CHECKED : BST_UNCHECKED);
      // Unchecks every button with an id from kSmall to kLarge and then checks one, so the ids of
      // the group must stay consecutive.
      CheckRadioButton(dialog, kSmall, kLarge, record->large ? kLarge : kSmall);
      for (const char* camera : kCameras)
        SendDlgItemMessage(dialog, kCamera, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(camera));
      SendDlgItemMessage(dialog, kCamera, CB_SETCURSEL, static_cast<WPARAM>(record->camera), 0);
      // A hidden tab stop, there for the Tab key to skip.
      ShowWindow(GetDlgItem(dialog, kHidden), SW_HIDE);
      // TRUE lets the dialog manager put the focus on the first tab stop.
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          char name[64];
          // A name longer than 63 characters is cut to fit, with its terminator.
          GetDlgItemText(dialog, kName, name, sizeof name);
          record->name = name;
          record->enabled = IsDlgButtonChecked(dialog, kEnabled) == BST_CHECKED;
          record->large = IsDlgButtonChecked(dialog, kLarge) == BST_CHECKED;
          record->camera = static_cast<int>(SendDlgItemMessage(dialog, kCamera, CB_GETCURSEL, 0, 0));
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
        case kApply:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// Every dialog of the test runs its own loop.
class RealDialogs {
 public:
  // An empty optional declines the request, so the dialog is not answered by the handler and runs
  // for real while this object lives.
  RealDialogs() : scope_([](const ui::DialogRequest&) { return std::optional<INT_PTR>(); }) {}

 private:
  ui::ScopedDialogHandler scope_;
};

TEST(Dialog, ATemplateTransfersValuesInAndOutAndReturnsThePressedButtonsId) {
  ui::RegisterDialogTemplate(nullptr, 20000, kTemplate);
  testing_kit::ScriptedDialogs dialogs;
  // The answer runs after WM_INITDIALOG has filled the controls and before OK is pressed, so
  // RecordProc reads these values back.
  dialogs.Answer(IDOK, [](HWND dialog) {
    SetDlgItemText(dialog, kName, "Beam 2");
    CheckDlgButton(dialog, kEnabled, BST_UNCHECKED);
    CheckRadioButton(dialog, kSmall, kLarge, kLarge);
    SendDlgItemMessage(dialog, kCamera, CB_SETCURSEL, 2, 0);
  });
  dialogs.Cancel();
  // Every field differs from what the script sets, so each check below shows a real transfer.
  Record record{"Beam 1", true, false, 1};
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(20000), nullptr, &RecordProc, reinterpret_cast<LPARAM>(&record)),
            IDOK);
  EXPECT_EQ(record.name, "Beam 2");
  EXPECT_FALSE(record.enabled);
  EXPECT_TRUE(record.large);
  EXPECT_EQ(record.camera, 2);
  // Cancelled: the record keeps what it had.
  EXPECT_EQ(DialogBoxParam(nullptr, "#20000", nullptr, &RecordProc, reinterpret_cast<LPARAM>(&record)), IDCANCEL);
  EXPECT_EQ(record.name, "Beam 2");

  const std::vector<testing_kit::ScriptedDialogs::Shown> shown = dialogs.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].name, ui::ResourceName::Of(MAKEINTRESOURCE(20000)));
  EXPECT_EQ(shown[0].caption, "Settings");
  EXPECT_EQ(shown[0].texts_in.at(kName), "Beam 1");  // transferred in before the script ran
  // Camera 1 is the second entry, counting from 0.
  EXPECT_EQ(shown[0].texts_in.at(kCamera), "Cam-10");
  EXPECT_EQ(shown[0].checks_in.at(kEnabled), BST_CHECKED);
  EXPECT_EQ(shown[0].ended_with, std::optional<INT_PTR>(IDOK));
  EXPECT_EQ(shown[1].texts_in.at(kName), "Beam 2");
}

TEST(Dialog, AMissingTemplateOrProcedureFailureGivesMinusOne) {
  testing_kit::ScriptedDialogs dialogs;
  // Cleared so that the error read below must come from this call.
  SetLastError(0);
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(29999), nullptr, &RecordProc), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // Creating a modeless dialog reports failure with a null window, where the modal call gives -1.
  EXPECT_EQ(CreateDialog(nullptr, "NOSUCHDIALOG", nullptr, &RecordProc), nullptr);
  EXPECT_TRUE(dialogs.shown().empty());
}

// Keys typed into a dialog that runs for real: queued from WM_INITDIALOG, so
// its own loop and IsDialogMessage take them.
struct KeyCase {
  const char* what;
  int focus;  // the control that has the focus when the keys come
  // Each key comes with the modifiers held down around it, as {'A', {VK_MENU}} for Alt+A.
  std::vector<std::pair<UINT, std::vector<UINT>>> keys;
  INT_PTR expected;
};
// KeysProc receives the Record through lParam, so the case reaches it through this pointer, which
// must be set before the dialog starts.
const KeyCase* current_keys = nullptr;

INT_PTR KeysProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Fills the controls first. Its TRUE is dropped, as it would let the dialog manager move the
    // focus away from the control chosen next.
    RecordProc(dialog, message, wParam, lParam);
    SetFocus(GetDlgItem(dialog, current_keys->focus));
    for (const auto& [key, modifiers] : current_keys->keys) {
      // Modifiers go down before the key and up after it, so the key is seen with them held and
      // none stays down for the next one.
      for (UINT m : modifiers) keybd_event(static_cast<BYTE>(m), 0, 0, 0);
      keybd_event(static_cast<BYTE>(key), 0, 0, 0);
      keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
      for (UINT m : modifiers) keybd_event(static_cast<BYTE>(m), 0, KEYEVENTF_KEYUP, 0);
    }
    return FALSE;  // the focus is set already
  }
  return RecordProc(dialog, message, wParam, lParam);
}

TEST(Dialog, KeysGiveTheDefaultButtonCancelAndMnemonics) {
  RealDialogs real;
  // In the last case the Escape proves the point: had the A been taken as Apply's mnemonic, the
  // dialog would have ended with kApply before the Escape was read.
  const KeyCase kCases[] = {
      {"Escape", kName, {{VK_ESCAPE, {}}}, IDCANCEL},
      {"Enter in the edit field", kName, {{VK_RETURN, {}}}, IDOK},
      {"Enter on a push button", kApply, {{VK_RETURN, {}}}, kApply},
      {"Alt and a button's mnemonic", kName, {{'A', {VK_MENU}}}, kApply},
      {"a mnemonic typed where the focus takes no text", kEnabled, {{'A', {}}}, kApply},
      {"a letter typed into the edit field is text", kName, {{'A', {}}, {VK_ESCAPE, {}}}, IDCANCEL},
  };
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    current_keys = &c;
    Record record{"Beam", false, false, 0};
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kTemplate, nullptr, &KeysProc, reinterpret_cast<LPARAM>(&record)),
              c.expected);
  }
}

// A dialog with a memo that wants Enter and a multi-line field that does
// not: Enter then Escape typed into one of them, the keys queued from
// WM_INITDIALOG for the dialog's own loop.
enum : int { kNotes = 201, kComment };
// The two fields differ in ES_WANTRETURN alone, apart from id and place, so that style decides who
// gets Enter.
constexpr ui::DialogItem kMemoItems[] = {
    {kNotes, WC_EDIT, "", ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP, 7, 7, 100, 30, WS_EX_CLIENTEDGE},
    {kComment, WC_EDIT, "", ES_MULTILINE | WS_TABSTOP, 7, 40, 100, 30, WS_EX_CLIENTEDGE},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, 76, 40, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 52, 76, 40, 14},
};
constexpr ui::DialogTemplate kMemoTemplate{"Notes", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 10, 10, 120, 96, kMemoItems};

struct MemoRun {
  int focus;
  std::string text;  // what the focused field held when the dialog ended
};

// Takes the text at the moment a button ends the dialog, because the field no longer exists when
// the modal call returns.
INT_PTR MemoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<MemoRun*>(GetWindowLongPtr(dialog, DWLP_USER));
  // run is still null at this message, so the focus is read through lParam.
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    SetFocus(GetDlgItem(dialog, reinterpret_cast<MemoRun*>(lParam)->focus));
    testing_kit::Type("a");
    testing_kit::Press(VK_RETURN);
    testing_kit::Type("b");
    testing_kit::Press(VK_ESCAPE);
    return FALSE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    char text[64] = "";
    GetDlgItemText(dialog, run->focus, text, sizeof text);
    run->text = text;
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST(Dialog, AMemoThatWantsEnterTakesItAsANewLineAnotherFieldLeavesItToTheDefaultButton) {
  RealDialogs real;
  // In kNotes, Enter adds a line, b follows and Escape cancels, giving "a\r\nb". In kComment,
  // Enter presses OK at once, so the text is "a", and the b and the Escape are left in the queue.
  const struct {
    int focus;
    INT_PTR ended;
    const char* text;
  } kCases[] = {{kNotes, IDCANCEL, "a\r\nb"}, {kComment, IDOK, "a"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.focus);
    MemoRun run{c.focus, ""};
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kMemoTemplate, nullptr, &MemoProc, reinterpret_cast<LPARAM>(&run)),
              c.ended);
    EXPECT_EQ(run.text, c.text);
    testing_kit::PumpWaiting();  // the keys after the one that ended it
  }
}

// A modeless dialog with a pump that passes messages through IsDialogMessage.
class Modeless {
 public:
  Modeless() {
    dialog_ = CreateDialogIndirectParam(nullptr, &kTemplate, nullptr, &RecordProc, reinterpret_cast<LPARAM>(&record_));
    ShowWindow(dialog_, SW_SHOW);
  }
  ~Modeless() {
    // A test may have destroyed the dialog already, so the handle is checked first.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
  }
  HWND hwnd() const { return dialog_; }
  HWND item(int id) const { return GetDlgItem(dialog_, id); }
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message that IsDialogMessage takes has been fully handled; translating and dispatching
      // it as well would process the key twice.
      if (!IsDialogMessage(dialog_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  }
  // Returns when the queue is empty, so the focus and the checks can be read straight after it.
  void Key(UINT key, std::initializer_list<UINT> modifiers = {}) {
    testing_kit::Press(key, modifiers);
    Pump();
  }

 private:
  // Declared before dialog_ so that it is alive when the constructor passes its address and for as
  // long as the window can use it.
  Record record_{"Beam", false, false, 0};
  HWND dialog_;
};

TEST(Dialog, TabStopsAndGroupsOrderTheFocus) {
  Modeless dialog;
  // WM_INITDIALOG answered TRUE: the first tab stop has the focus, its text selected.
  ASSERT_EQ(GetFocus(), dialog.item(kName));
  // The low word is the start of the selection and the high word its end: the 4 letters of "Beam".
  EXPECT_EQ(SendMessage(dialog.item(kName), EM_GETSEL, 0, 0), MAKELONG(0, 4));
  // Tab skips the hidden and the disabled button and the unchecked radio
  // button (only the checked one of a group is a tab stop), and wraps round.
  const int kForward[] = {kEnabled, kSmall, kCamera, IDOK, IDCANCEL, kApply, kName};
  for (const int id : kForward) {
    SCOPED_TRACE(id);
    dialog.Key(VK_TAB);
    EXPECT_EQ(GetFocus(), dialog.item(id));
  }
  dialog.Key(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(GetFocus(), dialog.item(kApply));
  // Arrows move within a group; on radio buttons they also check them.
  dialog.Key(VK_LEFT);
  // Cancel stands before Apply in the group that starts at OK.
  EXPECT_EQ(GetFocus(), dialog.item(IDCANCEL));
  SetFocus(dialog.item(kSmall));
  dialog.Key(VK_RIGHT);
  EXPECT_EQ(GetFocus(), dialog.item(kLarge));
  EXPECT_EQ(IsDlgButtonChecked(dialog.hwnd(), kLarge), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog.hwnd(), kSmall), BST_UNCHECKED);
  dialog.Key(VK_RIGHT);  // round the group's end
  EXPECT_EQ(GetFocus(), dialog.item(kSmall));
  // A label's mnemonic takes the focus to the control after it.
  dialog.Key('N', {VK_MENU});
  EXPECT_EQ(GetFocus(), dialog.item(kName));
  // The check box's mnemonic clicks it.
  dialog.Key('E', {VK_MENU});
  EXPECT_EQ(IsDlgButtonChecked(dialog.hwnd(), kEnabled), BST_CHECKED);
  EXPECT_EQ(GetFocus(), dialog.item(kEnabled));
}

TEST(Dialog, TheDefaultRingFollowsTheFocusedPushButton) {
  Modeless dialog;
  auto is_default = [&](int id) {
    // The button's kind is a value in the low style bits, not a flag, so it is masked out and
    // compared whole.
    return (GetWindowLong(dialog.item(id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  EXPECT_TRUE(is_default(IDOK));
  EXPECT_EQ(SendMessage(dialog.hwnd(), DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  // A focused push button takes the default look for as long as it has the focus; the dialog's
  // default id stays IDOK.
  SetFocus(dialog.item(kApply));
  EXPECT_TRUE(is_default(kApply));
  EXPECT_FALSE(is_default(IDOK));
  // The edit field is not a push button, so the default look goes back to the button with the
  // default id.
  SetFocus(dialog.item(kName));
  EXPECT_TRUE(is_default(IDOK));
  EXPECT_FALSE(is_default(kApply));
  SendMessage(dialog.hwnd(), DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessage(dialog.hwnd(), DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
  EXPECT_TRUE(is_default(IDCANCEL));
}

TEST(Dialog, DialogUnitsComeFromTheFontsAverageCharacterWidthAndHeight) {
  Modeless dialog;
  // The dialog's font, measured here with the layer's own metrics.
  const auto font = reinterpret_cast<HFONT>(SendMessage(dialog.hwnd(), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE letters{};
  GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The 52 letters divided by 26 give twice the average width, and adding 1 before halving rounds
  // it: a width of 338 gives 13, then 14 / 2 = 7.
  const int base_x = (letters.cx / 26 + 1) / 2, base_y = metrics.tmHeight;
  // 4 units across and 8 down are one base unit each, so left and top must come out as base_x and
  // base_y. With a base_x of 7, the right edge at 100 becomes 175.
  RECT units{4, 8, 100, 80};
  ASSERT_TRUE(MapDialogRect(dialog.hwnd(), &units));
  EXPECT_EQ(units, (RECT{base_x, base_y, MulDiv(100, base_x, 4), MulDiv(80, base_y, 8)}));
  // The controls stand where their template puts them, the client area is
  // the template's size.
  RECT edit{40, 7, 140, 19};
  // The corners of the kName item: 40 + 100 gives 140 and 7 + 12 gives 19.
  MapDialogRect(dialog.hwnd(), &edit);
  RECT placed{};
  GetWindowRect(dialog.item(kName), &placed);
  POINT corner{placed.left, placed.top};
  // GetWindowRect answers in screen coordinates, while the mapped template rectangle is relative
  // to the client area.
  ScreenToClient(dialog.hwnd(), &corner);
  EXPECT_EQ((RECT{corner.x, corner.y, corner.x + placed.right - placed.left, corner.y + placed.bottom - placed.top}),
            edit);
  RECT client{}, size{0, 0, 160, 106};
  GetClientRect(dialog.hwnd(), &client);
  MapDialogRect(dialog.hwnd(), &size);
  EXPECT_EQ(client, size);
}

TEST(Dialog, ItemCallsReadAndWriteControls) {
  Modeless dialog;
  const HWND d = dialog.hwnd();
  // A failed conversion gives 0, just as the text "0" would, so only the translated flag tells
  // them apart. The large numbers sit at the edges: 4294967295 is the largest unsigned value, and
  // 2147483648 is one more than the largest signed one.
  const struct {
    const char* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
  } kCases[] = {
      {"42", FALSE, 42, TRUE},
      {"  42 ", FALSE, 42, TRUE},  // blanks around the number
      {"-5", TRUE, static_cast<UINT>(-5), TRUE},
      {"-5", FALSE, 0, FALSE},  // no sign for an unsigned number
      {"4294967295", FALSE, 4294967295u, TRUE},
      {"4294967296", FALSE, 0, FALSE},  // too big
      {"2147483648", TRUE, 0, FALSE},
      {"12a", FALSE, 0, FALSE},
      {"", FALSE, 0, FALSE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SetDlgItemText(d, kName, c.text);
    // Neither TRUE nor FALSE, so the check below also shows that the call wrote the flag.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(d, kName, &translated, c.is_signed), c.value);
    EXPECT_EQ(translated, c.translated);
  }
  SetDlgItemInt(d, kName, static_cast<UINT>(-17), TRUE);
  char text[16];
  // The count leaves out the terminator.
  EXPECT_EQ(GetDlgItemText(d, kName, text, sizeof text), 3u);
  EXPECT_STREQ(text, "-17");
  EXPECT_EQ(GetDlgCtrlID(dialog.item(kApply)), kApply);
  EXPECT_EQ(SendDlgItemMessage(d, kCamera, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(GetDlgItem(d, 4242), nullptr);
  CheckRadioButton(d, kSmall, kLarge, kLarge);
  EXPECT_EQ(IsDlgButtonChecked(d, kSmall), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kLarge), BST_CHECKED);
}

TEST(Dialog, ClosingGivesCancelUnlessCancelIsDisabled) {
  RealDialogs real;
  // Static because the procedure must be a lambda without captures to convert to a function
  // pointer.
  static bool disable_cancel = false;
  auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      RecordProc(dialog, message, wParam, lParam);
      EnableWindow(GetDlgItem(dialog, IDCANCEL), disable_cancel ? FALSE : TRUE);
      // Posted, not sent, so it arrives in the dialog's own loop after the set-up is finished.
      PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box
      // With Cancel disabled the close does nothing, so this second message is what ends the
      // dialog. It is queued behind the close and can only win if that was refused.
      if (disable_cancel) PostMessage(dialog, WM_COMMAND, MAKEWPARAM(kApply, BN_CLICKED), 0);
      return TRUE;
    }
    return RecordProc(dialog, message, wParam, lParam);
  };
  Record record;
  // Empties the list of beeps first. The count at the end covers both runs, so it also shows that
  // the ordinary close made none.
  ui::TakeBeeps();
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&record)), IDCANCEL);
  disable_cancel = true;
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&record)), kApply);
  EXPECT_EQ(ui::TakeBeeps().size(), 1u);  // closing was refused with a beep
}

// The modal loop runs inside a handler of the caller's window and keeps the
// thread's queue moving: posted messages and timers reach their windows
// while the dialog is up, the owner takes no input, and all is put back after.
TEST(Dialog, AModalDialogInsideAHandlerKeepsTheQueueMoving) {
  RealDialogs real;
  testing_kit::VirtualTime time;
  constexpr UINT kOpen = WM_APP + 1, kWork = WM_APP + 2, kDone = WM_APP + 3;
  static int timer_ticks, work_done;
  static bool owner_disabled_meanwhile;
  static HWND dialog_seen;
  // Statics keep their values between runs of the test in one process, so they are set afresh
  // here.
  timer_ticks = work_done = 0;
  owner_disabled_meanwhile = false;
  dialog_seen = nullptr;
  static testing_kit::VirtualTime* clock;
  clock = &time;
  static HWND owner_hwnd;
  win_test::TestWindow other([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER) {
      // Each tick moves the clock on so the next one falls due inside the loop.
      if (++timer_ticks == 3) {
        // The third tick stops the timer and has the owner close the dialog; the first two each
        // make the next tick due.
        KillTimer(hwnd, 1);
        PostMessage(owner_hwnd, kDone, 0, 0);
      } else {
        clock->Advance(100);
      }
      return 0;
    }
    if (message == kWork) {
      ++work_done;
      // Read while the dialog should be up, since this work is queued behind the message that
      // opens it.
      owner_disabled_meanwhile = !IsWindowEnabled(owner_hwnd);
      return 0;
    }
    return std::nullopt;
  });
  INT_PTR result = 0;
  win_test::TestWindow owner(
      [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == kOpen) {
          Record record;
          // The handler stays in this call for the whole life of the dialog, and result stays 0
          // until it ends.
          result = DialogBoxIndirectParam(nullptr, &kTemplate, hwnd, &RecordProc, reinterpret_cast<LPARAM>(&record));
          return 0;
        }
        if (message == kDone) {
          // Sent to the owner while it is disabled: posted messages still come.
          dialog_seen = FindWindow(WC_DIALOG, "Settings");
          // Presses Apply from outside, which makes RecordProc end the dialog with kApply.
          PostMessage(dialog_seen, WM_COMMAND, MAKEWPARAM(kApply, BN_CLICKED), 0);
          return 0;
        }
        return std::nullopt;
      },
      win_test::WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE});
  owner_hwnd = owner;
  const HWND edit =
      CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, owner, nullptr, nullptr, nullptr);
  // Gives the focus a known place before the dialog takes it, to compare with at the end.
  SetFocus(edit);
  SetTimer(other, 1, 100, nullptr);
  // Makes the first tick due before the dialog opens; time moves on after that only as the ticks
  // advance it.
  time.Advance(100);
  // Must be posted before the work, so that the dialog's loop and not the outer pump delivers it.
  PostMessage(owner, kOpen, 0, 0);
  PostMessage(other, kWork, 0, 0);
  PostMessage(other, kWork, 0, 0);
  // The outer pump dispatches kOpen and gets control back only after the dialog has closed.
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return result != 0; }, 1000));
  EXPECT_EQ(result, kApply);
  EXPECT_EQ(timer_ticks, 3);
  EXPECT_EQ(work_done, 2);
  EXPECT_TRUE(owner_disabled_meanwhile);
  EXPECT_NE(dialog_seen, nullptr);
  EXPECT_FALSE(IsWindow(dialog_seen));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetFocus(), edit);  // the focus goes back where it was
}

TEST(Dialog, AQuitEndsTheModalLoopAndIsPassedOn) {
  RealDialogs real;
  auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    // Posted before the modal loop begins to wait, so the loop meets the quit with no button
    // pressed.
    if (message == WM_INITDIALOG) PostQuitMessage(7);
    return RecordProc(dialog, message, wParam, lParam);
  };
  Record record;
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&record)), IDCANCEL);
  MSG msg;
  // The modal loop has put the quit back for the caller's loop, with its exit code 7. Removing it
  // here also keeps it from ending the loop of a later test.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
