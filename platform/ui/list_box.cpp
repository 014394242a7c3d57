// The "ListBox" class, and "ComboLBox", the same list dropped down by a combo
// box: the messages they take.
#include "platform/ui/list_box.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/internal/combo_list.h"
#include "platform/ui/internal/list_box_control.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/window_class.h"

namespace ui::internal {

// A sorted insert leaves the place to items_.Add and ignores the index. Returns where the item
// went, or LB_ERR when the store refuses it.
int ListBox::Insert(int index, std::string text, bool sorted) {
  const int at = sorted ? items_.Add(std::move(text), true) : items_.Insert(index, std::move(text));
  if (at < 0) return static_cast<int>(LB_ERR);
  // Keeps the selection on the same item: with item 3 selected, an insert at 2 or at 3 makes it 4.
  // A current_ of -1 stays, as at is not negative here.
  if (current_ >= at) ++current_;
  UpdateScrollBar();
  Redraw();
  return at;
}

// Answers with the number of items left, not with the index removed.
std::optional<LRESULT> ListBox::OnDeleteString(WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  const int left = items_.Remove(index);
  if (left < 0) return LB_ERR;
  // Deleting the selected item clears the selection, and -1 then fails the next test. With item 5
  // selected, deleting item 2 makes it 4.
  if (current_ == index) current_ = -1;
  if (current_ > index) --current_;
  // A caret at 4 with four items left moves to 3. The inner max keeps the upper bound at 0 for an
  // emptied list, as std::clamp needs bounds in order.
  caret_ = std::clamp(caret_, 0, std::max(left - 1, 0));
  SetTop(top_);
  UpdateScrollBar();
  Redraw();
  return left;
}

std::optional<LRESULT> ListBox::OnResetContent() {
  items_.Clear();
  current_ = -1;
  // The caret rests at 0 in an empty list too, so a caret of 0 does not prove that there is an
  // item.
  caret_ = anchor_ = top_ = 0;
  UpdateScrollBar();
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnSetCurSel(WPARAM wParam) {
  if (Multiple()) return LB_ERR;
  const int index = static_cast<int>(wParam);
  // An invalid index also clears the selection, but leaves the caret where it was.
  current_ = items_.Valid(index) ? index : -1;
  if (current_ >= 0) {
    caret_ = current_;
    ShowItem(current_);
  }
  Redraw();
  // LB_ERR is itself -1, so the answer to a deliberate clearing with -1 looks the same as the
  // answer to a bad index.
  return current_ >= 0 || index == -1 ? current_ : LB_ERR;
}

// Here wParam is the new state and lParam the index, with -1 meaning all items. The caret does not
// move.
std::optional<LRESULT> ListBox::OnSetSel(WPARAM wParam, LPARAM lParam) {
  if (!Multiple()) return LB_ERR;
  const int index = static_cast<int>(lParam);
  if (index == -1) {
    for (int i = 0; i < items_.count(); ++i) items_.at(i).selected = wParam != 0;
  } else if (items_.Valid(index)) {
    items_.at(index).selected = wParam != 0;
  } else {
    return LB_ERR;
  }
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnGetSel(WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  if (!items_.Valid(index)) return LB_ERR;
  // The selection lives in two places: a flag on each item in a multiple-selection list, and
  // current_ in a single-selection one.
  return Multiple() ? (items_.at(index).selected ? 1 : 0) : (index == current_ ? 1 : 0);
}

std::optional<LRESULT> ListBox::OnGetSelCount() {
  if (!Multiple()) return LB_ERR;
  int selected = 0;
  for (int i = 0; i < items_.count(); ++i) selected += items_.at(i).selected ? 1 : 0;
  return selected;
}

std::optional<LRESULT> ListBox::OnGetSelItems(WPARAM wParam, LPARAM lParam) {
  if (!Multiple()) return LB_ERR;
  auto* out = reinterpret_cast<int*>(lParam);
  int written = 0;
  // Here wParam is the room in the caller's array, counted in ints. With items 1, 3 and 5 selected
  // and room for 2, it writes 1 and 3 and returns 2.
  for (int i = 0; i < items_.count() && written < static_cast<int>(wParam); ++i) {
    if (items_.at(i).selected) out[written++] = i;
  }
  return written;
}

std::optional<LRESULT> ListBox::OnGetText(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  if (!items_.Valid(index) || !lParam) return LB_ERR;
  const std::string& text = items_.at(index).text;
  // The terminator is copied but not counted in the answer: "abc" writes four bytes and returns 3.
  // The message carries no buffer size, so the caller must provide LB_GETTEXTLEN plus one bytes.
  std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

std::optional<LRESULT> ListBox::OnGetTextLen(WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  return items_.Valid(index) ? static_cast<LRESULT>(items_.at(index).text.size()) : LB_ERR;
}

std::optional<LRESULT> ListBox::OnFindString(UINT message, WPARAM wParam, LPARAM lParam) {
  return items_.Find(static_cast<int>(wParam), lParam ? reinterpret_cast<LPCSTR>(lParam) : "",
                     message == LB_FINDSTRINGEXACT);
}

std::optional<LRESULT> ListBox::OnSelectString(WPARAM wParam, LPARAM lParam) {
  const int found = items_.Find(static_cast<int>(wParam), lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
  if (found < 0) return LB_ERR;
  // A multiple-selection list adds the match to what is already selected; a single-selection list
  // replaces its selection.
  if (Multiple()) {
    items_.at(found).selected = true;
    caret_ = found;
  } else {
    current_ = caret_ = found;
  }
  ShowItem(found);
  Redraw();
  return found;
}

std::optional<LRESULT> ListBox::OnGetItemData(WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  return items_.Valid(index) ? static_cast<LRESULT>(items_.at(index).data) : LB_ERR;
}

std::optional<LRESULT> ListBox::OnSetItemData(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  if (!items_.Valid(index)) return LB_ERR;
  items_.at(index).data = static_cast<ULONG_PTR>(lParam);
  return 0;
}

std::optional<LRESULT> ListBox::OnSetTopIndex(WPARAM wParam) {
  // Index 0 is accepted even in an empty list, where it names no item.
  if (!items_.Valid(static_cast<int>(wParam)) && wParam != 0) return LB_ERR;
  SetTop(static_cast<int>(wParam));
  return 0;
}

std::optional<LRESULT> ListBox::OnGetItemRect(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  if (!items_.Valid(index) || !lParam) return LB_ERR;
  *reinterpret_cast<RECT*>(lParam) = ItemRect(index);
  return 0;
}

std::optional<LRESULT> ListBox::OnSetItemHeight(WPARAM, LPARAM lParam) {
  // A height of zero is refused and the old one kept. The new height holds for the whole list, as
  // the item index in wParam is ignored.
  if (LOWORD(lParam) == 0) return LB_ERR;
  item_height_ = LOWORD(lParam);
  UpdateScrollBar();
  Redraw();
  return 0;
}

// Moves the caret and scrolls to it without changing what is selected.
std::optional<LRESULT> ListBox::OnSetCaretIndex(WPARAM wParam) {
  if (!items_.Valid(static_cast<int>(wParam))) return LB_ERR;
  caret_ = static_cast<int>(wParam);
  ShowItem(caret_);
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnItemFromPoint(WPARAM, LPARAM lParam) {
  // These macros keep the sign, so a point above or left of the client area stays negative.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int index = ItemAt(p);
  if (index >= 0) return MAKELONG(static_cast<WORD>(index), 0);
  // The high word of 1 says the point is on no item, and the low word then names the last one: 4
  // in a list of five, whichever side the point missed on. An empty list gives 0.
  return MAKELONG(static_cast<WORD>(std::max(items_.count() - 1, 0)), 1);
}

// Window messages are handled here and the rest passed to ListMessage. An empty optional means
// that neither took the message.
std::optional<LRESULT> ListBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_SETFONT:
      return OnSetFont();
    case WM_SIZE:
      return OnSize();
    case WM_GETDLGCODE:
      // Asks a dialog to leave the arrow keys and typed characters to the list instead of using
      // them for navigation.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_KILLFOCUS:
      return OnKillFocus();
    case WM_ENABLE:
      return OnEnable();
    case WM_LBUTTONDOWN:
      return OnLButtonDown(wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp(wParam, lParam);
    case WM_LBUTTONDBLCLK:
      return OnLButtonDblClk(wParam, lParam);
    case WM_CAPTURECHANGED:
      return OnCaptureChanged();
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wParam);
    case WM_VSCROLL:
      return OnVScroll(wParam);
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_CHAR:
      return OnChar(wParam);
    default:
      return ListMessage(message, wParam, lParam);
  }
}

std::optional<LRESULT> ListBox::ListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING:
      // LBS_SORT is read at each add, and the -1 counts just when the style is absent.
      return Insert(-1, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", (Style() & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      // Puts the item where the caller says even under LBS_SORT, so the list may then be out of
      // order.
      return Insert(static_cast<int>(wParam), lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
    case LB_DELETESTRING:
      return OnDeleteString(wParam);
    case LB_RESETCONTENT:
      return OnResetContent();
    case LB_GETCOUNT:
      return items_.count();
    case LB_SETCURSEL:
      return OnSetCurSel(wParam);
    case LB_GETCURSEL:
      // A multiple-selection list has no single current item and answers with its caret.
      return Multiple() ? caret_ : current_;
    case LB_SETSEL:
      return OnSetSel(wParam, lParam);
    case LB_GETSEL:
      return OnGetSel(wParam);
    case LB_GETSELCOUNT:
      return OnGetSelCount();
    case LB_GETSELITEMS:
      return OnGetSelItems(wParam, lParam);
    case LB_GETTEXT:
      return OnGetText(wParam, lParam);
    case LB_GETTEXTLEN:
      return OnGetTextLen(wParam);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return OnFindString(message, wParam, lParam);
    case LB_SELECTSTRING:
      return OnSelectString(wParam, lParam);
    case LB_GETITEMDATA:
      return OnGetItemData(wParam);
    case LB_SETITEMDATA:
      return OnSetItemData(wParam, lParam);
    case LB_GETTOPINDEX:
      return top_;
    case LB_SETTOPINDEX:
      return OnSetTopIndex(wParam);
    case LB_GETITEMRECT:
      return OnGetItemRect(wParam, lParam);
    case LB_GETITEMHEIGHT:
      return item_height_;
    case LB_SETITEMHEIGHT:
      return OnSetItemHeight(wParam, lParam);
    case LB_GETCARETINDEX:
      return caret_;
    case LB_SETCARETINDEX:
      return OnSetCaretIndex(wParam);
    case LB_ITEMFROMPOINT:
      return OnItemFromPoint(wParam, lParam);
    default:
      return std::nullopt;
  }
}

namespace {

// Passes true as the third argument of the ListBox constructor. Being a type of its own lets
// ControlProc be instantiated for it, while the message handling stays that of ListBox.
class DroppedList final : public ListBox {
 public:
  DroppedList(HWND hwnd, const CREATESTRUCT& create) : ListBox(hwnd, create, true) {}
};

}  // namespace

void RegisterListBoxClass() {
  RegisterControlClass(WC_LISTBOX, &ControlProc<ListBox>);
  // CS_SAVEBITS asks the system to keep the screen under the list, which suits a window shown
  // briefly.
  RegisterControlClass(kComboListClass, &ControlProc<DroppedList>, CS_SAVEBITS);
}

}  // namespace ui::internal
