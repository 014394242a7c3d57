// The "Edit" class (single line, or a memo's lines).
#include "platform/ui/edit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/caret.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/edit_text.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/message_box.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/clipboard.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/string_compare.h"
#include "platform/win/window_class.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

constexpr int kMargin = 2;  // between the client edge and the text, each side

class Edit final : public ControlBase {
 public:
  Edit(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create) {
    text_.Set(create.lpszName ? create.lpszName : "");
    if (create.style & ES_PASSWORD) password_ = '*';
    char parent_class[32] = "";
    if (create.hwndParent) GetClassName(create.hwndParent, parent_class, sizeof parent_class);
    in_combo_ = lstrcmpi(parent_class, WC_COMBOBOX) == 0;
    MeasureFont();
  }

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The EM_ messages; Handle takes the window messages.
  std::optional<LRESULT> EditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One member per message that Handle does more for than a line or two.
  std::optional<LRESULT> OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnKillFocus();
  std::optional<LRESULT> OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnMouseMove(LPARAM lParam);
  std::optional<LRESULT> OnLButtonUp();
  std::optional<LRESULT> OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetText(LPARAM lParam);
  std::optional<LRESULT> OnGetText(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnReplaceSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetReadOnly(WPARAM wParam);
  std::optional<LRESULT> OnSetPasswordChar(WPARAM wParam);
  std::optional<LRESULT> OnUndo();
  std::optional<LRESULT> OnGetLine(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnClear();

  bool ReadOnly() const { return Style() & ES_READONLY; }
  bool MultiLine() const { return Style() & ES_MULTILINE; }
  std::string Shown() const { return password_ ? std::string(text_.text().size(), password_) : text_.text(); }
  void MeasureFont();
  int Width(std::string_view text) const;
  RECT TextRect() const;
  // The shown line holding a character boundary, [start, end): the whole text
  // unless the control is multi-line.
  std::pair<std::size_t, std::size_t> LineAround(std::string_view shown, std::size_t index) const;
  // The x of a character boundary in client coordinates, the top of its row,
  // and the nearest boundary to a point (to an x on a line).
  int XOf(std::size_t index) const;
  int YOf(std::size_t index) const;
  std::size_t IndexAt(int x, int y) const;
  std::size_t IndexOnLine(std::size_t line, int x) const;
  // Where a line of this width starts.
  int Origin(int width) const;
  void ScrollToCaret();
  void UpdateCaret();
  void Repaint();
  // A memo's rows: how many fit, its bar (WS_VSCROLL) brought in step, and
  // the rows scrolled to a first line without moving the caret.
  std::size_t Rows() const;
  void UpdateScrollBar();
  void ScrollRows(std::ptrdiff_t top);
  std::optional<LRESULT> OnVScroll(WPARAM wParam);

  // A change the user made (or a message that acts like one).
  void Changed();
  bool Insert(std::string_view insert);
  void KeyDown(WPARAM key);
  // Whether a multi-line control's "\r\n" starts at, or ends at, a boundary.
  bool BreakAt(std::size_t index) const {
    return MultiLine() && index + 2 <= text_.text().size() && text_.text().compare(index, 2, "\r\n") == 0;
  }
  bool BreakBefore(std::size_t index) const { return index >= 2 && BreakAt(index - 2); }
  void Character(WPARAM character);
  void Copy();
  void Cut();
  void Paste();
  void Paint(HDC dc) override;

  EditText text_;
  std::array<int, 256> widths_{};
  int cell_height_ = 13;
  int scroll_ = 0;            // pixels of text scrolled out to the left
  std::size_t top_line_ = 0;  // multi-line: the first line shown
  std::size_t limit_ = kDefaultEditLimit;
  bool modified_ = false;
  bool focused_ = false;
  bool tracking_ = false;
  char password_ = 0;
  bool in_combo_ = false;  // the edit field of a combo box, which takes the list's keys
};

void Edit::MeasureFont() {
  const HDC dc = CreateCompatibleDC(nullptr);
  {
    Selected font(dc, Font());
    for (int c = 0; c < 256; ++c) {
      const char ch = static_cast<char>(c);
      SIZE size{};
      GetTextExtentPoint32A(dc, &ch, 1, &size);
      widths_[static_cast<std::size_t>(c)] = size.cx;
    }
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    cell_height_ = metrics.tmHeight;
  }
  DeleteDC(dc);
}

int Edit::Width(std::string_view text) const {
  int width = 0;
  for (char c : text) width += widths_[static_cast<unsigned char>(c)];
  return width;
}

RECT Edit::TextRect() const {
  RECT client;
  GetClientRect(hwnd(), &client);
  InflateRect(&client, -kMargin, 0);
  return client;
}

int Edit::Origin(int width) const {
  const RECT rect = TextRect();
  const int room = rect.right - rect.left;
  // Centred and right-aligned text only move while the text fits.
  if (width < room) {
    if ((Style() & ES_RIGHT) == ES_RIGHT) return rect.right - width;
    if (Style() & ES_CENTER) return rect.left + (room - width) / 2;
  }
  return rect.left - scroll_;
}

std::pair<std::size_t, std::size_t> Edit::LineAround(std::string_view shown, std::size_t index) const {
  if (!MultiLine()) return {0, shown.size()};
  return {LineStart(shown, index), LineEnd(shown, index)};
}

int Edit::XOf(std::size_t index) const {
  const std::string shown = Shown();
  const auto [start, end] = LineAround(shown, index);
  const std::string_view line = std::string_view(shown).substr(start, end - start);
  return Origin(Width(line)) + Width(line.substr(0, std::min(index, end) - start));
}

int Edit::YOf(std::size_t index) const {
  if (MultiLine()) {
    const auto line = static_cast<int>(LineNumber(text_.text(), index)) - static_cast<int>(top_line_);
    return TextRect().top + line * cell_height_;
  }
  RECT client;
  GetClientRect(hwnd(), &client);
  return (client.bottom - cell_height_) / 2;
}

std::size_t Edit::IndexOnLine(std::size_t line, int x) const {
  const std::string shown = Shown();
  const auto [start, end] = LineAround(shown, MultiLine() ? StartOfLine(shown, line) : 0);
  int left = Origin(Width(std::string_view(shown).substr(start, end - start)));
  for (std::size_t i = start; i < end; ++i) {
    const int w = widths_[static_cast<unsigned char>(shown[i])];
    if (x < left + w / 2) return i;
    left += w;
  }
  return end;
}

std::size_t Edit::IndexAt(int x, int y) const {
  if (!MultiLine()) return IndexOnLine(0, x);
  const int row = std::max(y - TextRect().top, 0) / std::max(cell_height_, 1);
  return IndexOnLine(top_line_ + static_cast<std::size_t>(row), x);
}

void Edit::ScrollToCaret() {
  const RECT rect = TextRect();
  if (MultiLine()) {
    // The caret's line in view: rows start at the top.
    const std::size_t rows = Rows();
    const std::size_t line = LineNumber(text_.text(), text_.caret());
    if (line < top_line_) top_line_ = line;
    if (line >= top_line_ + rows) top_line_ = line - rows + 1;
  }
  const std::string shown = Shown();
  const auto [start, end] = LineAround(shown, text_.caret());
  const int room = rect.right - rect.left;
  const int width = Width(std::string_view(shown).substr(start, end - start));
  if (width < room) {
    scroll_ = 0;
    return;
  }
  const int caret = Width(std::string_view(shown).substr(start, text_.caret() - start));
  if (caret - scroll_ < 0) scroll_ = std::max(caret - room / 3, 0);
  if (caret - scroll_ > room - 1) scroll_ = caret - room + 1 + room / 3;
  scroll_ = std::clamp(scroll_, 0, std::max(width - room + 1, 0));
}

void Edit::UpdateCaret() {
  if (!focused_) return;
  SetCaretPos(XOf(text_.caret()), YOf(text_.caret()));
}

void Edit::Repaint() {
  ScrollToCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
  UpdateCaret();
  UpdateScrollBar();
}

std::size_t Edit::Rows() const {
  const RECT rect = TextRect();
  return static_cast<std::size_t>(std::max((rect.bottom - rect.top) / std::max(cell_height_, 1), 1));
}

void Edit::UpdateScrollBar() {
  if (!MultiLine() || !(Style() & WS_VSCROLL)) return;
  // The bar stays, disabled while every line is in view.
  const std::size_t lines = LineNumber(text_.text(), text_.text().size()) + 1;
  const SCROLLINFO info{sizeof info,
                        SIF_ALL | SIF_DISABLENOSCROLL,
                        0,
                        static_cast<int>(lines - 1),
                        static_cast<UINT>(Rows()),
                        static_cast<int>(top_line_),
                        0};
  SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
}

void Edit::ScrollRows(std::ptrdiff_t top) {
  const auto lines = static_cast<std::ptrdiff_t>(LineNumber(text_.text(), text_.text().size()) + 1);
  const std::ptrdiff_t last = std::max<std::ptrdiff_t>(lines - static_cast<std::ptrdiff_t>(Rows()), 0);
  top_line_ = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(top, 0, last));
  // The caret stays where it is in the text, in view or not.
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
  UpdateCaret();
  UpdateScrollBar();
}

std::optional<LRESULT> Edit::OnVScroll(WPARAM wParam) {
  if (!MultiLine()) return 0;
  const auto top = static_cast<std::ptrdiff_t>(top_line_);
  const auto page = static_cast<std::ptrdiff_t>(std::max<std::size_t>(Rows() - 1, 1));
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      ScrollRows(top - 1);
      break;
    case SB_LINEDOWN:
      ScrollRows(top + 1);
      break;
    case SB_PAGEUP:
      ScrollRows(top - page);
      break;
    case SB_PAGEDOWN:
      ScrollRows(top + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollRows(static_cast<SHORT>(HIWORD(wParam)));
      break;
    case SB_TOP:
      ScrollRows(0);
      break;
    case SB_BOTTOM:
      ScrollRows(static_cast<std::ptrdiff_t>(text_.text().size()));
      break;
    default:
      break;
  }
  return 0;
}

void Edit::Changed() {
  modified_ = true;
  const HWND self = hwnd();
  Notify(EN_UPDATE);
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
    after.replace(text_.SelectionStart(), text_.SelectionEnd() - text_.SelectionStart(),
                  password_ ? std::string(insert.size(), password_) : std::string(insert));
    const std::size_t end = text_.SelectionStart() + insert.size();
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
        to = text_.SelectionStart();
      } else if (to > 0) {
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
      if (key == VK_UP ? line == 0 : LineEnd(text, to) == text.size()) break;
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
  if (character < 0x20 || character > 0xFF) return;  // Tab, Esc and other controls
  char c = static_cast<char>(character);
  if ((Style() & ES_NUMBER) && !(c >= '0' && c <= '9')) {
    MessageBeep(MB_OK);
    return;
  }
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
  if (HGLOBAL block = GlobalAlloc(GHND, selected.size() + 1)) {
    std::memcpy(GlobalLock(block), selected.data(), selected.size());
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
  }
  CloseClipboard();
}

void Edit::Cut() {
  if (ReadOnly() || password_ || !text_.HasSelection()) return;
  Copy();
  if (text_.DeleteForward()) Changed();
}

void Edit::Paste() {
  if (!OpenClipboard(hwnd())) return;
  std::string pasted;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes) pasted.assign(bytes, strnlen(bytes, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  // One line: the text stops at its first line break.
  pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  if (!pasted.empty()) Insert(pasted);
}

void Edit::Paint(HDC dc) {
  HideCaret(hwnd());
  RECT client;
  GetClientRect(hwnd(), &client);
  const bool enabled = IsWindowEnabled(hwnd());
  Selected font(dc, Font());
  const HBRUSH background = ColoursFor(dc, ReadOnly() || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &client, background);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const RECT rect = TextRect();
  const std::string shown = Shown();
  IntersectClipRect(dc, rect.left, client.top, rect.right, client.bottom);
  SetBkMode(dc, TRANSPARENT);
  const COLORREF ink = GetTextColor(dc);
  const bool selection = text_.HasSelection() && (focused_ || (Style() & ES_NOHIDESEL));
  // One row (a multi-line control's rows from its first line shown down).
  for (std::size_t at = MultiLine() ? StartOfLine(shown, top_line_) : 0;;) {
    const auto [start, end] = LineAround(shown, at);
    const int top = YOf(start);
    if (top >= client.bottom) break;
    const std::string_view line = std::string_view(shown).substr(start, end - start);
    const int origin = Origin(Width(line));
    SetTextColor(dc, ink);
    TextOutA(dc, origin, top, line.data(), static_cast<int>(line.size()));
    const std::size_t from = std::max(text_.SelectionStart(), start), to = std::min(text_.SelectionEnd(), end);
    if (selection && from < to) {
      const int left = origin + Width(line.substr(0, from - start));
      const std::string_view part = line.substr(from - start, to - from);
      const RECT band{left, top, left + Width(part), top + cell_height_};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(dc, left, top, part.data(), static_cast<int>(part.size()));
    }
    if (end >= shown.size()) break;
    at = shown.find('\n', end) + 1;
  }
  SelectClipRgn(dc, nullptr);
  ShowCaret(hwnd());
}

std::optional<LRESULT> Edit::OnGetDlgCode(WPARAM wParam, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (in_combo_) code |= SendMessage(Parent(), WM_GETDLGCODE, wParam, lParam) & DLGC_WANTALLKEYS;
  // A memo that wants Enter keeps it from the dialog's default button.
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && MultiLine() && (Style() & ES_WANTRETURN) && msg->wParam == VK_RETURN &&
      (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
    code |= DLGC_WANTALLKEYS;
  }
  return code;
}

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
  DestroyCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  Notify(EN_KILLFOCUS);
  return 0;
}

std::optional<LRESULT> Edit::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd()) SetFocus(hwnd());
  const std::size_t at = IndexAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (message == WM_LBUTTONDBLCLK) {
    text_.MoveCaret(at, false);
    const std::size_t start = text_.WordLeft(), end = text_.WordRight();
    text_.Select(start, end);
  } else {
    text_.MoveCaret(at, (wParam & MK_SHIFT) != 0);
    tracking_ = true;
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
    tracking_ = false;
    ReleaseCapture();
  }
  return 0;
}

