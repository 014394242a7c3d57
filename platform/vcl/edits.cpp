/*
 * Wraps the system edit control as a single-line edit and a multi-line memo. Read-only state and
 * length limit are kept in fields and also sent to the window if it exists; values set earlier
 * reach it through the creation parameters or just after creation. Selection and clipboard calls
 * go to the window as messages. The memo mirrors its text in a string list, and one flag stops the
 * two from updating each other in a loop.
 */
#include "platform/vcl/edits.h"

#include "platform/ui/edit.h"
#include "platform/ui/controls.h"
#include "platform/win/windows.h"

namespace vcl {

namespace {
// The user-interface layer's edit lays its text out in the client area; it
// lets this pass to the default procedure.
constexpr UINT EM_SETRECT = 0x00B3;
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  TabStop = true;
  Color = clWindow;
  SetBounds(0, 0, 121, 21);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WinClassName = WC_EDIT;
  // multi_line_ must be set before the parameters are built, which the TMemo constructor sees to.
  Params.Style |= (multi_line_ ? ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL : ES_AUTOHSCROLL);
  if (read_only_) Params.Style |= ES_READONLY;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::HandleCreated() {
  // 0 means no limit was set, so the control keeps its default.
  if (max_length_ > 0) SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
}

void TCustomEdit::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  if (HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, read_only ? TRUE : FALSE, 0);
}

void TCustomEdit::SetMaxLength(int length) {
  max_length_ = length;
  if (HandleAllocated()) SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
}

bool TCustomEdit::Modified() const {
  // Without a window the answer is false.
  return HandleAllocated() && SendMessage(const_cast<TCustomEdit*>(this)->Handle(), EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SelectAll() { SendMessage(Handle(), EM_SETSEL, 0, -1); }

int TCustomEdit::SelStart() const {
  DWORD start = 0, end = 0;
  SendMessage(const_cast<TCustomEdit*>(this)->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
              reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int TCustomEdit::SelLength() const {
  DWORD start = 0, end = 0;
  SendMessage(const_cast<TCustomEdit*>(this)->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
              reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

// Equal ends leave an empty selection at start, so set the start before the length.
void TCustomEdit::SetSelStart(int start) { SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(start), start); }

void TCustomEdit::SetSelLength(int length) {
  const int start = SelStart();
  // Start 3 and length 4 select from 3 to 7.
  SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(start), start + length);
}

void TCustomEdit::CopyToClipboard() { SendMessage(Handle(), WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { SendMessage(Handle(), WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { SendMessage(Handle(), WM_PASTE, 0, 0); }

void TCustomEdit::SetFormattingRect(const TRect& r) {
  if (multi_line_) SendMessage(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
}

void TCustomEdit::Dispatch(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // Runs after the base class has handled the focus, so that handling can't replace the selection.
  if (Message.Msg == WM_SETFOCUS && AutoSelect && !multi_line_) SelectAll();
}

void TCustomEdit::Notify(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == EN_CHANGE) Change();
  Message.Result = 0;
}

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  multi_line_ = true;
  AutoSelect = false;
  SetBounds(0, 0, 185, 89);
  lines_.OnChange = [this](TObject*) {
    // Lines() sets the flag while it fills the list from the text; writing the same text back then
    // would be circular.
    if (syncing_) return;
    syncing_ = true;
    std::string text = lines_.Text();
    // The two characters are the line break after the last line: lines a and b give a\r\nb\r\n,
    // cut to a\r\nb.
    if (text.size() >= 2) text.resize(text.size() - 2);  // no line end after the last line
    SetText(text);
    syncing_ = false;
  };
}

TStringList& TMemo::Lines() {
  // Outside an update the list is refilled from the text on every call, so a reference kept from
  // an earlier call doesn't show later typing. During an update it is returned as it stands.
  if (!syncing_) {
    syncing_ = true;
    lines_.SetText(Text());
    syncing_ = false;
  }
  return lines_;
}

void TMemo::Change() { TCustomEdit::Change(); }

}  // namespace vcl
