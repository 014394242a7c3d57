// The "ListBox" class, and "ComboLBox", the same list dropped down by a combo
// box.
#include "platform/ui/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/ui/internal/combo_list.h"
#include "platform/ui/internal/control.h"
#include "platform/win/window_class.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/item_list.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

class ListBox : public ControlBase {
 public:
  ListBox(HWND hwnd, const CREATESTRUCT& create, bool dropped)
      : ControlBase(hwnd, create),
        dropped_(dropped),
        scrolls_((create.style & WS_VSCROLL) != 0),
        combo_(dropped ? reinterpret_cast<HWND>(create.lpCreateParams) : nullptr) {
    item_height_ = std::max<int>(FontCell(Font()).cy, 1);
  }
  ListBox(HWND hwnd, const CREATESTRUCT& create) : ListBox(hwnd, create, false) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The LB_ messages; Handle takes the window messages.
  std::optional<LRESULT> ListMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One member per message that Handle does more for than return a value.
  std::optional<LRESULT> OnCreate();
  std::optional<LRESULT> OnSetFont();
  std::optional<LRESULT> OnSize();
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnKillFocus();
  std::optional<LRESULT> OnEnable();
  std::optional<LRESULT> OnLButtonDown(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnMouseMove(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnLButtonUp(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnLButtonDblClk(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnCaptureChanged();
  std::optional<LRESULT> OnMouseWheel(WPARAM wParam);
  std::optional<LRESULT> OnVScroll(WPARAM wParam);
  std::optional<LRESULT> OnKeyDown(WPARAM wParam);
  std::optional<LRESULT> OnChar(WPARAM wParam);
  std::optional<LRESULT> OnDeleteString(WPARAM wParam);
  std::optional<LRESULT> OnResetContent();
  std::optional<LRESULT> OnSetCurSel(WPARAM wParam);
  std::optional<LRESULT> OnSetSel(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetSel(WPARAM wParam);
  std::optional<LRESULT> OnGetSelCount();
  std::optional<LRESULT> OnGetSelItems(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetText(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetTextLen(WPARAM wParam);
  std::optional<LRESULT> OnFindString(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSelectString(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnGetItemData(WPARAM wParam);
  std::optional<LRESULT> OnSetItemData(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetTopIndex(WPARAM wParam);
  std::optional<LRESULT> OnGetItemRect(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnSetItemHeight(WPARAM, LPARAM lParam);
  std::optional<LRESULT> OnSetCaretIndex(WPARAM wParam);
  std::optional<LRESULT> OnItemFromPoint(WPARAM, LPARAM lParam);

  bool Multiple() const { return Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
  bool Extended() const { return Style() & LBS_EXTENDEDSEL; }
  int Visible() const {
    RECT client;
    GetClientRect(hwnd(), &client);
    return std::max<int>((client.bottom - client.top) / item_height_, 1);
  }
  RECT ItemRect(int index) const {
    RECT client;
    GetClientRect(hwnd(), &client);
    const int top = (index - top_) * item_height_;
    return RECT{client.left, top, client.right, top + item_height_};
  }
  int ItemAt(POINT p) const {
    RECT client;
    GetClientRect(hwnd(), &client);
    if (!PtInRect(&client, p)) return -1;
    const int index = top_ + p.y / item_height_;
    return items_.Valid(index) ? index : -1;
  }

  void SetTop(int top);
  void ShowItem(int index);
  void UpdateScrollBar();
  void Redraw() {
    if (!(Style() & LBS_NOREDRAW)) InvalidateRect(hwnd(), nullptr, FALSE);
  }
  // The user's moves: select `index` (single, or only it in an extended
  // list), move the caret there, tell the parent.
  void UserSelect(int index, bool extend, bool toggle);
  void SelectOnly(int index);
  void SelectRange(int from, int to);
  void NotifySelChange();
  void KeyDown(WPARAM key);
  void Paint(HDC dc) override;
  int Insert(int index, std::string text, bool sorted);

  const bool dropped_;  // a combo box's drop-down list
  const bool scrolls_;  // created with WS_VSCROLL: the bar may come and go
  const HWND combo_;
  ItemList items_;
  int current_ = -1;  // the selection of a single-selection list
  int caret_ = 0;     // the item with the focus rectangle
  int anchor_ = 0;    // where a Shift selection of an extended list starts
  int top_ = 0;
  int item_height_ = 13;
  bool focused_ = false;
  bool tracking_ = false;
};

void ListBox::SetTop(int top) {
  top = std::clamp(top, 0, std::max(items_.count() - Visible(), 0));
  if (top == top_) return;
  top_ = top;
  UpdateScrollBar();
  Redraw();
}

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

void ListBox::SelectRange(int from, int to) {
  if (from > to) std::swap(from, to);
  for (int i = 0; i < items_.count(); ++i) items_.at(i).selected = i >= from && i <= to;
}

void ListBox::NotifySelChange() {
  if (!dropped_ && (Style() & LBS_NOTIFY)) Notify(LBN_SELCHANGE);
}

void ListBox::UserSelect(int index, bool extend, bool toggle) {
  if (!items_.Valid(index)) return;
  caret_ = index;
  if (!Multiple()) {
    const bool changed = current_ != index;
    current_ = index;
    ShowItem(index);
    Redraw();
    if (changed) NotifySelChange();
    return;
  }
  if (!Extended() || toggle) {
    if (toggle || !Extended()) items_.at(index).selected = !items_.at(index).selected;
    anchor_ = index;
  } else if (extend) {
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
  if (count == 0) return;
  const int from = Multiple() ? caret_ : std::max(current_, 0);
  int to = from;
  switch (key) {
    case VK_UP:
      to = from - 1;
      break;
    case VK_DOWN:
      to = current_ < 0 && !Multiple() ? 0 : from + 1;
      break;
    case VK_PRIOR:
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

int ListBox::Insert(int index, std::string text, bool sorted) {
  const int at = sorted ? items_.Add(std::move(text), true) : items_.Insert(index, std::move(text));
  if (at < 0) return static_cast<int>(LB_ERR);
  if (current_ >= at) ++current_;
  UpdateScrollBar();
  Redraw();
  return at;
}

void ListBox::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  Selected font(dc, Font());
  const HBRUSH background = ColoursFor(dc, WM_CTLCOLORLISTBOX);
  const COLORREF text_colour = IsWindowEnabled(hwnd()) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &client, background);
  SetBkMode(dc, TRANSPARENT);
  const int last = std::min(items_.count(), top_ + Visible() + 1);
  for (int i = top_; i < last; ++i) {
    const RECT rect = ItemRect(i);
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
    tracking_ = true;
    return 0;
  }
  if (GetFocus() != hwnd()) SetFocus(hwnd());
  UserSelect(ItemAt(p), (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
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
      SendMessage(combo_, kComboListChose, static_cast<WPARAM>(index), 0);
    } else if (tracking_) {
      RECT client;
      GetClientRect(hwnd(), &client);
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
  if (wParam < 0x20 || wParam > 0xFF) return 0;
  const char typed = static_cast<char>(wParam);
  const int found = items_.Find(Multiple() ? caret_ : current_, std::string_view(&typed, 1), false);
  if (found >= 0) UserSelect(found, false, false);
  return 0;
}

std::optional<LRESULT> ListBox::OnDeleteString(WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  const int left = items_.Remove(index);
  if (left < 0) return LB_ERR;
  if (current_ == index) current_ = -1;
  if (current_ > index) --current_;
  caret_ = std::clamp(caret_, 0, std::max(left - 1, 0));
  SetTop(top_);
  UpdateScrollBar();
  Redraw();
  return left;
}

std::optional<LRESULT> ListBox::OnResetContent() {
  items_.Clear();
  current_ = -1;
  caret_ = anchor_ = top_ = 0;
  UpdateScrollBar();
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnSetCurSel(WPARAM wParam) {
  if (Multiple()) return LB_ERR;
  const int index = static_cast<int>(wParam);
  current_ = items_.Valid(index) ? index : -1;
  if (current_ >= 0) {
    caret_ = current_;
    ShowItem(current_);
  }
  Redraw();
  return current_ >= 0 || index == -1 ? current_ : LB_ERR;
}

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
  for (int i = 0; i < items_.count() && written < static_cast<int>(wParam); ++i) {
    if (items_.at(i).selected) out[written++] = i;
  }
  return written;
}

std::optional<LRESULT> ListBox::OnGetText(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  if (!items_.Valid(index) || !lParam) return LB_ERR;
  const std::string& text = items_.at(index).text;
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
  if (LOWORD(lParam) == 0) return LB_ERR;
  item_height_ = LOWORD(lParam);
  UpdateScrollBar();
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnSetCaretIndex(WPARAM wParam) {
  if (!items_.Valid(static_cast<int>(wParam))) return LB_ERR;
  caret_ = static_cast<int>(wParam);
  ShowItem(caret_);
  Redraw();
  return 0;
}

std::optional<LRESULT> ListBox::OnItemFromPoint(WPARAM, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int index = ItemAt(p);
  if (index >= 0) return MAKELONG(static_cast<WORD>(index), 0);
  return MAKELONG(static_cast<WORD>(std::max(items_.count() - 1, 0)), 1);
}

std::optional<LRESULT> ListBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_SETFONT:
      return OnSetFont();
    case WM_SIZE:
      return OnSize();
    case WM_GETDLGCODE:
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
      return Insert(-1, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", (Style() & LBS_SORT) != 0);
    case LB_INSERTSTRING:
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

class DroppedList final : public ListBox {
 public:
  DroppedList(HWND hwnd, const CREATESTRUCT& create) : ListBox(hwnd, create, true) {}
};

}  // namespace

void RegisterListBoxClass() {
  RegisterControlClass(WC_LISTBOX, &ControlProc<ListBox>);
  RegisterControlClass(kComboListClass, &ControlProc<DroppedList>, CS_SAVEBITS);
}

}  // namespace ui::internal
