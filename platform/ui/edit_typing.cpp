// The changes a user makes in an edit control: keys, typed characters, and
// cut, copy and paste through the clipboard.
#include "platform/ui/internal/edit_control.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ui/message_box.h"
#include "platform/win/clipboard.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/send.h"

namespace ui::internal {

// Carries out what the user types, cuts and pastes. KeyDown moves the caret and handles the
// editing keys, while Character acts on control codes and inserts printable characters. New text
// goes through Insert, which refuses it when the control is read-only or a line would grow too
// wide; deletions act on text_ directly. Both finish in Changed, which marks the text modified,
// sends EN_UPDATE, stores the text with the window, repaints and sends EN_CHANGE. text_ already
// holds the new text at both notices.
void Edit::Changed() {
  modified_ = true;
  const HWND self = hwnd();
  Notify(EN_UPDATE);
  // The parent may have destroyed the window while handling EN_UPDATE, and then no member may be
  // used any more.
  if (!IsWindow(self)) return;
  DefWindowProc(self, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.text().c_str()));
  Repaint();
  Notify(EN_CHANGE);
}

bool Edit::Insert(std::string_view insert) {
  if (ReadOnly()) {
    MessageBeep(MB_OK);
    return false;
  }
  // Without sideways scrolling, text that would not fit is refused whole:
  // on a multi-line control, the lines it lands on.
  if (!(Style() & ES_AUTOHSCROLL)) {
    const RECT rect = TextRect();
    std::string after = Shown();
    // The trial string is built as it would be displayed, so a password is measured by its mask
    // character and not by what was typed.
    after.replace(text_.SelectionStart(), text_.SelectionEnd() - text_.SelectionStart(),
                  password_ ? std::string(insert.size(), password_) : std::string(insert));
    const std::size_t end = text_.SelectionStart() + insert.size();
    // Checks from the line where the insertion starts to the one where it ends, including the tail
    // pushed down. A break typed into "abcd" after "ab" gives "ab\r\ncd" with end at 4, so "ab"
    // and "cd" are both measured.
    for (std::size_t at = LineAround(after, text_.SelectionStart()).first; at <= end;) {
      const auto [start, stop] = LineAround(after, at);
      if (Width(std::string_view(after).substr(start, stop - start)) > rect.right - rect.left) {
        Notify(EN_MAXTEXT);
        return false;
      }
      if (stop >= after.size()) break;
      at = after.find('\n', stop) + 1;
    }
  }
  const EditText::Change change = text_.ReplaceSelection(insert, limit_);
  if (change.cut_short) Notify(EN_MAXTEXT);
  if (!change.changed) return false;
  Changed();
  return true;
}

void Edit::KeyDown(WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const std::string& text = text_.text();
  std::size_t to = text_.caret();
  switch (key) {
    case VK_LEFT:
      if (control) {
        to = text_.WordLeft();
      } else if (!shift && text_.HasSelection()) {
        // With a selection, a plain arrow only drops it and lands on the matching end, without a
        // further step.
        to = text_.SelectionStart();
      } else if (to > 0) {
        // A line break is two characters but one step: in "ab\r\ncd" Left goes from 4 to 2, never
        // between '\r' and '\n'.
        to -= BreakBefore(to) ? 2 : 1;
      }
      break;
    case VK_RIGHT:
      if (control) {
        to = text_.WordRight();
      } else if (!shift && text_.HasSelection()) {
        to = text_.SelectionEnd();
      } else {
        to += BreakAt(to) ? 2 : 1;
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!MultiLine()) return;
      const std::size_t line = LineNumber(text, to);
      // On the first or last line the caret keeps its place, but still passes through MoveCaret
      // below, so a plain arrow drops the selection.
      if (key == VK_UP ? line == 0 : LineEnd(text, to) == text.size()) break;
      // The caret keeps its x in pixels and not its character count, since widths differ from
      // letter to letter.
      to = IndexOnLine(key == VK_UP ? line - 1 : line + 1, XOf(to));
      break;
    }
    case VK_HOME:
      to = MultiLine() && !control ? LineStart(text, to) : 0;
      break;
    case VK_END:
      to = MultiLine() && !control ? LineEnd(text, to) : text.size();
      break;
    case VK_DELETE:
      if (shift) {
        Cut();
      } else if (ReadOnly()) {
        MessageBeep(MB_OK);
      } else {
        if (!text_.HasSelection() && BreakAt(to)) text_.Select(to, to + 2);  // a line break goes whole
        if (text_.DeleteForward()) Changed();
      }
      return;
    case VK_INSERT:
      if (control) Copy();
      if (shift) Paste();
      return;
    default:
      return;
  }
  // Only the keys that move the caret get here; editing keys have returned by now. Shift keeps the
  // selection's other end in place.
  text_.MoveCaret(to, shift);
  Repaint();
}

