// The menu loop: opening pop-ups from the bar or anywhere, following the
// mouse and keys until an item is chosen or the menu is cancelled, while the
// thread's other messages go on being dispatched.
#include "platform/ui/internal/menu_loop.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/window_dc.h"
#include "platform/ui/internal/control.h"
#include "platform/ui/internal/menu_object.h"
#include "platform/ui/internal/menu_paint.h"
#include "platform/ui/internal/tool_tips.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/win/cursor_position.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/message_filter.h"
#include "platform/win/message_queue.h"
#include "platform/win/nonclient.h"
#include "platform/win/paint.h"
#include "platform/win/post.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/system_info.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window_class.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// The pop-up window of an open menu: it paints the menu with one item lit.
class PopupWindow final : public ControlBase {
 public:
  // The menu's handle arrives as the creation parameter, which OpenPopup passes as the last
  // argument of CreateWindowEx.
  PopupWindow(HWND hwnd, const CREATESTRUCT& create)
      : ControlBase(hwnd, create), menu_(reinterpret_cast<HMENU>(create.lpCreateParams)) {}

  std::optional<LRESULT> Handle(UINT message, WPARAM, LPARAM) override {
    if (message == WM_MOUSEACTIVATE) return 3;  // MA_NOACTIVATE: the owner stays active
    return std::nullopt;
  }
  // The handle is resolved again at each paint, so the drawing follows the menu's present items,
  // and a handle that no longer resolves draws nothing.
  void Paint(HDC dc) override {
    if (std::shared_ptr<Menu> menu = MenuOf(menu_)) PaintPopupMenu(dc, *menu, lit_);
  }

  // Repaints at once through UpdateWindow instead of waiting for the queue, so the light keeps up
  // with the pointer. An unchanged item returns early, which spares a repaint of the whole window.
  void Light(int item) {
    if (item == lit_) return;
    lit_ = item;
    InvalidateRect(hwnd(), nullptr, FALSE);
    UpdateWindow(hwnd());
  }

 private:
  const HMENU menu_;
  int lit_ = -1;
};

// One open pop-up. Its index in levels_ is its depth: 0 hangs from the bar or stands alone, and
// each further one belongs to the selected item of the level before it. `selected` is a position
// in the menu, -1 for none.
struct Level {
  HMENU menu;
  HWND window;
  int selected = -1;
};

// The state of one menu run, living on RunMenu's stack. Handlers of the messages it sends can call
// back through `current`, end the menu or destroy the owner, so the methods set their state before
// sending and test the owner again afterwards.
class Tracker {
 public:
  Tracker(HWND owner, HMENU bar, bool notify) : owner_(owner), bar_(bar), notify_(notify) {}

  // Runs the loop; the chosen command, 0 when cancelled.
  UINT Run();
  void OpenBarItem(int index, bool select_first);
  void OpenPopup(HMENU menu, POINT corner, int position, const RECT* beside);
  void Cancel() { ended_ = true; }
  // Chooses a command of the bar itself (an item without a pop-up).
  void ChooseBarCommand(const MenuItem& item) { Choose(item); }
  // The press that opened a bar item is still down.
  void NotePress(int bar_item) { pressed_bar_item_ = bar_item; }
  bool ended() const { return ended_; }
  UINT chosen() const { return chosen_; }
  // The index is stored before the redraw, because whoever paints the bar during WM_NCPAINT learns
  // the lit item from HighlightedBarItem, which reads it here.
  void HighlightBar(int index) {
    bar_item_ = index;
    RedrawBar();
  }

  HWND owner() const { return owner_; }
  int bar_item() const { return bar_item_; }
  std::vector<HWND> Windows() const {
    std::vector<HWND> windows;
    for (const Level& level : levels_) windows.push_back(level.window);
    return windows;
  }
  // The open pop-up window that shows `menu`, or null.
  HWND WindowOf(HMENU menu) const {
    for (const Level& level : levels_) {
      if (level.menu == menu) return level.window;
    }
    return nullptr;
  }

