// The "ComboBox" class.
#include "platform/ui/combo_box.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/edit.h"
#include "platform/ui/internal/combo_list.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/list_box.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/system_info.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

constexpr int kEdge = 2;          // the field's sunken edge
constexpr int kButtonWidth = 16;  // the drop-down button
constexpr int kFieldPadding = 8;  // field height over the font's cell

class ComboBox final : public ControlBase {
 public:
  ComboBox(HWND hwnd, const CREATESTRUCT& create) : ControlBase(hwnd, create), dropped_height_(create.cy) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The CB_ messages; Handle takes the window messages.
  std::optional<LRESULT> ComboMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One member per message that Handle does more for than return a value.
  std::optional<LRESULT> OnCreate(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnDestroy();
  std::optional<LRESULT> OnSize();
  std::optional<LRESULT> OnSetFont(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnEnable(WPARAM wParam);
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnKillFocus(WPARAM wParam);
  std::optional<LRESULT> OnLButtonDown(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnSysKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnChar(WPARAM wParam);
  std::optional<LRESULT> OnCommand(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnComboListChose(WPARAM wParam);
  std::optional<LRESULT> OnComboListDismissed();
  std::optional<LRESULT> OnSetText(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetText(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnAddString(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnInsertString(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnDeleteString(WPARAM wParam);
  std::optional<LRESULT> OnResetContent();
  std::optional<LRESULT> OnSetCurSel(WPARAM wParam);
  std::optional<LRESULT> OnSelectString(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnShowDropDown(WPARAM wParam);
  std::optional<LRESULT> OnGetDroppedControlRect(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnLimitText(WPARAM wParam);
  std::optional<LRESULT> OnGetEditSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetEditSel(WPARAM, LPARAM lParam);

  DWORD Kind() const { return Style() & 0x0003; }
  bool Editable() const { return Kind() != CBS_DROPDOWNLIST; }
  int FieldHeight() const { return FontCell(Font()).cy + kFieldPadding; }
  RECT ButtonRect() const {
    RECT client;
    GetClientRect(hwnd(), &client);
    return RECT{client.right - kEdge - kButtonWidth, kEdge, client.right - kEdge, client.bottom - kEdge};
  }
  RECT TextArea() const {
    RECT client;
    GetClientRect(hwnd(), &client);
    return RECT{kEdge, kEdge, ButtonRect().left, client.bottom - kEdge};
  }
  LRESULT ToList(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessage(list_, message, wParam, lParam);
  }
  std::string ItemText(int index) const;

  void Create(const CREATESTRUCT& create);
  void Layout();
  void Redraw() { InvalidateRect(hwnd(), nullptr, FALSE); }
  void SetEditText(const std::string& text);
  void Choose(int index, bool notify);
  void DropDown();
  void CloseUp(bool chosen);
  void GainFocus();
  void LoseFocus();
  bool Key(WPARAM key, bool alt);
  void Paint(HDC dc) override;

  const int dropped_height_;  // the height the window was made with
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  int current_ = -1;
  bool dropped_ = false;
  bool has_focus_ = false;  // the focus is on the combo or its edit field
  bool setting_text_ = false;
};

std::string ComboBox::ItemText(int index) const {
  const LRESULT length = ToList(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  ToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void ComboBox::Create(const CREATESTRUCT& create) {
  const DWORD list_style = WS_POPUP | WS_BORDER | WS_VSCROLL | ((create.style & CBS_SORT) ? LBS_SORT : 0);
  // The dialog stays active while its list is down: the list never takes
  // the keyboard, which would close it again.
  list_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kComboListClass, "", list_style, 0, 0, 10, 10, hwnd(),
                         nullptr, create.hInstance, hwnd());
  if (Editable()) {
    DWORD edit_style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (create.style & CBS_UPPERCASE) edit_style |= ES_UPPERCASE;
    if (create.style & CBS_LOWERCASE) edit_style |= ES_LOWERCASE;
    edit_ =
        CreateWindowEx(0, WC_EDIT, create.lpszName ? create.lpszName : "", edit_style, 0, 0, 10, 10, hwnd(),
                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboEditId)), create.hInstance, nullptr);
  }
  // The window is its field; the rest of its height is the dropped list's,
  // and so are the scroll bars a template gives it.
  SetWindowLong(hwnd(), GWL_STYLE, static_cast<LONG>(Style() & ~(WS_VSCROLL | WS_HSCROLL)));
  RECT rect{};
  GetWindowRect(hwnd(), &rect);
  SetWindowPos(hwnd(), nullptr, 0, 0, rect.right - rect.left, FieldHeight(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ComboBox::Layout() {
  if (!edit_) return;
  RECT area = TextArea();
  InflateRect(&area, -1, -1);
  MoveWindow(edit_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void ComboBox::SetEditText(const std::string& text) {
  if (!edit_) return;
  setting_text_ = true;
  SetWindowText(edit_, text.c_str());
  SendMessage(edit_, EM_SETSEL, 0, -1);
  setting_text_ = false;
}

void ComboBox::Choose(int index, bool notify) {
  const bool changed = index != current_;
  current_ = ToList(LB_GETCOUNT, 0, 0) > index && index >= 0 ? index : -1;
  SetEditText(current_ >= 0 ? ItemText(current_) : std::string());
  Redraw();
  if (notify && changed) Notify(CBN_SELCHANGE);
}

void ComboBox::DropDown() {
  if (dropped_ || !list_) return;
  const HWND self = hwnd();
  Notify(CBN_DROPDOWN);
  if (!IsWindow(self)) return;
  RECT field{};
  GetWindowRect(self, &field);
  const int item = static_cast<int>(ToList(LB_GETITEMHEIGHT, 0, 0));
  const int count = std::max(static_cast<int>(ToList(LB_GETCOUNT, 0, 0)), 1);
  const int room = std::max(dropped_height_ - (field.bottom - field.top), item + 2);
  const int height = std::min(count * item + 2, std::max(room, item + 2));
  int top = field.bottom;
  if (top + height > GetSystemMetrics(SM_CYSCREEN)) top = field.top - height;  // no room below: above
  SetWindowPos(list_, HWND_TOP, field.left, top, field.right - field.left, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ToList(LB_SETCURSEL, static_cast<WPARAM>(current_), 0);
  dropped_ = true;
  SetCapture(list_);
  Redraw();
}

void ComboBox::CloseUp(bool chosen) {
  if (!dropped_) return;
  dropped_ = false;
  const int choice = static_cast<int>(ToList(LB_GETCURSEL, 0, 0));
  if (GetCapture() == list_) ReleaseCapture();
  ShowWindow(list_, SW_HIDE);
  const HWND self = hwnd();
  Notify(chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(self)) return;
  Notify(CBN_CLOSEUP);
  if (!IsWindow(self)) return;
  if (chosen && choice >= 0) Choose(choice, true);
  Redraw();
}

void ComboBox::GainFocus() {
  if (has_focus_) return;
  has_focus_ = true;
  Redraw();
  Notify(CBN_SETFOCUS);
}

void ComboBox::LoseFocus() {
  if (!has_focus_) return;
  has_focus_ = false;
  const HWND self = hwnd();
  CloseUp(false);
  if (!IsWindow(self)) return;
  Redraw();
  Notify(CBN_KILLFOCUS);
}

// The keys a combo box acts on; false for the others.
bool ComboBox::Key(WPARAM key, bool alt) {
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    dropped_ ? CloseUp(true) : DropDown();
    return true;
  }
  if (dropped_) {
    switch (key) {
      case VK_RETURN:
        CloseUp(true);
        return true;
      case VK_ESCAPE:
        CloseUp(false);
        return true;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_HOME:
      case VK_END:
        SendMessage(list_, WM_KEYDOWN, key, 0);
        if (edit_) SetEditText(ItemText(static_cast<int>(ToList(LB_GETCURSEL, 0, 0))));
        return true;
      default:
        return false;
    }
  }
  const int count = static_cast<int>(ToList(LB_GETCOUNT, 0, 0));
  if (count == 0) return key == VK_UP || key == VK_DOWN;
  int to = current_;
  switch (key) {
    case VK_UP:
      to = current_ < 0 ? 0 : current_ - 1;
      break;
    case VK_DOWN:
      to = current_ + 1;
      break;
    case VK_HOME:
      if (edit_) return false;  // the edit field's own
      to = 0;
      break;
    case VK_END:
      if (edit_) return false;
      to = count - 1;
      break;
    default:
      return false;
  }
  Choose(std::clamp(to, 0, count - 1), true);
  return true;
}

void ComboBox::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  const bool enabled = IsWindowEnabled(hwnd());
  Selected font(dc, Font());
  RECT edge = client;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  RECT button = ButtonRect();
  DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLDOWN | (enabled ? 0 : DFCS_INACTIVE));
  if (edit_) return;  // the edit field paints the rest
  const RECT area = TextArea();
  HBRUSH background = ColoursFor(dc, WM_CTLCOLOREDIT);
  if (!enabled) {
    background = GetSysColorBrush(COLOR_BTNFACE);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  FillRect(dc, &area, background);
  const bool highlighted = has_focus_ && !dropped_ && enabled;
  RECT band = area;
  InflateRect(&band, -1, -1);
  if (highlighted) {
    FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (current_ >= 0) {
    RECT text = band;
    text.left += 2;
    const std::string item = ItemText(current_);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, item.c_str(), static_cast<int>(item.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (highlighted) DrawFocusRect(dc, &band);
}

std::optional<LRESULT> ComboBox::OnCreate(WPARAM, LPARAM lParam) {
  Create(*reinterpret_cast<const CREATESTRUCT*>(lParam));
  return 0;
}

std::optional<LRESULT> ComboBox::OnDestroy() {
  if (list_ && IsWindow(list_)) DestroyWindow(list_);
  list_ = nullptr;
  return 0;
}

std::optional<LRESULT> ComboBox::OnSize() {
  Layout();
  return 0;
}

std::optional<LRESULT> ComboBox::OnSetFont(WPARAM wParam, LPARAM lParam) {
  if (edit_) SendMessage(edit_, WM_SETFONT, wParam, lParam);
  if (list_) SendMessage(list_, WM_SETFONT, wParam, lParam);
  return std::nullopt;
}

std::optional<LRESULT> ComboBox::OnEnable(WPARAM wParam) {
  if (edit_) EnableWindow(edit_, wParam ? TRUE : FALSE);
  if (!wParam) CloseUp(false);
  Redraw();
  return 0;
}

std::optional<LRESULT> ComboBox::OnSetFocus() {
  if (edit_) {
    SetFocus(edit_);
    SendMessage(edit_, EM_SETSEL, 0, -1);
    return 0;
  }
  GainFocus();
  return 0;
}

std::optional<LRESULT> ComboBox::OnKillFocus(WPARAM wParam) {
  const auto next = reinterpret_cast<HWND>(wParam);
  if (next && (next == edit_ || next == list_)) return 0;
  LoseFocus();
  return 0;
}

std::optional<LRESULT> ComboBox::OnLButtonDown(WPARAM, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT button = ButtonRect();
  if (!edit_ && GetFocus() != hwnd()) SetFocus(hwnd());
  if (edit_ && GetFocus() != edit_) SetFocus(edit_);
  if (!edit_ || PtInRect(&button, p)) dropped_ ? CloseUp(false) : DropDown();
  return 0;
}

std::optional<LRESULT> ComboBox::OnKeyDown(WPARAM wParam) {
  Key(wParam, false);
  return 0;
}

std::optional<LRESULT> ComboBox::OnSysKeyDown(WPARAM wParam) {
  if (Key(wParam, true)) return 0;
  return std::nullopt;
}

std::optional<LRESULT> ComboBox::OnChar(WPARAM wParam) {
  if (edit_ || wParam < 0x20 || wParam > 0xFF) return 0;
  const char typed = static_cast<char>(wParam);
  const std::string prefix(1, typed);
  const LRESULT found = ToList(LB_FINDSTRING, static_cast<WPARAM>(current_), reinterpret_cast<LPARAM>(prefix.c_str()));
  if (found >= 0) {
    if (dropped_) {
      ToList(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    } else {
      Choose(static_cast<int>(found), true);
    }
  }
  return 0;
}

std::optional<LRESULT> ComboBox::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (edit_ && reinterpret_cast<HWND>(lParam) == edit_) {
    switch (HIWORD(wParam)) {
      case EN_UPDATE:
        if (!setting_text_) Notify(CBN_EDITUPDATE);
        break;
      case EN_CHANGE:
        if (!setting_text_) Notify(CBN_EDITCHANGE);
        break;
      case EN_SETFOCUS:
        GainFocus();
        break;
      case EN_KILLFOCUS: {
        const HWND next = GetFocus();
        if (next != hwnd() && next != list_) LoseFocus();
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

std::optional<LRESULT> ComboBox::OnComboListChose(WPARAM wParam) {
  ToList(LB_SETCURSEL, wParam, 0);
  CloseUp(true);
  return 0;
}

std::optional<LRESULT> ComboBox::OnComboListDismissed() {
  CloseUp(false);
  return 0;
}

std::optional<LRESULT> ComboBox::OnSetText(UINT message, WPARAM wParam, LPARAM lParam) {
  const LPCSTR text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  DefWindowProc(hwnd(), message, wParam, lParam);
  if (edit_) {
    SetEditText(text);
    return TRUE;
  }
  const LRESULT found = ToList(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  if (found < 0) return CB_ERR;
  Choose(static_cast<int>(found), false);
  return TRUE;
}

std::optional<LRESULT> ComboBox::OnGetText(UINT message, WPARAM wParam, LPARAM lParam) {
  if (edit_) return SendMessage(edit_, message, wParam, lParam);
  const std::string text = current_ >= 0 ? ItemText(current_) : std::string();
  if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
  if (wParam == 0 || !lParam) return 0;
  const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
  std::memcpy(reinterpret_cast<char*>(lParam), text.data(), count);
  reinterpret_cast<char*>(lParam)[count] = '\0';
  return static_cast<LRESULT>(count);
}

std::optional<LRESULT> ComboBox::OnAddString(WPARAM, LPARAM lParam) {
  const LRESULT at = ToList(LB_ADDSTRING, 0, lParam);
  if (at >= 0 && current_ >= at) ++current_;
  return at;
}

std::optional<LRESULT> ComboBox::OnInsertString(WPARAM wParam, LPARAM lParam) {
  const LRESULT at = ToList(LB_INSERTSTRING, wParam, lParam);
  if (at >= 0 && current_ >= at) ++current_;
  return at;
}

std::optional<LRESULT> ComboBox::OnDeleteString(WPARAM wParam) {
  const LRESULT left = ToList(LB_DELETESTRING, wParam, 0);
  if (left >= 0) {
    const int index = static_cast<int>(wParam);
    if (current_ == index) current_ = -1;
    if (current_ > index) --current_;
    Redraw();
  }
  return left;
}

std::optional<LRESULT> ComboBox::OnResetContent() {
  ToList(LB_RESETCONTENT, 0, 0);
  current_ = -1;
  SetEditText({});
  Redraw();
  return CB_OKAY;
}

std::optional<LRESULT> ComboBox::OnSetCurSel(WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  Choose(index, false);
  return index >= 0 && current_ == index ? index : CB_ERR;
}

std::optional<LRESULT> ComboBox::OnSelectString(WPARAM wParam, LPARAM lParam) {
  const LRESULT found = ToList(LB_FINDSTRING, wParam, lParam);
  if (found < 0) return CB_ERR;
  Choose(static_cast<int>(found), false);
  return found;
}

std::optional<LRESULT> ComboBox::OnShowDropDown(WPARAM wParam) {
  wParam ? DropDown() : CloseUp(false);
  return TRUE;
}

std::optional<LRESULT> ComboBox::OnGetDroppedControlRect(WPARAM, LPARAM lParam) {
  if (!lParam) return CB_ERR;
  RECT rect{};
  GetWindowRect(hwnd(), &rect);
  rect.bottom = rect.top + std::max(dropped_height_, rect.bottom - rect.top);
  *reinterpret_cast<RECT*>(lParam) = rect;
  return TRUE;
}

std::optional<LRESULT> ComboBox::OnLimitText(WPARAM wParam) {
  if (!edit_) return CB_ERR;
  SendMessage(edit_, EM_LIMITTEXT, wParam, 0);
  return TRUE;
}

std::optional<LRESULT> ComboBox::OnGetEditSel(WPARAM wParam, LPARAM lParam) {
  if (!edit_) return CB_ERR;
  return SendMessage(edit_, EM_GETSEL, wParam, lParam);
}

std::optional<LRESULT> ComboBox::OnSetEditSel(WPARAM, LPARAM lParam) {
  if (!edit_) return CB_ERR;
  SendMessage(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
              static_cast<SHORT>(HIWORD(lParam)));
  return TRUE;
}

std::optional<LRESULT> ComboBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_DESTROY:
      return OnDestroy();
    case WM_SIZE:
      return OnSize();
    case WM_SETFONT:
      return OnSetFont(wParam, lParam);
    case WM_ENABLE:
      return OnEnable(wParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_KILLFOCUS:
      return OnKillFocus(wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return OnLButtonDown(wParam, lParam);
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(wParam);
    case WM_CHAR:
      return OnChar(wParam);
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case kComboListChose:
      return OnComboListChose(wParam);
    case kComboListDismissed:
      return OnComboListDismissed();
    case WM_SETTEXT:
      return OnSetText(message, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return OnGetText(message, wParam, lParam);
    default:
      return ComboMessage(message, wParam, lParam);
  }
}

std::optional<LRESULT> ComboBox::ComboMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
      return OnAddString(wParam, lParam);
    case CB_INSERTSTRING:
      return OnInsertString(wParam, lParam);
    case CB_DELETESTRING:
      return OnDeleteString(wParam);
    case CB_RESETCONTENT:
      return OnResetContent();
    case CB_GETCOUNT:
      return ToList(LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
      return current_;
    case CB_SETCURSEL:
      return OnSetCurSel(wParam);
    case CB_GETLBTEXT:
      return ToList(LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return ToList(LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING:
      return ToList(LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return ToList(LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING:
      return OnSelectString(wParam, lParam);
    case CB_GETITEMDATA:
      return ToList(LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA:
      return ToList(LB_SETITEMDATA, wParam, lParam);
    case CB_SHOWDROPDOWN:
      return OnShowDropDown(wParam);
    case CB_GETDROPPEDSTATE:
      return dropped_ ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      return OnGetDroppedControlRect(wParam, lParam);
    case CB_LIMITTEXT:
      return OnLimitText(wParam);
    case CB_GETEDITSEL:
      return OnGetEditSel(wParam, lParam);
    case CB_SETEDITSEL:
      return OnSetEditSel(wParam, lParam);
    case CB_GETITEMHEIGHT:
      return ToList(LB_GETITEMHEIGHT, 0, 0);
    case CB_SETITEMHEIGHT:
      return ToList(LB_SETITEMHEIGHT, wParam, lParam);
    default:
      return std::nullopt;
  }
}

}  // namespace

void RegisterComboBoxClass() { RegisterControlClass(WC_COMBOBOX, &ControlProc<ComboBox>); }

}  // namespace ui::internal
