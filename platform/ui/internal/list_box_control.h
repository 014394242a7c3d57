// The "ListBox" control behind the class (see list_box.h): its state, and the
// members its files share: list_box.cpp takes the list's messages,
// list_box_view.cpp shows the items and follows the mouse and the keys.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "platform/ui/internal/control.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/item_list.h"
#include "platform/ui/list_box.h"
#include "platform/win/paint.h"
#include "platform/win/rect.h"
#include "platform/win/window_position.h"

namespace ui::internal {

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

}  // namespace ui::internal