 private:
  struct Hit {
    int level = -1;  // -1: the bar (see bar_item); -2: nowhere
    int item = -1;
  };
  Hit Where(POINT screen) const;
  RECT BarRect() const;  // screen coordinates
  // A wParam of 1 asks for the whole frame, so the item that loses the highlight is redrawn
  // together with the one that gains it.
  void RedrawBar() {
    if (bar_ && IsWindow(owner_)) SendMessage(owner_, WM_NCPAINT, 1, 0);
  }
  void CloseFrom(std::size_t level);
  void Select(std::size_t level, int item);
  void OpenSelected(std::size_t level, bool select_first);
  void Choose(const MenuItem& item);
  int NextSelectable(const Menu& menu, int from, int step) const;
  void Mouse(const MSG& msg);
  void EnterIdle();
  void Key(UINT key);
  void Character(char character);

  const HWND owner_;
  // Null for a menu opened by TrackPopupMenu; the bar branches of the mouse and key handling then
  // do nothing.
  const HMENU bar_;
  // False holds back the notices to the owner: WM_INITMENUPOPUP, WM_MENUSELECT and WM_ENTERIDLE
  // here, and those RunMenu sends around the loop.
  const bool notify_;
  int bar_item_ = -1;
  int pressed_bar_item_ = -1;  // a bar item opened by the press that is still down
  std::vector<Level> levels_;
  bool ended_ = false;
  UINT chosen_ = 0;
};

// Null unless a menu runs on this thread. RunMenu sets and clears it, and it points at a local
// there, so it must not be kept beyond a call.
thread_local Tracker* current = nullptr;

// The layout is relative to the window's corner, hence the shift to screen coordinates. Without a
// bar or a layout the result is an empty rectangle, which no point hits.
RECT Tracker::BarRect() const {
  winlayer::NonClientLayout layout;
  RECT window{};
  if (!bar_ || !winlayer::LayOutNonClient(owner_, layout) || !GetWindowRect(owner_, &window)) return RECT{};
  RECT bar = layout.menu_bar;
  OffsetRect(&bar, window.left, window.top);
  return bar;
}

Tracker::Hit Tracker::Where(POINT screen) const {
  // Deepest level first, because a submenu overlaps its parent by a few pixels. With a parent
  // spanning x 100 to 220 and its submenu starting at 217, a point at 218 lies in both and must go
  // to the submenu.
  for (int level = static_cast<int>(levels_.size()) - 1; level >= 0; --level) {
    RECT rect{};
    GetWindowRect(levels_[static_cast<std::size_t>(level)].window, &rect);
    if (!PtInRect(&rect, screen)) continue;
    std::shared_ptr<Menu> menu = MenuOf(levels_[static_cast<std::size_t>(level)].menu);
    return Hit{level, menu ? PopupItemAt(*menu, POINT{screen.x - rect.left, screen.y - rect.top}) : -1};
  }
  const RECT bar = BarRect();
  // A point on the bar but beside its items still gives level -1, with item -1. A press there
  // neither opens nor cancels, unlike one at level -2.
  if (std::shared_ptr<Menu> menu = MenuOf(bar_); menu && PtInRect(&bar, screen)) {
    return Hit{-1, MenuBarItemAt(*menu, RECT{0, 0, bar.right - bar.left, bar.bottom - bar.top},
                                 POINT{screen.x - bar.left, screen.y - bar.top})};
  }
  return Hit{-2, -1};
}

void Tracker::CloseFrom(std::size_t level) {
  // Closes the deepest first and takes each level off the list before destroying its window, so
  // code that runs during the destruction no longer finds it in levels_. CloseFrom(0) closes them
  // all.
  while (levels_.size() > level) {
    const HWND window = levels_.back().window;
    levels_.pop_back();
    if (IsWindow(window)) DestroyWindow(window);
  }
}

