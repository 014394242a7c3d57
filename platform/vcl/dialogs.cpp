#include "platform/vcl/dialogs.h"

#include "platform/ui/message_box.h"
#include "platform/vcl/application.h"
#include "platform/win/activation.h"

namespace vcl {

namespace {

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

UINT ButtonSet(const TMsgDlgButtons& b) {
  if (b.Contains(mbAbort) || b.Contains(mbIgnore)) return MB_ABORTRETRYIGNORE;
  if (b.Contains(mbYes) || b.Contains(mbNo)) return b.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  if (b.Contains(mbRetry)) return MB_RETRYCANCEL;
  if (b.Contains(mbCancel)) return MB_OKCANCEL;
  return MB_OK;
}

}  // namespace

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  (void)HelpCtx;
  const int answer = ::MessageBox(GetActiveWindow(), Msg.c_str(), Caption(DlgType), ButtonSet(Buttons) | Icon(DlgType));
  if (answer == IDIGNORE && !Buttons.Contains(mbIgnore) && Buttons.Contains(mbOK)) return mrOk;
  return answer;
}

void ShowMessage(const std::string& Msg) {
  ::MessageBox(GetActiveWindow(), Msg.c_str(), Application ? Application->Title.c_str() : "", MB_OK);
}

}  // namespace vcl