void Edit::Character(WPARAM character) {
  switch (character) {
    case 0x01:  // Ctrl+A
      text_.Select(0, text_.text().size());
      Repaint();
      return;
    case 0x03:  // Ctrl+C
      Copy();
      return;
    case 0x16:  // Ctrl+V
      Paste();
      return;
    case 0x18:  // Ctrl+X
      Cut();
      return;
    case 0x1A:  // Ctrl+Z
      SendMessage(hwnd(), WM_UNDO, 0, 0);
      return;
    case VK_BACK:
      if (ReadOnly()) {
        MessageBeep(MB_OK);
      } else {
        const std::size_t at = text_.caret();
        if (!text_.HasSelection() && BreakBefore(at)) text_.Select(at - 2, at);  // a line break goes whole
        if (text_.DeleteBackward()) Changed();
      }
      return;
    case VK_RETURN:
      // A memo takes Enter as a new line (a dialog keeps it for its default
      // button unless the control wants it: ES_WANTRETURN).
      if (MultiLine()) Insert("\r\n");
      return;
    default:
      break;
  }
  // Also drops codes that don't fit into the single byte stored below.
  if (character < 0x20 || character > 0xFF) return;  // Tab, Esc and other controls
  char c = static_cast<char>(character);
  if ((Style() & ES_NUMBER) && !(c >= '0' && c <= '9')) {
    MessageBeep(MB_OK);
    return;
  }
  // toupper and tolower are undefined for negative values, hence the unsigned cast for bytes from
  // 0x80 up.
  if (Style() & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (Style() & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Insert(std::string_view(&c, 1));
}

void Edit::Copy() {
  // A password is never copied out.
  if (!text_.HasSelection() || password_) return;
  const std::string selected = text_.Selected();
  if (!OpenClipboard(hwnd())) return;
  EmptyClipboard();
  // GHND fills the block with zeros, so the extra byte already is the NUL that CF_TEXT needs.
  if (HGLOBAL block = GlobalAlloc(GHND, selected.size() + 1)) {
    std::memcpy(GlobalLock(block), selected.data(), selected.size());
    GlobalUnlock(block);
    // On success the system owns the block, so it must not be freed here.
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

void Edit::Cut() {
  // Copy does nothing for a password, so cutting one would lose the text without putting it on the
  // clipboard.
  if (ReadOnly() || password_ || !text_.HasSelection()) return;
  Copy();
  if (text_.DeleteForward()) Changed();
}

void Edit::Paste() {
  if (!OpenClipboard(hwnd())) return;
  std::string pasted;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    // The block belongs to the clipboard, so its bytes are copied before it is closed. strnlen
    // stops at the block's end if there is no NUL.
    if (bytes) pasted.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  // One line: the text stops at its first line break.
  pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  // Inserting an empty string would still delete the selection, for instance when the clipboard's
  // text starts with a line break.
  if (!pasted.empty()) Insert(pasted);
}

}  // namespace ui::internal