void Tracker::OpenPopup(HMENU menu, POINT corner, int position, const RECT* beside) {
  // Sent before the menu is looked up and measured, so the owner can still fill or change it. The
  // handler may also destroy the menu or the owner, which the test below catches.
  if (notify_)
    SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(static_cast<WORD>(position), FALSE));
  std::shared_ptr<Menu> object = MenuOf(menu);
  if (!object || !IsWindow(owner_)) return;
  const SIZE size = PopupMenuSize(*object);
  const LONG screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
  // Kept on the screen: a pop-up that would pass the right edge opens to the
  // left of its parent item, one that would pass the bottom moves up.
  if (corner.x + size.cx > screen_width) corner.x = beside ? beside->left - size.cx : screen_width - size.cx;
  if (corner.y + size.cy > screen_height) corner.y = std::max<LONG>(screen_height - size.cy, 0);
  // Comes last, since the flip to the left can itself go negative: a parent at 150 and a width of
  // 200 give -50, which becomes 0.
  corner.x = std::max<LONG>(corner.x, 0);
  // Never active, as its owner stays: the keyboard and the pointer stay with the owner too.
  const HWND window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupMenuClass, "", WS_POPUP,
                                     corner.x, corner.y, size.cx, size.cy, owner_, nullptr, nullptr, menu);
  // No level is added on failure, so callers look at the size of levels_ before they select
  // anything in the new pop-up.
  if (!window) return;
  // Listed before it is shown, so the window already counts as part of the menu while it shows and
  // paints.
  levels_.push_back(Level{menu, window, -1});
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
}

void Tracker::OpenBarItem(int index, bool select_first) {
  std::shared_ptr<Menu> bar = MenuOf(bar_);
  if (!bar || index < 0 || index >= static_cast<int>(bar->items.size())) return;
  CloseFrom(0);
  // The highlight moves even when the item has no pop-up or is greyed; then nothing opens and
  // levels_ stays empty.
  HighlightBar(index);
  // A copy, because OpenPopup lets the owner run code that may change the bar's items, and
  // item.popup is read again after it.
  const MenuItem item = bar->items[static_cast<std::size_t>(index)];
  if (!(item.flags & MF_POPUP) || (item.flags & (MF_GRAYED | MF_DISABLED))) return;
  const RECT bar_rect = BarRect();
  std::vector<RECT> items =
      LayOutMenuBar(*bar, RECT{0, 0, bar_rect.right - bar_rect.left, bar_rect.bottom - bar_rect.top});
  const RECT& at = items[static_cast<std::size_t>(index)];
  // The items were laid out in a bar starting at 0,0, so the bar's screen corner is added back.
  // The pop-up hangs from the item's lower left corner.
  OpenPopup(item.popup, POINT{bar_rect.left + at.left, bar_rect.top + at.bottom}, index, nullptr);
  if (select_first && !levels_.empty()) {
    // Starting from -1 with step 1 makes item 0 the first candidate.
    if (std::shared_ptr<Menu> popup = MenuOf(item.popup)) Select(0, NextSelectable(*popup, -1, 1));
  }
}

// Moves a level's selection: deeper pop-ups belong to the old item and close first, then the new
// item is stored, lit and reported. An item of -1 clears the light without a report. It closes the
// submenu even when the item is unchanged, so Mouse compares before calling.
void Tracker::Select(std::size_t level, int item) {
  if (level >= levels_.size()) return;
  CloseFrom(level + 1);
  Level& l = levels_[level];
  l.selected = item;
  if (auto window = StateOf<PopupWindow>(l.window)) window->Light(item);
  std::shared_ptr<Menu> menu = MenuOf(l.menu);
  if (notify_ && menu && item >= 0 && item < static_cast<int>(menu->items.size())) {
    const MenuItem& chosen = menu->items[static_cast<std::size_t>(item)];
    const UINT flags = chosen.flags | MF_HILITE;
    // WM_MENUSELECT names an item that opens a pop-up by its position, and a command by its id.
    const WORD what = (chosen.flags & MF_POPUP) ? static_cast<WORD>(item) : static_cast<WORD>(chosen.id);
    SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(what, static_cast<WORD>(flags)), reinterpret_cast<LPARAM>(l.menu));
  }
}

