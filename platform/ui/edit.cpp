// The "Edit" class (single line, or a memo's lines): the messages it takes.
#include "platform/ui/edit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "platform/ui/caret.h"
#include "platform/ui/internal/edit_control.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/paint.h"
#include "platform/win/send.h"
#include "platform/win/window_state.h"

namespace ui::internal {

// Answers the window messages sent to an edit control. Handle sorts them and hands those it
// doesn't know to EditMessage; an empty result leaves the message to the caller. Text, caret and
// selection live in text_, which the handlers change first. After that Repaint scrolls to the
// caret and redraws, or Changed does the same and also marks the text modified and notifies the
// parent. Two flags carry state between messages: focused_ gates the caret, and tracking_ makes
// mouse moves extend the selection while the button is down.
std::optional<LRESULT> Edit::OnGetDlgCode(WPARAM wParam, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  // Only the DLGC_WANTALLKEYS bit is taken from the parent's answer, so a combo box can claim keys
  // such as Enter through its edit without its other flags leaking in.
  if (in_combo_) code |= SendMessage(Parent(), WM_GETDLGCODE, wParam, lParam) & DLGC_WANTALLKEYS;
  // A memo that wants Enter keeps it from the dialog's default button.
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && MultiLine() && (Style() & ES_WANTRETURN) && msg->wParam == VK_RETURN &&
      (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
    code |= DLGC_WANTALLKEYS;
  }
  return code;
}

// The order matters: UpdateCaret does nothing until focused_ is set, and a caret must exist before
// it can be placed or shown. The redraw is needed because Paint hides the selection of an
// unfocused control unless it has ES_NOHIDESEL.
std::optional<LRESULT> Edit::OnSetFocus() {
  focused_ = true;
  CreateCaret(hwnd(), nullptr, 1, cell_height_);
  UpdateCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  ShowCaret(hwnd());
  Notify(EN_SETFOCUS);
  return 0;
}

std::optional<LRESULT> Edit::OnKillFocus() {
  focused_ = false;
  tracking_ = false;
  // The system has one caret per message queue, so it is given up here for the next window that
  // takes the focus.
  DestroyCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  Notify(EN_KILLFOCUS);
  return 0;
}

std::optional<LRESULT> Edit::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd()) SetFocus(hwnd());
  const std::size_t at = IndexAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (message == WM_LBUTTONDBLCLK) {
    // WordLeft and WordRight are asked from the caret, so it goes to the clicked spot first. Both
    // ends are read before Select replaces the selection.
    text_.MoveCaret(at, false);
    const std::size_t start = text_.WordLeft(), end = text_.WordRight();
    text_.Select(start, end);
  } else {
    text_.MoveCaret(at, (wParam & MK_SHIFT) != 0);
    tracking_ = true;
    // With the capture, moves and the button's release still arrive when the pointer leaves the
    // control, so a drag can go on outside it.
    SetCapture(hwnd());
  }
  Repaint();
  return 0;
}

std::optional<LRESULT> Edit::OnMouseMove(LPARAM lParam) {
  if (tracking_) {
    text_.MoveCaret(IndexAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
    Repaint();
  }
  return 0;
}

std::optional<LRESULT> Edit::OnLButtonUp() {
  if (tracking_) {
    // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED to this window.
    tracking_ = false;
    ReleaseCapture();
  }
  return 0;
}

std::optional<LRESULT> Edit::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  // Inside a combo box these keys work the list, so the parent gets them and the caret stays put.
  // Others, such as Left or Delete, still edit the text.
  if (in_combo_ && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                    wParam == VK_F4 || wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    SendMessage(Parent(), message, wParam, lParam);
    return 0;
  }
  KeyDown(wParam);
  return 0;
}

std::optional<LRESULT> Edit::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  // Alt+Up and Alt+Down arrive as system keys; the rest are left unanswered so that menus and
  // other Alt combinations keep working.
  if (in_combo_ && (wParam == VK_UP || wParam == VK_DOWN)) {
    SendMessage(Parent(), message, wParam, lParam);
    return 0;
  }
  return std::nullopt;
}

