/*
 * Asks for one line of text and moves it, with a mode for how widely it applies, between the
 * caller's variables and the dialog's controls. The constructor keeps only pointers to the
 * caller's buffer and mode, so both must outlive the dialog. TransferData fills the controls on
 * the way in and writes the variables on the way out, while EvCheckBox keeps the two boxes
 * exclusive in between.
 */
#include "morvane/report/frame_comment.h"

#include <cstring>

#include "platform/owl/edit.h"
#include "platform/ui/edit.h"
#include "platform/win/window_state.h"

// clang-format off
DEFINE_RESPONSE_TABLE1(TFrameComment, TDialog)
  EV_COMMAND(kAssignAll, EvCheckBox),
  EV_COMMAND(kAssignAllFuture, EvCheckBox),
END_RESPONSE_TABLE;
// clang-format on

TFrameComment::TFrameComment(TWindow* parent, const char* title, const char* prompt, char* buffer, int bufferSize,
                             int* sticky, TModule* module, TValidator* validator)
    : TDialog(parent, TResId(kFrameCommentResource), module),
      Sticky(sticky),
      Prompt(prompt ? prompt : ""),
      Buffer(buffer),
      BufferSize(bufferSize) {
  SetCaption(title ? title : "");
  TransferBuffer = this;  // moved by TransferData below, not by the controls
  if (validator) {
    auto* edit = new TEdit(this, kCommentEdit, static_cast<UINT>(bufferSize > 0 ? bufferSize : 1));
    edit->DisableTransfer();  // the buffer is moved by TransferData below
    edit->SetValidator(validator);
  }
  AllFuture = new TCheckBox(this, kAssignAllFuture);
  All = new TCheckBox(this, kAssignAll);
  AllFuture->DisableTransfer();
  All->DisableTransfer();
}

void TFrameComment::SetupWindow() {
  TDialog::SetupWindow();
  // One character is held back for the terminator, so a 128-byte buffer takes 127. The floor is 1
  // because EM_LIMITTEXT takes 0 as its largest limit.
  SendDlgItemMessage(kCommentEdit, EM_LIMITTEXT, BufferSize > 1 ? BufferSize - 1 : 1, 0);
}

void TFrameComment::TransferData(TTransferDirection direction) {
  if (direction == tdSetData) {
    SetDlgItemText(HWindow, kCommentPrompt, Prompt.c_str());
    if (Buffer && BufferSize > 0) {
      // strnlen stops at BufferSize, so a buffer without a terminator is not read past its end.
      const std::string text(Buffer, strnlen(Buffer, static_cast<std::size_t>(BufferSize)));
      SetDlgItemText(HWindow, kCommentEdit, text.c_str());
    }
    if (Sticky && *Sticky == 1) {
      All->Check();
      AllFuture->Uncheck();
    } else if (Sticky && *Sticky == 2) {
      AllFuture->Check();
      All->Uncheck();
    }
  } else if (direction == tdGetData) {
    if (Buffer && BufferSize > 0) GetDlgItemText(HWindow, kCommentEdit, Buffer, BufferSize);
    // AllFuture is tested first. The stored -1 matches neither branch of tdSetData, so it ticks no
    // box next time.
    if (Sticky) *Sticky = AllFuture->GetCheck() == BF_CHECKED ? 2 : All->GetCheck() == BF_CHECKED ? 1 : -1;
  }
}

void TFrameComment::EvCheckBox() {
  // The box that has the focus is the one just clicked.
  if (::GetFocus() == AllFuture->GetHandle()) {
    All->Uncheck();
  } else {
    AllFuture->Uncheck();
  }
}