// Opens the pop-up of the level's selected item, to the right of it.
void Tracker::OpenSelected(std::size_t level, bool select_first) {
  if (level >= levels_.size()) return;
  // A copy, so it stays valid while levels_ shrinks and grows in the calls below.
  const Level l = levels_[level];
  std::shared_ptr<Menu> menu = MenuOf(l.menu);
  if (!menu || l.selected < 0) return;
  const MenuItem item = menu->items[static_cast<std::size_t>(l.selected)];
  if (!(item.flags & MF_POPUP) || (item.flags & (MF_GRAYED | MF_DISABLED))) return;
  // Mouse calls this on every move inside a pop-up; without the test the submenu would close and
  // reopen under a pointer resting on its item.
  if (levels_.size() > level + 1 && levels_[level + 1].menu == item.popup) return;  // open already
  CloseFrom(level + 1);
  RECT window{};
  GetWindowRect(l.window, &window);
  const RECT row = LayOutPopupMenu(*menu)[static_cast<std::size_t>(l.selected)];
  // Overlaps the parent by 3 pixels and starts 3 above the row: a window with right edge 220 and
  // top 50 and a row at 23 give the corner 217,70. The parent's rectangle goes along so that
  // OpenPopup can flip to its left side.
  OpenPopup(item.popup, POINT{window.right - 3, window.top + row.top - 3}, l.selected, &window);
  if (select_first && levels_.size() > level + 1) {
    if (std::shared_ptr<Menu> popup = MenuOf(item.popup)) Select(level + 1, NextSelectable(*popup, -1, 1));
  }
}

void Tracker::Choose(const MenuItem& item) {
  // A refusal leaves the loop running, so callers may pass whatever item was hit: releasing on a
  // separator, a greyed item or a submenu title keeps the menu open.
  if (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) return;
  chosen_ = item.id;
  ended_ = true;
}

