// What a list shows and how the user moves in it: the rows scrolled into
// view, the selection by mouse and keys, and the painting.
#include "platform/ui/internal/list_box_control.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/internal/combo_list.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/send.h"
#include "platform/win/window_state.h"

namespace ui::internal {

// The new top is clamped so that the last page stays full: with 10 items and 4 visible rows the
// largest top is 6, and a list that fits entirely stays at 0. Callers therefore pass unchecked
// values. When the top does not move, nothing is redrawn and the scroll bar is left alone, so code
// that changes the item count or the size must call UpdateScrollBar itself.
void ListBox::SetTop(int top) {
  top = std::clamp(top, 0, std::max(items_.count() - Visible(), 0));
  if (top == top_) return;
  top_ = top;
  UpdateScrollBar();
  Redraw();
}

// Scrolls as little as possible. With 4 visible rows and top 0, showing item 5 sets the top to 2,
// which makes it the bottom row.
void ListBox::ShowItem(int index) {
  if (!items_.Valid(index)) return;
  if (index < top_) SetTop(index);
  if (index >= top_ + Visible()) SetTop(index - Visible() + 1);
}

void ListBox::UpdateScrollBar() {
  if (!scrolls_) return;
  // Without LBS_DISABLENOSCROLL the bar shows only while the items do not fit.
  const bool keep = (Style() & LBS_DISABLENOSCROLL) != 0;
  if (!keep) ShowScrollBar(hwnd(), SB_VERT, items_.count() > Visible());
  // The range is 0 to count - 1 with a page of Visible() rows, so the largest position the bar
  // allows is count - Visible(), the same limit as in SetTop: 10 items and 4 rows give 9 - 4 + 1 =
  // 6.
  SCROLLINFO info{sizeof info,
                  SIF_ALL | (keep ? SIF_DISABLENOSCROLL : 0u),
                  0,
                  std::max(items_.count() - 1, 0),
                  static_cast<UINT>(Visible()),
                  top_,
                  0};
  SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
}

void ListBox::SelectOnly(int index) {
  for (int i = 0; i < items_.count(); ++i) items_.at(i).selected = i == index;
}

// Both ends are included and may come in either order, since the anchor can lie below the new row.
// Rows outside the range lose their selection.
void ListBox::SelectRange(int from, int to) {
  if (from > to) std::swap(from, to);
  for (int i = 0; i < items_.count(); ++i) items_.at(i).selected = i >= from && i <= to;
}

// A list dropped by a combo box stays silent here; its choice goes to the combo as kComboListChose
// instead.
void ListBox::NotifySelChange() {
  if (!dropped_ && (Style() & LBS_NOTIFY)) Notify(LBN_SELCHANGE);
}

// The common path for clicks, keys and typed characters. An invalid index changes nothing, so a
// click that hits no row can be passed straight in. The notification comes last, when the
// selection, caret and scroll position are already what the parent will find if it asks.
void ListBox::UserSelect(int index, bool extend, bool toggle) {
  if (!items_.Valid(index)) return;
  caret_ = index;
  // A single-selection list keeps its choice in current_ alone and ignores `extend` and `toggle`.
  // Choosing the same row again sends no notification.
  if (!Multiple()) {
    const bool changed = current_ != index;
    current_ = index;
    ShowItem(index);
    Redraw();
    if (changed) NotifySelChange();
    return;
  }
  // Toggling leaves the other rows as they are and wins over `extend` when both are set. A list
  // with LBS_MULTIPLESEL but not the extended style toggles on every selection.
  if (!Extended() || toggle) {
    if (toggle || !Extended()) items_.at(index).selected = !items_.at(index).selected;
    anchor_ = index;
  } else if (extend) {
    // The anchor stays put, so repeated Shift selections pivot on one row: with the anchor at 3,
    // extending to 6 selects 3..6, and then extending to 1 selects 1..3.
    SelectRange(anchor_, index);
  } else {
    SelectOnly(index);
    anchor_ = index;
  }
  ShowItem(index);
  Redraw();
  NotifySelChange();
}

void ListBox::KeyDown(WPARAM key) {
  const int count = items_.count();
  // An empty list must leave here, because the clamp below would get an upper bound of -1, less
  // than its lower bound.
  if (count == 0) return;
  const int from = Multiple() ? caret_ : std::max(current_, 0);
  int to = from;
  switch (key) {
    case VK_UP:
      to = from - 1;
      break;
    case VK_DOWN:
      // With nothing selected, `from` has been raised from -1 to 0, so Down must pick item 0
      // explicitly or it would skip to item 1.
      to = current_ < 0 && !Multiple() ? 0 : from + 1;
      break;
    case VK_PRIOR:
      // A page is one row less than the visible count, so one row of context remains: from item 5
      // with 4 visible rows, Page Up goes to item 2.
      to = from - (Visible() - 1);
      break;
    case VK_NEXT:
      to = from + (Visible() - 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = count - 1;
      break;
    case VK_SPACE:
      // Space toggles the caret row in a plain multiple list, or with Ctrl in an extended one;
      // without Ctrl an extended list selects that row alone. Single lists ignore it.
      if (Multiple()) UserSelect(caret_, false, !Extended() || GetKeyState(VK_CONTROL) < 0);
      return;
    default:
      return;
  }
  to = std::clamp(to, 0, count - 1);
  if (Multiple() && !Extended()) {
    caret_ = to;  // the caret moves; Space selects
    ShowItem(to);
    Redraw();
    return;
  }
  UserSelect(to, GetKeyState(VK_SHIFT) < 0, false);
}

void ListBox::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  Selected font(dc, Font());
  const HBRUSH background = ColoursFor(dc, WM_CTLCOLORLISTBOX);
  // Read after ColoursFor, so that a text colour set in the DC while answering WM_CTLCOLORLISTBOX
  // is the one used. A disabled list overrides it with grey.
  const COLORREF text_colour = IsWindowEnabled(hwnd()) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &client, background);
  SetBkMode(dc, TRANSPARENT);
  // One row more than Visible() is drawn to cover a row cut off at the bottom edge: top 2 and 4
  // visible rows out of 10 items draw 2 to 6.
  const int last = std::min(items_.count(), top_ + Visible() + 1);
  for (int i = top_; i < last; ++i) {
    const RECT rect = ItemRect(i);
    // The per-item flags count only in multiple lists; UserSelect does not update them for single
    // ones.
    const bool selected = Multiple() ? items_.at(i).selected : i == current_;
    if (Style() & LBS_OWNERDRAWFIXED) {
      DRAWITEMSTRUCT item{ODT_LISTBOX,
                          static_cast<UINT>(Id()),
                          static_cast<UINT>(i),
                          ODA_DRAWENTIRE,
                          (selected ? ODS_SELECTED : 0u) | (focused_ && i == caret_ ? ODS_FOCUS : 0u),
                          hwnd(),
                          dc,
                          rect,
                          items_.at(i).data};
      // The message is sent, not posted, because `item` lives on this stack frame. The owner draws
      // selection and focus too, as the loop skips its own drawing.
      if (const HWND parent = Parent()) SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      continue;
    }
    if (selected) FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_colour);
    RECT text = rect;
    text.left += 2;
    const std::string& item_text = items_.at(i).text;
    DrawTextA(dc, item_text.c_str(), static_cast<int>(item_text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((Style() & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (focused_ && i == caret_ && !dropped_) DrawFocusRect(dc, &rect);
  }
}

std::optional<LRESULT> ListBox::OnCreate() {
  UpdateScrollBar();
  return 0;
}

std::optional<LRESULT> ListBox::OnSetFont() {
  item_height_ = std::max<int>(FontCell(Font()).cy, 1);
  UpdateScrollBar();
  return std::nullopt;
}

std::optional<LRESULT> ListBox::OnSize() {
  // Setting the same top again re-clamps it: with 10 items and top 6, growing from 4 to 8 visible
  // rows moves the top to 2. UpdateScrollBar is still needed, since the page size may change while
  // the top does not.
  SetTop(top_);
  UpdateScrollBar();
  return 0;
}

std::optional<LRESULT> ListBox::OnSetFocus() {
  focused_ = true;
  Redraw();
  if (Style() & LBS_NOTIFY) Notify(LBN_SETFOCUS);
  return 0;
}

std::optional<LRESULT> ListBox::OnKillFocus() {
  focused_ = false;
  Redraw();
  if (Style() & LBS_NOTIFY) Notify(LBN_KILLFOCUS);
  return 0;
}

std::optional<LRESULT> ListBox::OnEnable() {
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (dropped_) {
    RECT client;
    GetClientRect(hwnd(), &client);
    if (!PtInRect(&client, p)) {
      SendMessage(combo_, kComboListDismissed, 0, 0);
      return 0;
    }
    // A press inside a dropped list only starts tracking; the choice is made when the button is
    // released.
    tracking_ = true;
    return 0;
  }
  if (GetFocus() != hwnd()) SetFocus(hwnd());
  UserSelect(ItemAt(p), (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
  // The notification sent by UserSelect runs the parent's code, which may destroy this window, so
  // the capture is taken only if it still exists.
  if (IsWindow(hwnd())) {
    tracking_ = true;
    SetCapture(hwnd());
  }
  return 0;
}

std::optional<LRESULT> ListBox::OnMouseMove(WPARAM, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int index = ItemAt(p);
  // A dropped list follows the pointer; a dragged single list too.
  if ((dropped_ || (tracking_ && !Multiple())) && index >= 0 && index != current_) {
    current_ = caret_ = index;
    Redraw();
    if (!dropped_) NotifySelChange();
  }
  return 0;
}

std::optional<LRESULT> ListBox::OnLButtonUp(WPARAM, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (dropped_) {
    const int index = ItemAt(p);
    if (index >= 0) {
      // No earlier press in the list is required, so one drag can begin elsewhere and end on a
      // row.
      SendMessage(combo_, kComboListChose, static_cast<WPARAM>(index), 0);
    } else if (tracking_) {
      RECT client;
      GetClientRect(hwnd(), &client);
      // Only a press that began in the list can dismiss it by a release outside; a release inside
      // the client area but on no row leaves it open.
      if (!PtInRect(&client, p)) SendMessage(combo_, kComboListDismissed, 0, 0);
    }
    tracking_ = false;
    return 0;
  }
  if (tracking_) {
    tracking_ = false;
    ReleaseCapture();
  }
  return 0;
}

std::optional<LRESULT> ListBox::OnLButtonDblClk(WPARAM, LPARAM lParam) {
  if (!dropped_ && (Style() & LBS_NOTIFY) && ItemAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) >= 0) {
    Notify(LBN_DBLCLK);
  }
  return 0;
}

std::optional<LRESULT> ListBox::OnCaptureChanged() {
  tracking_ = false;
  return 0;
}

std::optional<LRESULT> ListBox::OnMouseWheel(WPARAM wParam) {
  // The high word is signed: one notch forward (120) moves 3 rows up, and -240 moves 6 rows down.
  SetTop(top_ - static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * 3);
  return 0;
}

std::optional<LRESULT> ListBox::OnVScroll(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      SetTop(top_ - 1);
      break;
    case SB_LINEDOWN:
      SetTop(top_ + 1);
      break;
    case SB_PAGEUP:
      // At least one row, so that paging still moves a list showing a single row.
      SetTop(top_ - std::max(Visible() - 1, 1));
      break;
    case SB_PAGEDOWN:
      SetTop(top_ + std::max(Visible() - 1, 1));
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      SetTop(static_cast<SHORT>(HIWORD(wParam)));
      break;
    case SB_TOP:
      SetTop(0);
      break;
    case SB_BOTTOM:
      SetTop(items_.count());
      break;
    default:
      break;
  }
  return 0;
}

std::optional<LRESULT> ListBox::OnKeyDown(WPARAM wParam) {
  KeyDown(wParam);
  return 0;
}

std::optional<LRESULT> ListBox::OnChar(WPARAM wParam) {
  // Control characters such as Tab, Enter and Escape also arrive as WM_CHAR and must not start a
  // search.
  if (wParam < 0x20 || wParam > 0xFF) return 0;
  const char typed = static_cast<char>(wParam);
  const int found = items_.Find(Multiple() ? caret_ : current_, std::string_view(&typed, 1), false);
  if (found >= 0) UserSelect(found, false, false);
  return 0;
}

}  // namespace ui::internal
