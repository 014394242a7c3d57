// The "Edit" class (single line).
#include "platform/ui/edit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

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
  std::string Shown() const { return password_ ? std::string(text_.text().size(), password_) : text_.text(); }
  void MeasureFont();
  int Width(std::string_view text) const;
  RECT TextRect() const;
  // The x of a character boundary in client coordinates, and the nearest
  // boundary to an x.
  int XOf(std::size_t index) const;
  std::size_t IndexAt(int x) const;
  int Origin() const;
  void ScrollToCaret();
  void UpdateCaret();
  void Repaint();

  // A change the user made (or a message that acts like one).
  void Changed();
  bool Insert(std::string_view insert);
  void KeyDown(WPARAM key);
  void Character(WPARAM character);
  void Copy();
  void Cut();
  void Paste();
  void Paint(HDC dc) override;

  EditText text_;
  std::array<int, 256> widths_{};
  int cell_height_ = 13;
  int scroll_ = 0;  // pixels of text scrolled out to the left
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

int Edit::Origin() const {
  const RECT rect = TextRect();
  const int room = rect.right - rect.left;
  const int width = Width(Shown());
  // Centred and right-aligned text only move while the text fits.
  if (width < room) {
    if ((Style() & ES_RIGHT) == ES_RIGHT) return rect.right - width;
    if (Style() & ES_CENTER) return rect.left + (room - width) / 2;
  }
  return rect.left - scroll_;
}

int Edit::XOf(std::size_t index) const { return Origin() + Width(std::string_view(Shown()).substr(0, index)); }

std::size_t Edit::IndexAt(int x) const {
  const std::string shown = Shown();
  int left = Origin();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int w = widths_[static_cast<unsigned char>(shown[i])];
    if (x < left + w / 2) return i;
    left += w;
  }
  return shown.size();
}

void Edit::ScrollToCaret() {
  const RECT rect = TextRect();
  const int room = rect.right - rect.left;
  const int width = Width(Shown());
  if (width < room) {
    scroll_ = 0;
    return;
  }
  const int caret = Width(std::string_view(Shown()).substr(0, text_.caret()));
  if (caret - scroll_ < 0) scroll_ = std::max(caret - room / 3, 0);
  if (caret - scroll_ > room - 1) scroll_ = caret - room + 1 + room / 3;
  scroll_ = std::clamp(scroll_, 0, std::max(width - room + 1, 0));
}

void Edit::UpdateCaret() {
  if (!focused_) return;
  RECT client;
  GetClientRect(hwnd(), &client);
  SetCaretPos(XOf(text_.caret()), (client.bottom - cell_height_) / 2);
}

void Edit::Repaint() {
  ScrollToCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  UpdateWindow(hwnd());
  UpdateCaret();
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
  // Without sideways scrolling, text that would not fit is refused whole.
  if (!(Style() & ES_AUTOHSCROLL)) {
    const RECT rect = TextRect();
    std::string after = Shown();
    after.replace(text_.SelectionStart(), text_.SelectionEnd() - text_.SelectionStart(),
                  password_ ? std::string(insert.size(), password_) : std::string(insert));
    if (Width(after) > rect.right - rect.left) {
      Notify(EN_MAXTEXT);
      return false;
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
  std::size_t to = text_.caret();
  switch (key) {
    case VK_LEFT:
      if (control) {
        to = text_.WordLeft();
      } else if (!shift && text_.HasSelection()) {
        to = text_.SelectionStart();
      } else if (to > 0) {
        --to;
      }
      break;
    case VK_RIGHT:
      if (control) {
        to = text_.WordRight();
      } else if (!shift && text_.HasSelection()) {
        to = text_.SelectionEnd();
      } else {
        ++to;
      }
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = text_.text().size();
      break;
    case VK_DELETE:
      if (shift) {
        Cut();
      } else if (ReadOnly()) {
        MessageBeep(MB_OK);
      } else if (text_.DeleteForward()) {
        Changed();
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
      } else if (text_.DeleteBackward()) {
        Changed();
      }
      return;
    default:
      break;
  }
  if (character < 0x20 || character > 0xFF) return;  // Tab, Enter, Esc and other controls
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
  const int top = (client.bottom - cell_height_) / 2;
  const std::string shown = Shown();
  IntersectClipRect(dc, rect.left, client.top, rect.right, client.bottom);
  SetBkMode(dc, TRANSPARENT);
  if (Style() & ES_MULTILINE) {
    // Several lines: shown from the top, one row each; editing stays one line.
    int y = rect.top;
    for (std::size_t start = 0; start <= shown.size() && y < client.bottom; y += cell_height_) {
      std::size_t end = shown.find('\n', start);
      if (end == std::string::npos) end = shown.size();
      std::size_t stop = end;
      if (stop > start && shown[stop - 1] == '\r') --stop;
      TextOutA(dc, Origin(), y, shown.c_str() + start, static_cast<int>(stop - start));
      start = end + 1;
    }
    SelectClipRgn(dc, nullptr);
    ShowCaret(hwnd());
    return;
  }
  TextOutA(dc, Origin(), top, shown.c_str(), static_cast<int>(shown.size()));
  if (text_.HasSelection() && (focused_ || (Style() & ES_NOHIDESEL))) {
    const int left = XOf(text_.SelectionStart()), right = XOf(text_.SelectionEnd());
    const RECT band{left, top, right, top + cell_height_};
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    const std::string part = shown.substr(text_.SelectionStart(), text_.SelectionEnd() - text_.SelectionStart());
    TextOutA(dc, left, top, part.c_str(), static_cast<int>(part.size()));
  }
  SelectClipRgn(dc, nullptr);
  ShowCaret(hwnd());
}

std::optional<LRESULT> Edit::OnGetDlgCode(WPARAM wParam, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (in_combo_) code |= SendMessage(Parent(), WM_GETDLGCODE, wParam, lParam) & DLGC_WANTALLKEYS;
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
  const std::size_t at = IndexAt(GET_X_LPARAM(lParam));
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
    text_.MoveCaret(IndexAt(GET_X_LPARAM(lParam)), true);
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
      return 1;
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(IndexAt(TextRect().left));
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
