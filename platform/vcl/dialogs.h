// The message dialogs: MessageDlg and ShowMessage. Both are message boxes of
// the user-interface layer, so a test scripts and records them like any box
// (testing/scripted_message_boxes.h) and an unexpected one fails the test.
//
//   if (MessageDlg(text, mtError, {mbOK, mbAbort, mbRetry}, 0) == mrAbort) ...
//
// The box shows exactly the asked buttons, in the order of TMsgDlgBtn, and
// returns the modal result of the one pressed (mrOk for OK, mrAbort for
// Abort, ...). The first is the default button. While a box runs the
// thread's forms take no input, as under a modal form.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace vcl {

// The thread's visible windows that take input, disabled for the life of a
// modal form, message box or common dialog and enabled again after it, so
// that nothing behind it takes input.
class TTaskWindowsDisabled {
 public:
  TTaskWindowsDisabled();
  ~TTaskWindowsDisabled();
  TTaskWindowsDisabled(const TTaskWindowsDisabled&) = delete;
  TTaskWindowsDisabled& operator=(const TTaskWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// Modal results: the message boxes' answers.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

class TMsgDlgButtons {
 public:
  TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= 1u << b;
  }
  bool Contains(TMsgDlgBtn b) const { return (bits_ & (1u << b)) != 0; }

 private:
  unsigned bits_ = 0;
};

// The box captioned by its type ("Warning", "Error", "Information",
// "Confirm"; the application title for mtCustom), with the type's icon.
// mbAll, mbNoToAll, mbYesToAll and mbHelp have no result here and are not
// shown; a set of none of the others shows OK.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// The text in a box captioned with the application title, an OK button.
void ShowMessage(const std::string& Msg);

}  // namespace vcl