std::optional<LRESULT> Edit::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  if (in_combo_ && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                    wParam == VK_F4 || wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    SendMessage(Parent(), message, wParam, lParam);
    return 0;
  }
  KeyDown(wParam);
  return 0;
}

std::optional<LRESULT> Edit::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  if (in_combo_ && (wParam == VK_UP || wParam == VK_DOWN)) {
    SendMessage(Parent(), message, wParam, lParam);
    return 0;
  }
  return std::nullopt;
}

std::optional<LRESULT> Edit::OnSetText(LPARAM lParam) {
  text_.Set(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
  modified_ = false;
  scroll_ = 0;
  const HWND self = hwnd();
  DefWindowProc(self, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.text().c_str()));
  Notify(EN_UPDATE);
  if (!IsWindow(self)) return TRUE;
  Repaint();
  Notify(EN_CHANGE);
  return TRUE;
}

std::optional<LRESULT> Edit::OnGetText(WPARAM wParam, LPARAM lParam) {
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
  return (start > 0xFFFF || end > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
}

std::optional<LRESULT> Edit::OnSetSel(WPARAM wParam, LPARAM lParam) {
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
  if (!wParam) text_.ClearUndo();
  if (change.cut_short) Notify(EN_MAXTEXT);
  if (change.changed) Changed();
  return 0;
}

std::optional<LRESULT> Edit::OnSetReadOnly(WPARAM wParam) {
  const DWORD style = wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY);
  SetWindowLong(hwnd(), GWL_STYLE, static_cast<LONG>(style));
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
  WORD size;
  std::memcpy(&size, buffer, sizeof size);
  const std::size_t count = std::min<std::size_t>(size, text_.text().size());
  std::memcpy(buffer, text_.text().data(), count);  // not terminated, as on Windows
  return static_cast<LRESULT>(count);
}

std::optional<LRESULT> Edit::OnClear() {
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
      return MultiLine() ? static_cast<LRESULT>(LineNumber(text_.text(), text_.text().size()) + 1) : 1;
    case EM_GETFIRSTVISIBLELINE:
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

}  // namespace

void RegisterEditClass() { RegisterControlClass(WC_EDIT, &ControlProc<Edit>, 0, IDC_IBEAM); }

}  // namespace ui::internal
