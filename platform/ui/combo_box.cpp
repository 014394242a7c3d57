// The "ComboBox" class: the window messages and the CB_ messages.
#include "platform/ui/combo_box.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/edit.h"
#include "platform/ui/internal/combo_box_control.h"
#include "platform/ui/internal/combo_list.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/rect.h"
#include "platform/win/window_state.h"

namespace ui::internal {

std::optional<LRESULT> ComboBox::OnCreate(WPARAM, LPARAM lParam) {
  Create(*reinterpret_cast<const CREATESTRUCT*>(lParam));
  return 0;
}

// The list may already be gone, hence the IsWindow test. Clearing the handle makes the later list_
// checks in this class fail instead of using a dead window.
std::optional<LRESULT> ComboBox::OnDestroy() {
  if (list_ && IsWindow(list_)) DestroyWindow(list_);
  list_ = nullptr;
  return 0;
}

std::optional<LRESULT> ComboBox::OnSize() {
  Layout();
  return 0;
}

// Passes the font to both inner windows, then returns the empty result that Handle also gives for
// messages it does not know, so WM_SETFONT is not reported as finished here.
std::optional<LRESULT> ComboBox::OnSetFont(WPARAM wParam, LPARAM lParam) {
  if (edit_) SendMessage(edit_, WM_SETFONT, wParam, lParam);
  if (list_) SendMessage(list_, WM_SETFONT, wParam, lParam);
  return std::nullopt;
}

std::optional<LRESULT> ComboBox::OnEnable(WPARAM wParam) {
  if (edit_) EnableWindow(edit_, wParam ? TRUE : FALSE);
  // A disabled control must not keep its list open; it closes without taking the highlighted item.
  if (!wParam) CloseUp(false);
  Redraw();
  return 0;
}

// With an edit field the focus moves on to it and all its text is selected (0 to -1). GainFocus is
// not called on that path, because it follows from the field's EN_SETFOCUS in OnCommand.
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
  // Focus moving to the control's own edit field or list stays inside the combo box, so it does
  // not count as a loss.
  if (next && (next == edit_ || next == list_)) return 0;
  LoseFocus();
  return 0;
}

std::optional<LRESULT> ComboBox::OnLButtonDown(WPARAM, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RECT button = ButtonRect();
  if (!edit_ && GetFocus() != hwnd()) SetFocus(hwnd());
  if (edit_ && GetFocus() != edit_) SetFocus(edit_);
  // Without an edit field a press anywhere toggles the list; with one, only a press on the button
  // does, and the rest just gives the field the focus.
  if (!edit_ || PtInRect(&button, p)) dropped_ ? CloseUp(false) : DropDown();
  return 0;
}

std::optional<LRESULT> ComboBox::OnKeyDown(WPARAM wParam) {
  Key(wParam, false);
  return 0;
}

std::optional<LRESULT> ComboBox::OnSysKeyDown(WPARAM wParam) {
  // Keys that Key does not use go back as unhandled, so that other Alt combinations keep their
  // default meaning.
  if (Key(wParam, true)) return 0;
  return std::nullopt;
}

// Selects by first letter. The search starts after current_ and wraps round: with Ant, Bat, Bee
// and current_ 2, typing b finds Bat at 1. Control characters and codes that do not fit one byte
// are ignored.
std::optional<LRESULT> ComboBox::OnChar(WPARAM wParam) {
  if (edit_ || wParam < 0x20 || wParam > 0xFF) return 0;
  const char typed = static_cast<char>(wParam);
  const std::string prefix(1, typed);
  const LRESULT found = ToList(LB_FINDSTRING, static_cast<WPARAM>(current_), reinterpret_cast<LPARAM>(prefix.c_str()));
  if (found >= 0) {
    if (dropped_) {
      // While the list is open only its highlight moves; current_ stays as it is until an item is
      // chosen.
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
        // setting_text_ marks changes the control makes itself, which must not reach the parent as
        // if the user had typed.
        if (!setting_text_) Notify(CBN_EDITUPDATE);
        break;
      case EN_CHANGE:
        if (!setting_text_) Notify(CBN_EDITCHANGE);
        break;
      case EN_SETFOCUS:
        GainFocus();
        break;
      case EN_KILLFOCUS: {
        // The notification does not say where the focus went, so it is asked for here; the combo
        // box itself and its list count as inside.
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
  // The list's selection has to be in place before CloseUp(true) runs, as the call passes no
  // index.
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
  // Without an edit field the text can only be that of an existing item, so an exact match is
  // sought from the start of the list (-1) and CB_ERR returned if there is none.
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
  // wParam counts the terminator too: for "Hello" and a wParam of 4, "Hel" and a null are copied
  // and 3 is returned. The zero test above keeps wParam - 1 from wrapping round.
  const std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
  std::memcpy(reinterpret_cast<char*>(lParam), text.data(), count);
  reinterpret_cast<char*>(lParam)[count] = '\0';
  return static_cast<LRESULT>(count);
}

std::optional<LRESULT> ComboBox::OnAddString(WPARAM, LPARAM lParam) {
  const LRESULT at = ToList(LB_ADDSTRING, 0, lParam);
  // Keeps current_ on the same item when the new one lands at or before it: with current_ 2 and an
  // insertion at 1 it becomes 3. With no selection (-1) the test fails and nothing moves.
  if (at >= 0 && current_ >= at) ++current_;
  return at;
}

std::optional<LRESULT> ComboBox::OnInsertString(WPARAM wParam, LPARAM lParam) {
  const LRESULT at = ToList(LB_INSERTSTRING, wParam, lParam);
  // Uses the index the list returned, not wParam, since a wParam of -1 means append.
  if (at >= 0 && current_ >= at) ++current_;
  return at;
}

std::optional<LRESULT> ComboBox::OnDeleteString(WPARAM wParam) {
  const LRESULT left = ToList(LB_DELETESTRING, wParam, 0);
  if (left >= 0) {
    const int index = static_cast<int>(wParam);
    // Deleting the current item leaves no selection; deleting an earlier one moves the index down,
    // so current_ 3 becomes 2 when item 1 goes. A failed deletion changes nothing.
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
  // Success is judged by where Choose left current_. An index of -1 yields CB_ERR even when it
  // clears the selection.
  return index >= 0 && current_ == index ? index : CB_ERR;
}

// Unlike CB_FINDSTRING, which only reports the match, this also makes it the current item.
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
  // Measured from the control's top and never shorter than the control: top 100, bottom 124 and a
  // dropped height of 150 give a bottom of 250, while a dropped height of 10 leaves 124.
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
  // The start is in the low word and the end in the high word. Going through SHORT keeps the sign,
  // so 0xFFFF arrives as -1 and an lParam of 0xFFFF0000 selects everything.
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
      // All keys are claimed only while the list is open; otherwise a dialog can still use Enter
      // and Escape for its own buttons.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_KILLFOCUS:
      return OnKillFocus(wParam);
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must toggle the list like any
    // other press.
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

// Messages that only read or alter list items go straight to the list as their LB_ counterparts;
// those that also touch current_, the edit field or the open state have their own handlers.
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
      // The chosen item, which can differ from the list's highlight while the list is open.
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

void RegisterComboBoxClass() { RegisterControlClass(WC_COMBOBOX, &ControlProc<ComboBox>); }

}  // namespace ui::internal
