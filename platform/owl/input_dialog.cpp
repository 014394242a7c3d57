/*
 * Builds the dialog from a fixed template and moves one line of text between its edit field and
 * the caller's buffer. The constructor records the arguments, SetupWindow fills in the prompt once
 * the controls exist, and TransferData copies the text either way. The buffer is used in place, so
 * it must outlive the dialog.
 */
#include "platform/owl/input_dialog.h"

#include <cstring>

#include "platform/owl/edit.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"

namespace {

// In dialog units; Cancel ends at 143 + 50 = 193, level with the edit field's right edge at 7 +
// 186.
constexpr ui::DialogItem kItems[] = {
    {TInputDialog::ID_PROMPT, WC_STATIC, "", SS_LEFT | SS_NOPREFIX, 7, 7, 186, 10},
    {TInputDialog::ID_INPUT, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 7, 19, 186, 12,
     WS_EX_CLIENTEDGE},
    {IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 89, 38, 50, 14},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 143, 38, 50, 14},
};

constexpr ui::DialogTemplate kTemplate{
    "", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 59, kItems};

}  // namespace

TInputDialog::TInputDialog(TWindow* parent, const char* title, const char* prompt, char* buffer, int bufferSize,
                           TModule* module, TValidator* validator)
    : TDialog(parent, kTemplate, module), Prompt(prompt ? prompt : ""), Buffer(buffer), BufferSize(bufferSize) {
  Title = title ? title : "";
  TransferBuffer = buffer;  // transferred by TransferData below, not by the edit
  auto* edit = new TEdit(this, ID_INPUT, static_cast<UINT>(bufferSize > 0 ? bufferSize : 1));
  edit->DisableTransfer();  // the buffer is this dialog's own
  if (validator) edit->SetValidator(validator);
}

void TInputDialog::SetupWindow() {
  TDialog::SetupWindow();
  SetDlgItemText(HWindow, ID_PROMPT, Prompt.c_str());
}

void TInputDialog::TransferData(TTransferDirection direction) {
  if (!Buffer || BufferSize <= 0) return;
  if (direction == tdSetData) {
    // The bounded length keeps the read inside the buffer even when it holds no terminator.
    std::string text(Buffer, strnlen(Buffer, static_cast<std::size_t>(BufferSize)));
    SetDlgItemText(HWindow, ID_INPUT, text.c_str());
  } else if (direction == tdGetData) {
    GetDlgItemText(HWindow, ID_INPUT, Buffer, BufferSize);
  }
}
