/*
 * Shows modal message boxes while the calling thread's other windows are disabled. The dialog type
 * and button set are translated into the caption, icon and ids the box takes, and the id it
 * answers is returned as the modal result without conversion. The guard that disables the windows
 * can be put around other modal dialogs too.
 */
#include "platform/vcl/dialogs.h"

#include <vector>

#include "platform/ui/message_box.h"
#include "platform/vcl/application.h"
#include "platform/win/activation.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace vcl {

namespace {

static_assert(mrOk == IDOK && mrCancel == IDCANCEL && mrAbort == IDABORT && mrRetry == IDRETRY &&
              mrIgnore == IDIGNORE && mrYes == IDYES && mrNo == IDNO);

const char* Caption(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return "Warning";
    case mtError:
      return "Error";
    case mtInformation:
      return "Information";
    case mtConfirmation:
      return "Confirm";
    case mtCustom:
      break;
  }
  // The pointer refers to Title's own buffer, so it must be used before the title changes.
  return Application ? Application->Title.c_str() : "";
}

UINT Icon(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return MB_ICONWARNING;
    case mtError:
      return MB_ICONERROR;
    case mtInformation:
      return MB_ICONINFORMATION;
    case mtConfirmation:
      return MB_ICONQUESTION;
    case mtCustom:
      break;
  }
  return 0;
}

// The box's buttons in TMsgDlgBtn order; each answers its modal result.
std::vector<int> ButtonsOf(const TMsgDlgButtons& b) {
  // Row order is button order, and a button without a row is dropped.
  static constexpr struct {
    TMsgDlgBtn button;
    TModalResult result;
  } kButtons[] = {{mbYes, mrYes},     {mbNo, mrNo},       {mbOK, mrOk},        {mbCancel, mrCancel},
                  {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}};
  std::vector<int> ids;
  for (const auto& k : kButtons) {
    if (b.Contains(k.button)) ids.push_back(k.result);
  }
  if (ids.empty()) ids.push_back(mrOk);
  return ids;
}

}  // namespace

TTaskWindowsDisabled::TTaskWindowsDisabled() {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM list) -> BOOL {
        // Windows already disabled are not recorded, so the end of a nested guard leaves alone
        // what an outer guard disabled.
        if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled_));
  for (HWND hwnd : disabled_) EnableWindow(hwnd, FALSE);
}

TTaskWindowsDisabled::~TTaskWindowsDisabled() {
  for (HWND hwnd : disabled_) {
    // A window may have been destroyed while the dialog ran.
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  (void)HelpCtx;
  const HWND owner = GetActiveWindow();
  // Lives until the return value has been computed, so the windows are enabled again only after
  // the box has closed. The owner is read before they are disabled.
  TTaskWindowsDisabled modal;
  // The modal results are the box's answers: mrOk is IDOK, mrAbort IDABORT ...
  return ui::MessageBoxWithButtons(owner, Msg.c_str(), Caption(DlgType), Icon(DlgType), ButtonsOf(Buttons));
}

void ShowMessage(const std::string& Msg) {
  const HWND owner = GetActiveWindow();
  TTaskWindowsDisabled modal;
  ::MessageBox(owner, Msg.c_str(), Application ? Application->Title.c_str() : "", MB_OK);
}

}  // namespace vcl
