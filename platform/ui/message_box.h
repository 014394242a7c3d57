// MessageBox and its MB_* flags and ID* answers, behind one replaceable handler.
//
// Every box goes to the installed handler, which shows it and returns the
// answer. Without one, a box is the real modal window (ModalMessageBox: the
// icon, the text and the buttons in a dialog that runs inside the caller's
// loop, its owner disabled meanwhile) when a user can see it (SetInteractive:
// the presenter says so when it shows windows on a display); otherwise the
// headless box writes "caption: text" and a newline to stderr and returns the
// answer of the default button (MB_DEFBUTTON1..3 of the box's buttons). A
// shared library that links its own copy of the layers (a node library) always
// has the headless box: its windows could never reach a display. Tests
// install a scripted handler (testing/scripted_message_boxes.h) that records
// each box and answers from a script.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/command_ids.h"
#include "platform/win/kernel/windef.h"

// Buttons (MB_TYPEMASK).
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;

// Icons (MB_ICONMASK).
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0xF0;

// Default button (MB_DEFMASK).
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;

// Modality (MB_MODEMASK) and placement.
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_MODEMASK = 0x3000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// Answers: IDOK ... IDNO of command_ids.h.

// Shows the box through the installed handler and returns the button chosen.
// A null caption reads "Error" and a null text "", as on Windows. Buttons other
// than the six MB_* sets give 0 with ERROR_INVALID_PARAMETER, and no box.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// The same; the language is not used (the texts are the caller's).
int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, WORD language);

// Plays the sound of an MB_ICON* type (0xFFFFFFFF: the simple beep). There is
// no sound here: beeps are only recorded (ui::TakeBeeps).
BOOL MessageBeep(UINT type);

namespace ui {

// One box as the handler sees it.
struct MessageBoxRequest {
  HWND owner;
  std::string text;
  std::string caption;
  UINT flags;
  // The buttons left to right when the box names its own
  // (MessageBoxWithButtons); empty for the MB_* set of the flags.
  std::vector<int> buttons{};
};

// Shows a box and returns one of the ID* answers of its buttons.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs `handler` for every thread and returns the one it replaces; an empty
// handler restores the default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer of the box's default button; the first button when the flags name
// a default button the box does not have.
int DefaultAnswer(UINT flags);
int DefaultAnswer(const MessageBoxRequest& box);

// The box's buttons, left to right: its own, or those of its MB_* set.
std::span<const int> ButtonsOf(const MessageBoxRequest& box);

// A box shown like MessageBox whose buttons are `buttons` in that order (each
// of IDOK..IDNO once) instead of an MB_* set; the flags' MB_TYPEMASK is not
// used. The message dialogs of the VCL-shaped layer name theirs so. No
// buttons, an other id or one twice give 0 with ERROR_INVALID_PARAMETER, and
// no box.
int MessageBoxWithButtons(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, std::vector<int> buttons);

// The headless box: "caption: text" on stderr, then the default answer.
int HeadlessMessageBox(const MessageBoxRequest& box);

// The real box: a modal dialog with the icon of MB_ICON*, the text and the
// buttons of the set, the MB_DEFBUTTON* one the default and focused. Escape
// and the close box answer IDCANCEL where the box has a Cancel button, IDOK
// for a lone OK, and nothing otherwise. MB_TOPMOST keeps it above other
// windows; an ownerless MB_TASKMODAL box disables the thread's other windows.
// A beep of the icon's type is recorded as it shows.
int ModalMessageBox(const MessageBoxRequest& box);

// Whether a user can see and answer windows; false until the presenter shows
// windows on a display.
void SetInteractive(bool interactive);
bool IsInteractive();

// The MessageBeep types since the last call, oldest first, for tests.
std::vector<UINT> TakeBeeps();

// Installs a handler for its lifetime and then puts the previous one back.
class ScopedMessageBoxHandler {
 public:
  explicit ScopedMessageBoxHandler(MessageBoxHandler handler) : previous_(SetMessageBoxHandler(std::move(handler))) {}
  ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(previous_)); }
  ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
  ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

 private:
  MessageBoxHandler previous_;
};

}  // namespace ui