// Replaces the whole text; a null pointer counts as empty. limit_ plays no part here, and the new
// text starts out unmodified and scrolled to the left.
std::optional<LRESULT> Edit::OnSetText(LPARAM lParam) {
  text_.Set(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
  modified_ = false;
  scroll_ = 0;
  // Copied because the parent may destroy the control while handling EN_UPDATE; the check below
  // then needs no access to the object.
  const HWND self = hwnd();
  DefWindowProc(self, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.text().c_str()));
  Notify(EN_UPDATE);
  if (!IsWindow(self)) return TRUE;
  Repaint();
  Notify(EN_CHANGE);
  return TRUE;
}

std::optional<LRESULT> Edit::OnGetText(WPARAM wParam, LPARAM lParam) {
  // wParam is the buffer's size including the NUL. Zero must be turned away here, or wParam - 1
  // would wrap to a huge count. With "hello" and a size of 4, "hel" and a NUL are written and 3 is
  // returned.
  if (wParam == 0 || !lParam) return 0;
  const std::size_t count = std::min<std::size_t>(text_.text().size(), wParam - 1);
  std::memcpy(reinterpret_cast<char*>(lParam), text_.text().data(), count);
  reinterpret_cast<char*>(lParam)[count] = '\0';
  return static_cast<LRESULT>(count);
}

std::optional<LRESULT> Edit::OnGetSel(WPARAM wParam, LPARAM lParam) {
  const auto start = static_cast<DWORD>(text_.SelectionStart());
  const auto end = static_cast<DWORD>(text_.SelectionEnd());
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
  // The packed result has 16 bits for each end, so a larger offset gives -1, while the DWORDs
  // written above hold the full values. A selection from 3 to 8 returns 0x00080003.
  return (start > 0xFFFF || end > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
}

std::optional<LRESULT> Edit::OnSetSel(WPARAM wParam, LPARAM lParam) {
  // Going through int makes a 32-bit -1 negative even where WPARAM is 64 bits wide and the value
  // arrived as 0xFFFFFFFF. A start of 0 with an end of -1 selects everything.
  const auto start = static_cast<std::ptrdiff_t>(static_cast<int>(wParam));
  const auto end = static_cast<std::ptrdiff_t>(static_cast<int>(lParam));
  const std::size_t size = text_.text().size();
  if (start < 0) {
    text_.MoveCaret(text_.caret(), false);  // no selection
  } else {
    text_.Select(static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
  }
  Repaint();
  return 0;
}

std::optional<LRESULT> Edit::OnReplaceSel(WPARAM wParam, LPARAM lParam) {
  const std::string insert = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  const EditText::Change change = text_.ReplaceSelection(insert, limit_);
  // wParam says whether the replacement may be undone; if not, the undo step is dropped before the
  // parent hears of the change.
  if (!wParam) text_.ClearUndo();
  if (change.cut_short) Notify(EN_MAXTEXT);
  if (change.changed) Changed();
  return 0;
}

std::optional<LRESULT> Edit::OnSetReadOnly(WPARAM wParam) {
  const DWORD style = wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY);
  SetWindowLong(hwnd(), GWL_STYLE, static_cast<LONG>(style));
  // Paint asks the parent for different colours when the control is read-only, so the whole area
  // is redrawn.
  InvalidateRect(hwnd(), nullptr, FALSE);
  return TRUE;
}

std::optional<LRESULT> Edit::OnSetPasswordChar(WPARAM wParam) {
  password_ = static_cast<char>(wParam);
  Repaint();
  return 0;
}

std::optional<LRESULT> Edit::OnUndo() {
  if (ReadOnly() || !text_.Undo()) return FALSE;
  Changed();
  return TRUE;
}

std::optional<LRESULT> Edit::OnGetLine(WPARAM wParam, LPARAM lParam) {
  auto* buffer = reinterpret_cast<char*>(lParam);
  if (!buffer || wParam != 0) return 0;
  // The buffer's first two bytes hold its size and are overwritten by the text, so they are read
  // first. memcpy avoids assuming that the buffer is aligned for a WORD.
  WORD size;
  std::memcpy(&size, buffer, sizeof size);
  const std::size_t count = std::min<std::size_t>(size, text_.text().size());
  std::memcpy(buffer, text_.text().data(), count);  // not terminated, as on Windows
  return static_cast<LRESULT>(count);
}

std::optional<LRESULT> Edit::OnClear() {
  // Without a selection DeleteForward would remove the character after the caret, as the Delete
  // key does, so the selection is tested first.
  if (!ReadOnly() && text_.HasSelection() && text_.DeleteForward()) Changed();
  return 0;
}

std::optional<LRESULT> Edit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      UpdateScrollBar();
      return 0;
    case WM_SETFONT:
      MeasureFont();
      return std::nullopt;
    case WM_GETDLGCODE:
      return OnGetDlgCode(wParam, lParam);
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_KILLFOCUS:
      return OnKillFocus();
    case WM_ENABLE:
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_SIZE:
      Repaint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return OnLButtonDown(message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp();
    case WM_CAPTURECHANGED:
      // Another window took the capture, so the drag ends without a button release.
      tracking_ = false;
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(message, wParam, lParam);
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(message, wParam, lParam);
    case WM_CHAR:
      Character(wParam);
      return 0;
    case WM_VSCROLL:
      return OnVScroll(wParam);
    case WM_MOUSEWHEEL:
      if (!MultiLine()) return std::nullopt;
      // The wheel's delta is the signed high word, positive when turned away from the user. One
      // notch of 120 gives top_line_ - 3 and -120 gives top_line_ + 3; signed arithmetic lets the
      // result fall below zero, and ScrollRows clamps it.
      ScrollRows(static_cast<std::ptrdiff_t>(top_line_) - static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * 3);
      return 0;
    case WM_SETTEXT:
      return OnSetText(lParam);
    case WM_GETTEXT:
      return OnGetText(wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.text().size());
    case WM_UNDO:
      return OnUndo();
    case WM_COPY:
      Copy();
      return 0;
    case WM_CUT:
      Cut();
      return 0;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_CLEAR:
      return OnClear();
    default:
      return EditMessage(message, wParam, lParam);
  }
}

