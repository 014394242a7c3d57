/*
 * Runs an edit control whose text a validator may judge at three moments: EvChar tests what a
 * keystroke would produce, EvKillFocus tests the whole text when the focus moves to a sibling, and
 * CanClose tests it before the parent closes. IsValid serves the last two, with reporting on.
 * Transfer lets the validator convert the value first and otherwise moves plain text. Without a
 * validator these paths fall back on TStatic.
 */
#include "platform/owl/edit.h"

#include <cstring>
#include <vector>

#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"
#include "platform/win/window_state.h"

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit, bool multiline,
             TModule* module)
    : TStatic(parent, id, text, x, y, w, h, textLimit, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (multiline ? ES_MULTILINE : 0);
  EnableTransfer();
}

// Stands for a control that a dialog template describes, so the style is the template's and
// Attr.Style is not set here.
TEdit::TEdit(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TStatic(parent, resourceId, textLimit, module) {
  EnableTransfer();
}

TEdit::~TEdit() = default;

// clang-format off
DEFINE_RESPONSE_TABLE1(TEdit, TStatic)
  EV_WM_CHAR,
  EV_WM_KILLFOCUS,
END_RESPONSE_TABLE;
// clang-format on

LPCSTR TEdit::GetClassName() { return WC_EDIT; }

void TEdit::SetupWindow() {
  TStatic::SetupWindow();
  // TextLimit counts the terminating null, the control's limit does not: a char[32] field gives 32
  // here and lets the user type 31 characters. Zero leaves the control's default limit.
  if (TextLimit > 0) LimitText(TextLimit - 1);
}

// Takes ownership and deletes the validator held before; null removes checking.
void TEdit::SetValidator(TValidator* validator) { Validator.reset(validator); }

bool TEdit::IsValid(bool reportErr) {
  if (!Validator) return true;
  const std::string text = GetWindowText();
  if (reportErr) return Validator->Valid(text.c_str(), this);
  return Validator->IsValid(text.c_str());
}

// The user cannot correct a disabled edit, so its text does not block closing. The validator
// reports only if the base class has already agreed.
bool TEdit::CanClose() { return TStatic::CanClose() && (!IsWindowEnabled() || IsValid(true)); }

// Replaces the selection, or inserts at the caret when there is none; TRUE lets the user undo it.
void TEdit::Insert(const char* text) { SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text)); }

void TEdit::SetSelection(int start, int end) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void TEdit::GetSelection(int& start, int& end) const {
  // The positions come back through pointers because the message's return value packs them into 16
  // bits each, too few for long texts.
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

bool TEdit::IsModified() const { return SendMessage(EM_GETMODIFY) != 0; }
void TEdit::ClearModify() { SendMessage(EM_SETMODIFY, FALSE); }
void TEdit::SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly); }

void TEdit::LimitText(UINT limit) {
  if (HWindow) SendMessage(EM_LIMITTEXT, limit);
}

void TEdit::EvChar(UINT key, UINT repeatCount, UINT flags) {
  // A printable character is offered to the validator with the text it would make.
  if (Validator && key >= 0x20 && key != 0x7F) {
    std::string text = GetWindowText();
    int start = 0, end = 0;
    GetSelection(start, end);
    // Both ends are clamped to the text with start <= end, since std::string::replace throws when
    // its start lies past the end.
    start = std::min<int>(start, static_cast<int>(text.size()));
    end = std::min<int>(std::max(end, start), static_cast<int>(text.size()));
    // The key replaces the selection, as the control would do it: with "1250", selection 1 to 3
    // and key '9', the validator is offered "190".
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1, static_cast<char>(key));
    // The validator gets a terminated copy of its own; whatever it does to that copy never reaches
    // the control.
    std::vector<char> proposed(text.begin(), text.end());
    proposed.push_back('\0');
    if (!Validator->IsValidInput(proposed.data(), false)) {
      MessageBeep(0);
      return;
    }
  }
  // Accepted characters arrive here, and so do keys that skip the check, such as Backspace (0x08).
  TStatic::EvChar(key, repeatCount, flags);
}

void TEdit::EvKillFocus(HWND hWndGetFocus) {
  TStatic::EvKillFocus(hWndGetFocus);
  // Leaving for the dialog's Cancel button, or out of the window, needs no check.
  if (!Validator || validating_ || !HWindow || !IsWindowEnabled()) return;
  if (hWndGetFocus && ::GetWindowLongPtr(hWndGetFocus, GWLP_ID) == IDCANCEL) return;
  if (!hWndGetFocus || ::GetParent(hWndGetFocus) != ::GetParent(HWindow)) return;
  // If the report takes the focus, as a message box does, this handler can run again before
  // IsValid returns; the flag makes that inner call leave at once.
  validating_ = true;
  IsValid(true);
  validating_ = false;
}

UINT TEdit::Transfer(void* buffer, TTransferDirection direction) {
  if (Validator && Validator->HasOption(TValidator::voTransfer) && buffer) {
    // Room for at least 64 characters and the null: a TextLimit of 32 gives 65 bytes, one of 200
    // gives 201.
    std::vector<char> text(std::max<UINT>(TextLimit, 64) + 1, '\0');
    if (direction == tdGetData) GetWindowText(text.data(), static_cast<int>(text.size()));
    const UINT size = Validator->Transfer(text.data(), buffer, direction);
    if (direction == tdSetData) SetText(text.data());
    // Zero means the validator moved nothing, and the plain text transfer takes over.
    if (size) return size;
  }
  return TStatic::Transfer(buffer, direction);
}