int Tracker::NextSelectable(const Menu& menu, int from, int step) const {
  const int count = static_cast<int>(menu.items.size());
  for (int k = 1; k <= count; ++k) {
    // Wraps both ways; the added count makes up for the negative remainder in C++. With 5 items,
    // from 0 and step -1, -1 % 5 is -1, plus 5 is 4, the last item. `from` itself is tried last
    // when it is a valid position, so a lone selectable item finds itself again. An empty menu
    // skips the loop, and so the division by zero.
    const int i = ((from + k * step) % count + count) % count;
    if (IsSelectable(menu.items[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

void Tracker::Mouse(const MSG& msg) {
  // msg.pt is in screen coordinates for client and non-client messages alike, so both kinds share
  // the cases below.
  const Hit hit = Where(msg.pt);
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (hit.level >= 0) {
        const auto level = static_cast<std::size_t>(hit.level);
        // An item of -1 takes the light off and closes deeper pop-ups. A pointer outside all the
        // pop-ups leaves the selection as it is.
        if (hit.item != levels_[level].selected) Select(level, hit.item);
        OpenSelected(level, false);
      } else if (hit.level == -1 && hit.item >= 0 && hit.item != bar_item_ && !levels_.empty()) {
        OpenBarItem(hit.item, false);
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      if (hit.level == -2) {
        Cancel();  // a click outside closes the menu (and is not passed on)
      } else if (hit.level == -1 && hit.item >= 0) {
        if (hit.item == bar_item_ && !levels_.empty()) {
          Cancel();  // a click on the open menu's title closes it
        } else {
          OpenBarItem(hit.item, false);
          // Set after the opening, so that the matching release can choose a command that sits on
          // the bar itself.
          pressed_bar_item_ = hit.item;
        }
      }
      return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
      // Pop-up items are chosen on release, whichever button it was; a press inside a pop-up does
      // nothing. This lets one drag from the bar to an item choose it.
      if (hit.level >= 0 && hit.item >= 0) {
        std::shared_ptr<Menu> menu = MenuOf(levels_[static_cast<std::size_t>(hit.level)].menu);
        if (menu) Choose(menu->items[static_cast<std::size_t>(hit.item)]);
      } else if (hit.level == -1 && hit.item >= 0 && hit.item == pressed_bar_item_) {
        // A command on the bar itself acts on release.
        if (std::shared_ptr<Menu> bar = MenuOf(bar_)) Choose(bar->items[static_cast<std::size_t>(hit.item)]);
      }
      // Cleared by every release, so a later release over the same bar item without a new press
      // there chooses nothing.
      pressed_bar_item_ = -1;
      return;
    default:
      return;
  }
}

void Tracker::Key(UINT key) {
  std::shared_ptr<Menu> bar = MenuOf(bar_);
  const int bar_count = bar ? static_cast<int>(bar->items.size()) : 0;
  switch (key) {
    case VK_MENU:
    case VK_F10:
      Cancel();
      return;
    case VK_ESCAPE:
      // Escape goes back one step at a time: a submenu to its parent, the first pop-up to the bar,
      // and the bar alone, or a pop-up without a bar, to the end of the menu.
      if (levels_.size() > 1) {
        CloseFrom(levels_.size() - 1);
      } else if (levels_.size() == 1 && bar) {
        CloseFrom(0);  // back to the bar, still highlighted
      } else {
        Cancel();
      }
      return;
    case VK_LEFT:
      if (levels_.size() > 1) {
        CloseFrom(levels_.size() - 1);
      } else if (bar && bar_count > 0) {
        const bool open = !levels_.empty();
        // The count is added before the remainder so that item 0 wraps: of 4 items, (0 - 1 + 4) %
        // 4 is 3.
        const int previous = (bar_item_ - 1 + bar_count) % bar_count;
        // An open menu stays open on its neighbour, with the first selectable item lit; a closed
        // bar only moves its highlight.
        open ? OpenBarItem(previous, true) : HighlightBar(previous);
      }
      return;
    case VK_RIGHT: {
      if (!levels_.empty()) {
        const Level& top = levels_.back();
        std::shared_ptr<Menu> menu = MenuOf(top.menu);
        // A selected item with a pop-up takes the key even when it is greyed and OpenSelected
        // declines; the bar does not move on then.
        if (menu && top.selected >= 0 && (menu->items[static_cast<std::size_t>(top.selected)].flags & MF_POPUP)) {
          OpenSelected(levels_.size() - 1, true);
          return;
        }
      }
      if (bar && bar_count > 0) {
        const bool open = !levels_.empty();
        const int next = (bar_item_ + 1) % bar_count;
        open ? OpenBarItem(next, true) : HighlightBar(next);
      }
      return;
    }
    case VK_UP:
    case VK_DOWN: {
      // On the bare bar both arrows open the highlighted item's pop-up and select its first
      // selectable item.
      if (levels_.empty()) {
        if (bar && bar_item_ >= 0) OpenBarItem(bar_item_, true);
        return;
      }
      Level& top = levels_.back();
      if (std::shared_ptr<Menu> menu = MenuOf(top.menu)) {
        // Up with nothing selected starts from 0, so the step back wraps to the last item: 4 of 5.
        // Starting from -1 would give 3 and pass over the last. Down starts from -1 and reaches
        // item 0.
        Select(levels_.size() - 1,
               NextSelectable(*menu, top.selected < 0 && key == VK_UP ? 0 : top.selected, key == VK_UP ? -1 : 1));
      }
      return;
    }
    case VK_RETURN: {
      if (levels_.empty()) {
        if (!bar || bar_item_ < 0) return;
        const MenuItem& item = bar->items[static_cast<std::size_t>(bar_item_)];
        (item.flags & MF_POPUP) ? OpenBarItem(bar_item_, true) : Choose(item);
        return;
      }
      const Level top = levels_.back();
      std::shared_ptr<Menu> menu = MenuOf(top.menu);
      if (!menu || top.selected < 0) return;
      // Copied, since opening the submenu lets the owner change the items.
      const MenuItem item = menu->items[static_cast<std::size_t>(top.selected)];
      (item.flags & MF_POPUP) ? OpenSelected(levels_.size() - 1, true) : Choose(item);
      return;
    }
    default:
      return;
  }
}

void Tracker::Character(char character) {
  // While no pop-up is open the letters belong to the bar, afterwards to the deepest pop-up. A
  // letter without a match beeps and leaves the menu as it was.
  if (levels_.empty()) {
    std::shared_ptr<Menu> bar = MenuOf(bar_);
    const int index = bar ? MnemonicItem(*bar, character, bar_item_) : -1;
    if (index < 0) {
      MessageBeep(0);
      return;
    }
    const MenuItem& item = bar->items[static_cast<std::size_t>(index)];
    (item.flags & MF_POPUP) ? OpenBarItem(index, true) : Choose(item);
    return;
  }
  const Level top = levels_.back();
  std::shared_ptr<Menu> menu = MenuOf(top.menu);
  const int index = menu ? MnemonicItem(*menu, character, top.selected) : -1;
  if (index < 0) {
    MessageBeep(0);
    return;
  }
  // Selected before the test for a shared mnemonic, so that the next press searches on from this
  // item.
  Select(levels_.size() - 1, index);
  // A mnemonic that several items share only moves on to the next of them:
  // the user presses it again, or Enter.
  if (MnemonicItem(*menu, character, index) != index) return;
  const MenuItem item = menu->items[static_cast<std::size_t>(index)];
  (item.flags & MF_POPUP) ? OpenSelected(levels_.size() - 1, true) : Choose(item);
}

// The queue ran empty: the program hears that the menu waits, in its own
// message processing first (the thread's message filter), else at the owner.
void Tracker::EnterIdle() {
  if (!notify_) return;
  // wParam says that a menu is waiting, and lParam carries the deepest pop-up's window, or null
  // while just the bar is lit.
  MSG idle{owner_,         WM_ENTERIDLE,
           MSGF_MENU,      reinterpret_cast<LPARAM>(levels_.empty() ? nullptr : levels_.back().window),
           GetTickCount(), POINT{}};
  GetCursorPos(&idle.pt);
  // A nonzero result means that a filter has handled the notice; the owner then does not get it.
  if (!CallMsgFilter(&idle, MSGF_MENU)) DispatchMessage(&idle);
}

UINT Tracker::Run() {
  // With the capture, mouse messages come to the owner even from outside its window, so a click
  // elsewhere can close the menu.
  SetCapture(owner_);
  MSG msg;
  while (!ended_) {
    // The message is left in the queue; the peek just tells whether GetMessage is about to wait,
    // which is the moment for the idle notice.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      EnterIdle();
      // The idle handler may have ended the menu or destroyed the owner; waiting in GetMessage
      // without this test could block with nothing left to do.
      if (ended_ || !IsWindow(owner_)) break;
    }
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    if (!IsWindow(owner_)) break;
    if (GetCapture() != owner_) {
      // Someone else took the mouse: the menu closes, the message goes on.
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      break;
    }
    const UINT m = msg.message;
    // Mouse messages in these ranges are consumed, so no window reacts to the pointer while the
    // menu is open. The wheel lies outside them and is dispatched as usual.
    if ((m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK)) {
      Mouse(msg);
      continue;
    }
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      Key(static_cast<UINT>(msg.wParam));
      TranslateMessage(&msg);  // for the mnemonic characters
      continue;
    }
    if (m == WM_CHAR || m == WM_SYSCHAR) {
      // Leaves out the space and the control characters that TranslateMessage makes of Enter,
      // Escape or Tab, which would otherwise beep as unknown mnemonics after Key had handled them.
      if (msg.wParam > ' ' && msg.wParam <= 0xFF) Character(static_cast<char>(msg.wParam));
      continue;
    }
    // The presses were consumed above, so their releases are dropped too; the owner sees neither
    // half.
    if (m == WM_KEYUP || m == WM_SYSKEYUP) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  CloseFrom(0);
  // Reset before the redraw: `current` is still set here, and painting has to find no lit item.
  bar_item_ = -1;
  RedrawBar();
  if (GetCapture() == owner_) ReleaseCapture();
  return chosen_;
}

// Runs a menu for `owner` from its first state (set up by `start`) to the end,
// with the owner told around it; posts or returns the choice.
template <class Start>
UINT RunMenu(HWND owner, HMENU bar, bool notify, bool is_popup, Start&& start) {
  // One menu at a time on a thread: a call made from a handler while a menu runs gets 0, the same
  // as a cancelled menu.
  if (current || !IsWindow(owner)) return 0;
  Tracker tracker(owner, bar, notify);
  // Set before the first notice, so that EndMenu, CurrentMenu and the bar's painting find this
  // menu from then on.
  current = &tracker;
  // The menu has the pointer now: tips of what lay under it go.
  PopToolTips();
  if (notify) SendMessage(owner, WM_ENTERMENULOOP, is_popup ? TRUE : FALSE, 0);
  if (notify && bar && IsWindow(owner)) SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  UINT chosen = 0;
  if (IsWindow(owner)) {
    start(tracker);
    // `start` may settle the matter itself, by cancelling or by choosing a command on the bar; the
    // loop and its capture are then skipped.
    chosen = tracker.ended() ? tracker.chosen() : tracker.Run();
  }
  // Cleared before the closing notices, so a handler of WM_EXITMENULOOP can already open another
  // menu.
  current = nullptr;
  if (notify && IsWindow(owner)) {
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, MF_MENUCLOSED), 0);
    SendMessage(owner, WM_EXITMENULOOP, is_popup ? TRUE : FALSE, 0);
  }
  return chosen;
}

}  // namespace

void MouseMenu(HWND owner, POINT screen) {
  const HMENU bar = GetMenu(owner);
  std::shared_ptr<Menu> menu = MenuOf(bar);
  if (!menu) return;
  const UINT chosen = RunMenu(owner, bar, true, false, [&](Tracker& tracker) {
    winlayer::NonClientLayout layout;
    RECT window{};
    if (!winlayer::LayOutNonClient(owner, layout) || !GetWindowRect(owner, &window)) return tracker.Cancel();
    // From screen to bar coordinates: with the window at x 200 and the bar 4 inside it, a click at
    // 260 is at 56 in the bar.
    const POINT in_bar{screen.x - window.left - layout.menu_bar.left, screen.y - window.top - layout.menu_bar.top};
    const RECT bar_rect{0, 0, layout.menu_bar.right - layout.menu_bar.left,
                        layout.menu_bar.bottom - layout.menu_bar.top};
    const int index = MenuBarItemAt(*menu, bar_rect, in_bar);
    if (index < 0) return tracker.Cancel();
    tracker.OpenBarItem(index, false);
    // The press that opened it is still down: its release on the same item
    // leaves the menu open (or, for a command on the bar, chooses it).
    tracker.NotePress(index);
  });
  // Posted, not sent, so the command runs from the owner's ordinary message processing after the
  // menu has gone. The high word 0 marks it as coming from a menu.
  if (chosen && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

void KeyMenu(HWND owner, char mnemonic) {
  const HMENU bar = GetMenu(owner);
  std::shared_ptr<Menu> menu = MenuOf(bar);
  if (!menu || menu->items.empty()) {
    // A bare Alt, passed as mnemonic 0, stays silent when there is no menu to enter.
    if (mnemonic) MessageBeep(0);
    return;
  }
  const UINT chosen = RunMenu(owner, bar, true, false, [&](Tracker& tracker) {
    if (!mnemonic) {
      tracker.HighlightBar(0);  // Alt alone: the bar's first item, nothing open yet
      return;
    }
    const int index = MnemonicItem(*menu, mnemonic, -1);
    if (index < 0) {
      MessageBeep(0);
      return tracker.Cancel();
    }
    const MenuItem item = menu->items[static_cast<std::size_t>(index)];
    if (!(item.flags & MF_POPUP)) {
      // A command on the bar is chosen without the loop ever running.
      tracker.ChooseBarCommand(item);
      if (!tracker.ended()) tracker.Cancel();  // a greyed command does nothing
      return;
    }
    tracker.OpenBarItem(index, true);
  });
  if (chosen && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

// -1 also while a menu runs for another owner, so other windows' bars show no highlight.
int HighlightedBarItem(HWND owner) { return current && current->owner() == owner ? current->bar_item() : -1; }

// Has to run before the first pop-up opens, since OpenPopup creates its windows from this class.
void RegisterPopupMenuClass() { RegisterControlClass(kPopupMenuClass, &ControlProc<PopupWindow>, CS_SAVEBITS); }

}  // namespace ui::internal

namespace internal = ui::internal;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  std::shared_ptr<internal::Menu> object = internal::MenuOf(menu);
  if (!object || !IsWindow(owner)) return FALSE;
  const SIZE size = internal::PopupMenuSize(*object);
  // x and y come in as the anchor point and leave as the upper left corner: a menu 120 wide at x
  // 300 starts at 240 when centred and at 180 when right-aligned.
  if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  const bool notify = !(flags & TPM_NONOTIFY);
  const UINT chosen = internal::RunMenu(owner, nullptr, notify, true, [&](internal::Tracker& tracker) {
    tracker.OpenPopup(menu, POINT{x, y}, 0, nullptr);
  });
  // The caller gets the id itself, 0 when cancelled, and no WM_COMMAND is posted. Without the flag
  // TRUE comes back even for a cancelled menu.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  std::shared_ptr<internal::Menu> object = internal::MenuOf(menu);
  if (!object || !rect || item >= object->items.size()) return FALSE;
  // An open pop-up showing this menu comes first; otherwise the menu has to be the window's own
  // bar. Either way the result is in screen coordinates, and `item` is a position, not an id.
  const HWND popup = internal::current ? internal::current->WindowOf(menu) : nullptr;
  if (popup) {
    RECT window{};
    GetWindowRect(popup, &window);
    *rect = internal::LayOutPopupMenu(*object)[item];
    OffsetRect(rect, window.left, window.top);
    return TRUE;
  }
  winlayer::NonClientLayout layout;
  RECT window{};
  if (GetMenu(hwnd) != menu || !winlayer::LayOutNonClient(hwnd, layout) || !GetWindowRect(hwnd, &window)) return FALSE;
  *rect = internal::LayOutMenuBar(*object, layout.menu_bar)[item];
  if (IsRectEmpty(rect)) return FALSE;
  OffsetRect(rect, window.left, window.top);
  return TRUE;
}

BOOL EndMenu() {
  if (!internal::current) return FALSE;
  // This only sets a flag, which Run tests between messages. As `current` belongs to the thread, a
  // menu running on another thread is not reached.
  internal::current->Cancel();
  PostMessage(internal::current->owner(), WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}

namespace ui {

OpenMenu CurrentMenu() {
  if (!internal::current) return {};
  // A snapshot: the window list is copied, outermost pop-up first, and does not follow later
  // changes.
  return OpenMenu{internal::current->owner(), internal::current->bar_item(), internal::current->Windows()};
}

}  // namespace ui