std::optional<LRESULT> Edit::EditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_LINELENGTH:
      return static_cast<LRESULT>(text_.text().size());
    case EM_GETSEL:
      return OnGetSel(wParam, lParam);
    case EM_SETSEL:
      return OnSetSel(wParam, lParam);
    case EM_REPLACESEL:
      return OnReplaceSel(wParam, lParam);
    case EM_LIMITTEXT:
      limit_ = wParam ? static_cast<std::size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(limit_);
    case EM_GETMODIFY:
      return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
      modified_ = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      return OnSetReadOnly(wParam);
    case EM_SETPASSWORDCHAR:
      return OnSetPasswordChar(wParam);
    case EM_CANUNDO:
      return text_.CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
      return OnUndo();
    case EM_EMPTYUNDOBUFFER:
      text_.ClearUndo();
      return 0;
    case EM_GETLINECOUNT:
      // Line numbers start at 0, so the number at the text's end plus one is the count: "a\r\nb"
      // gives 2, and an empty text gives 1.
      return MultiLine() ? static_cast<LRESULT>(LineNumber(text_.text(), text_.text().size()) + 1) : 1;
    case EM_GETFIRSTVISIBLELINE:
      // A single line has no rows to count, so the answer is the index of the first character at
      // the left edge.
      return static_cast<LRESULT>(MultiLine() ? top_line_ : IndexOnLine(0, TextRect().left));
    case EM_GETLINE:
      return OnGetLine(wParam, lParam);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = TextRect();
      return 0;
    case EM_SCROLLCARET:
      Repaint();
      return TRUE;
    default:
      return std::nullopt;
  }
}

// Must run before a window of class WC_EDIT is created.
void RegisterEditClass() { RegisterControlClass(WC_EDIT, &ControlProc<Edit>, 0, IDC_IBEAM); }

}  // namespace ui::internal
