// A combo box's field and its list: the chosen item, the list dropped below
// (or above) the field and closed, the focus, the keys and the painting.
#include <algorithm>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/edit.h"
#include "platform/ui/internal/combo_box_control.h"
#include "platform/ui/internal/combo_list.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/system_info.h"
#include "platform/win/window_state.h"

namespace ui::internal {

// The length is asked first, and a negative answer, as for index -1, gives an empty string. The
// buffer has one byte more than the length for the terminating zero LB_GETTEXT writes, which the
// final resize cuts off again.
std::string ComboBox::ItemText(int index) const {
  const LRESULT length = ToList(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  ToList(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void ComboBox::Create(const CREATESTRUCT& create) {
  // Sorting is left to the list, so CBS_SORT has to reach it as LBS_SORT. Both child windows start
  // at 10 by 10 pixels and get their real size later, in DropDown and Layout.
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
  // Only the height changes here: the width is kept, and SWP_FRAMECHANGED makes the style change
  // above take effect on the frame.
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
  // The flag is up only during these two calls, so code reached from them can tell this change
  // from the user's typing.
  setting_text_ = true;
  SetWindowText(edit_, text.c_str());
  SendMessage(edit_, EM_SETSEL, 0, -1);
  setting_text_ = false;
}

void ComboBox::Choose(int index, bool notify) {
  const bool changed = index != current_;
  // An index outside the list means no choice: with 3 items, 3 and -1 both store -1, which empties
  // the edit field. The new choice is stored before Notify, so a parent that asks during
  // CBN_SELCHANGE gets it.
  current_ = ToList(LB_GETCOUNT, 0, 0) > index && index >= 0 ? index : -1;
  SetEditText(current_ >= 0 ? ItemText(current_) : std::string());
  Redraw();
  if (notify && changed) Notify(CBN_SELCHANGE);
}

void ComboBox::DropDown() {
  if (dropped_ || !list_) return;
  const HWND self = hwnd();
  // Sent before the list is measured, so items the parent adds in answer count towards the height.
  // The parent may also destroy the window, hence the check that follows.
  Notify(CBN_DROPDOWN);
  if (!IsWindow(self)) return;
  RECT field{};
  GetWindowRect(self, &field);
  const int item = static_cast<int>(ToList(LB_GETITEMHEIGHT, 0, 0));
  // An empty list still drops with the height of one row.
  const int count = std::max(static_cast<int>(ToList(LB_GETCOUNT, 0, 0)), 1);
  // The list gets what the field leaves of the dropped height, but at least one row; the 2 is for
  // its border. With rows of 16, 5 items, a dropped height of 100 and a field of 24, room is 76
  // and the list, which would need 82, is 76 high.
  const int room = std::max(dropped_height_ - (field.bottom - field.top), item + 2);
  const int height = std::min(count * item + 2, std::max(room, item + 2));
  int top = field.bottom;
  if (top + height > GetSystemMetrics(SM_CYSCREEN)) top = field.top - height;  // no room below: above
  SetWindowPos(list_, HWND_TOP, field.left, top, field.right - field.left, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ToList(LB_SETCURSEL, static_cast<WPARAM>(current_), 0);
  dropped_ = true;
  // With the capture, the list also gets mouse clicks made outside it.
  SetCapture(list_);
  Redraw();
}

void ComboBox::CloseUp(bool chosen) {
  if (!dropped_) return;
  // Cleared first, so a nested call, say from losing the capture, returns at once.
  dropped_ = false;
  // Read before the notifications, whose handlers could change the list. A choice is thus reported
  // as CBN_SELENDOK, CBN_CLOSEUP and then, if it differs, CBN_SELCHANGE.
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
  // Losing the focus drops the list's selection and keeps current_. The notifications sent on
  // closing may destroy the window, so it is checked before going on.
  CloseUp(false);
  if (!IsWindow(self)) return;
  Redraw();
  Notify(CBN_KILLFOCUS);
}

// The keys a combo box acts on; false for the others.
bool ComboBox::Key(WPARAM key, bool alt) {
  // F4 and Alt with an arrow toggle the list; closing it this way accepts the selected item, as
  // Enter does.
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
        // The list moves its own selection; current_ stays as it was until CloseUp accepts the
        // item, while an edit field already shows its text.
        SendMessage(list_, WM_KEYDOWN, key, 0);
        if (edit_) SetEditText(ItemText(static_cast<int>(ToList(LB_GETCURSEL, 0, 0))));
        return true;
      default:
        return false;
    }
  }
  const int count = static_cast<int>(ToList(LB_GETCOUNT, 0, 0));
  // Without items the arrows are taken but do nothing. Leaving here also keeps the clamp below
  // from getting an upper bound of -1.
  if (count == 0) return key == VK_UP || key == VK_DOWN;
  int to = current_;
  switch (key) {
    case VK_UP:
      // With no choice yet, Up picks the first item, and so does Down, as -1 + 1 is 0.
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
  // At either end the choice stays put: Down on the last of 3 items gives 3, clamped to 2, and
  // Choose sends no CBN_SELCHANGE for an unchanged index.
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
  // Disabled colours come after the parent's answer so that they override it.
  if (!enabled) {
    background = GetSysColorBrush(COLOR_BTNFACE);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  FillRect(dc, &area, background);
  // While the list is down it shows the selection itself, so the field is not highlighted.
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

}  // namespace ui::internal
