// TMDIClient: the MDI client window, its WM_MDI* handling and the Window menu.
#include "platform/owl/mdi_client.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/owl/mdi_child.h"
#include "platform/owl/mdi_frame.h"
#include "platform/ui/menu.h"
#include "platform/win/paint.h"
#include "platform/win/send.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace {

// MdiCreate adds these bits to whatever style the caller gives, so each child has a caption, a
// sizing border and both boxes.
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION | WS_THICKFRAME |
                              WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// How far each cascaded child lies from the one before: its caption and top border.
int CascadeStep(HWND child) {
  // The adjusted rectangle grows outwards from an empty one, so its top comes out negative; a top
  // of -23 gives a step of 23.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, child ? static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) : kChildStyle, FALSE,
                     WS_EX_MDICHILD);
  return -frame.top;
}

// A child takes the maximised state of the one before only when it can be
// maximised: a fixed-size child (no maximise box) stays as it is, on top.
bool CanMaximize(HWND child) { return (GetWindowLong(child, GWL_STYLE) & WS_MAXIMIZEBOX) != 0; }

// The maximised state passes on because a maximised child hides the others.
// One that answers its maximising by moving into a pane of the client hides
// nothing, so the children beside it keep their own state when activated.
bool HidesTheOthers(HWND client, HWND child) {
  // Minimised, normal and null children all end here, so callers may pass active_ without checking
  // it.
  if (!child || !::IsZoomed(child)) return false;
  RECT area{}, outer{};
  ::GetClientRect(client, &area);
  ::GetWindowRect(child, &outer);
  POINT corner{outer.left, outer.top};
  ::ScreenToClient(client, &corner);
  // The child must cover the whole client area. In a 400 by 300 client, a child at (-4, -4) sized
  // 408 by 308 reaches (404, 304) and counts; one at (200, 0) does not.
  return corner.x <= area.left && corner.y <= area.top && corner.x + (outer.right - outer.left) >= area.right &&
         corner.y + (outer.bottom - outer.top) >= area.bottom;
}

}  // namespace

TMDIClient::TMDIClient(TModule* module) { Init(module); }

void TMDIClient::Init(TModule* module) {
  TWindow::Init(nullptr, nullptr, module);
  // A second Init still runs TWindow::Init but leaves the attributes below as they are, so changes
  // made to them in between survive.
  if (mdi_initialised_) return;
  mdi_initialised_ = true;
  Attr.Style = WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  Attr.X = Attr.Y = Attr.W = Attr.H = 0;
  Attr.Id = 0xFF01;
}

TMDIClient::~TMDIClient() = default;

// clang-format off
DEFINE_RESPONSE_TABLE1(TMDIClient, TWindow)
  EV_COMMAND(CM_CASCADECHILDREN, CmCascadeChildren),
  EV_COMMAND(CM_TILECHILDREN, CmTileChildren),
  EV_COMMAND(CM_TILECHILDRENHORIZ, CmTileChildrenHoriz),
  EV_COMMAND(CM_ARRANGEICONS, CmArrangeIcons),
  EV_COMMAND(CM_CLOSECHILDREN, CmCloseChildren),
  EV_COMMAND(CM_CREATECHILD, CmCreateChild),
  EV_WM_SIZE,
END_RESPONSE_TABLE;
// clang-format on

void TMDIClient::GetWindowClass(WNDCLASS& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Win32 takes a system colour as a class brush when it is given as the colour's index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_APPWORKSPACE + 1));
}

// The result is null when the active window's object is not a TMDIChild, even though active_ is
// set.
TMDIChild* TMDIClient::GetActiveMDIChild() const { return dynamic_cast<TMDIChild*>(GetWindowPtr(active_)); }

bool TMDIClient::IsChildMaximized() const { return active_ && ::IsZoomed(active_); }

std::vector<HWND> TMDIClient::ChildWindows(bool all) const {
  std::vector<HWND> children;
  for (HWND child = GetWindow(HWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Other windows may also live in the client; only those made with the MDI child style count.
    if (!(GetWindowLong(child, GWL_EXSTYLE) & WS_EX_MDICHILD)) continue;
    if (all || ::IsWindowVisible(child)) children.push_back(child);
  }
  return children;
}

std::vector<HWND> TMDIClient::ChildrenInOrder() {
  // Handles of destroyed or reparented windows are dropped here, on use, so MdiDestroy need not
  // touch made_. Hidden children stay in the list and return to their old place when shown again.
  made_.erase(std::remove_if(made_.begin(), made_.end(),
                             [this](HWND h) { return !::IsWindow(h) || ::GetParent(h) != HWindow; }),
              made_.end());
  std::vector<HWND> ordered;
  for (HWND child : made_) {
    if (::IsWindowVisible(child)) ordered.push_back(child);
  }
  return ordered;
}

bool TMDIClient::CanClose() {
  // Hidden children are asked too, and the first refusal ends the round.
  for (HWND child : ChildWindows(true)) {
    TWindow* window = GetWindowPtr(child);
    if (window && !window->CanClose()) return false;
  }
  return true;
}

bool TMDIClient::CloseChildren() {
  // All children are asked before one is destroyed, so a refusal leaves every window in place. The
  // loop below works on a copy of the handles, because destroying a child changes the window list.
  if (!CanClose()) return false;
  for (HWND child : ChildWindows(true)) {
    if (TWindow* window = GetWindowPtr(child)) {
      window->Destroy();
    } else {
      ::SendMessage(HWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    }
  }
  return true;
}

void TMDIClient::ArrangeIcons() { HandleMessage(WM_MDIICONARRANGE); }
void TMDIClient::CascadeChildren() { HandleMessage(WM_MDICASCADE); }
void TMDIClient::TileChildren(int tile) { HandleMessage(WM_MDITILE, static_cast<WPARAM>(tile)); }

TMDIChild* TMDIClient::InitChild() { return new TMDIChild(*this, ""); }

TMDIChild* TMDIClient::CreateChild() {
  TMDIChild* child = InitChild();
  // InitChild can be overridden and may return null, which is passed on; an object whose window
  // could not be made is deleted here.
  if (child && !child->Create()) {
    delete child;
    return nullptr;
  }
  return child;
}

void TMDIClient::SetWindowMenu(HMENU windowMenu) {
  window_menu_ = windowMenu;
  RefreshWindowMenu();
}

bool TMDIClient::PreProcessMsg(MSG& msg) { return TWindow::PreProcessMsg(msg); }

LRESULT TMDIClient::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  // An item of the Window menu's list activates its child.
  if (!hWndCtl && id >= kFirstMdiChildId && id < kFirstMdiChildId + 0xF0) {
    const std::vector<HWND> ordered = ChildrenInOrder();
    const std::size_t index = id - kFirstMdiChildId;
    // The index relies on RefreshWindowMenu numbering its items from the same ChildrenInOrder
    // list. An id past the end is swallowed without effect.
    if (index < ordered.size()) {
      if (::IsIconic(ordered[index])) ::ShowWindow(ordered[index], SW_RESTORE);
      MdiActivate(ordered[index]);
    }
    return 0;
  }
  return TWindow::EvCommand(id, hWndCtl, notifyCode);
}

void TMDIClient::EvSize(UINT sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  for (HWND child : ChildWindows()) {
    if (::IsZoomed(child)) ::ShowWindow(child, SW_SHOWMAXIMIZED);  // refills the new size
  }
}

LRESULT TMDIClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MDICREATE:
      return lParam ? reinterpret_cast<LRESULT>(MdiCreate(*reinterpret_cast<MDICREATESTRUCT*>(lParam))) : 0;
    case WM_MDIDESTROY:
      MdiDestroy(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIACTIVATE:
      MdiActivate(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = IsChildMaximized() ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(active_);
    case WM_MDINEXT:
      MdiNext(reinterpret_cast<HWND>(wParam), lParam != 0);
      return 0;
    case WM_MDIMAXIMIZE:
      MdiMaximize(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDIRESTORE:
      MdiRestore(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MDITILE:
      MdiTile(wParam);
      return TRUE;
    case WM_MDICASCADE:
      MdiCascade();
      return TRUE;
    case WM_MDIICONARRANGE:
      MdiArrangeIcons();
      return 0;
    case WM_MDISETMENU: {
      TWindow* frame = GetParent();
      // The old menu is read before SetMenu replaces it, since it is the message's result.
      HMENU old = frame && frame->GetHandle() ? frame->GetMenu() : nullptr;
      if (wParam && frame && frame->GetHandle()) {
        frame->SetMenu(reinterpret_cast<HMENU>(wParam));
        frame->DrawMenuBar();
      }
      // A zero lParam keeps the present Window menu, whose list is still rebuilt.
      if (lParam) window_menu_ = reinterpret_cast<HMENU>(lParam);
      RefreshWindowMenu();
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu();
      ShowFrameTitle();
      return 0;
    default:
      return TWindow::WindowProc(msg, wParam, lParam);
  }
}

HWND TMDIClient::MdiCreate(const MDICREATESTRUCT& create) {
  const TRect client = GetClientRect();
  const int step = CascadeStep(nullptr);
  // This is read before the new window exists, while active_ is still the child whose state may
  // pass on.
  const bool maximize = HidesTheOthers(HWindow, active_);
  int x = create.x, y = create.y, cx = create.cx, cy = create.cy;
  // One default coordinate is enough to replace both. With a step of 20 and a client 200 high,
  // slots 0 to 4 are used, because slot 5 would need 6 * 20 + 100 = 220; the next child starts
  // again at the corner.
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    // The next cascade place, starting again once a child would leave the client.
    if ((next_slot_ + 1) * step + client.Height() / 2 > client.Height()) next_slot_ = 0;
    x = y = next_slot_ * step;
    ++next_slot_;
  }
  if (cx == CW_USEDEFAULT || cx <= 0) cx = std::max(client.Width() * 3 / 4, 100);
  if (cy == CW_USEDEFAULT || cy <= 0) cy = std::max(client.Height() * 3 / 4, 60);
  // The maximised and minimised bits are held back, and WS_VISIBLE is left out of the creation
  // call, so that these states are applied below, once the child is in made_.
  const DWORD style = (kChildStyle | create.style) & ~(WS_MAXIMIZE | WS_MINIMIZE);
  const auto id = static_cast<std::intptr_t>(kFirstMdiChildId + ChildWindows(true).size());
  const HWND child = CreateWindowEx(WS_EX_MDICHILD, create.szClass, create.szTitle ? create.szTitle : "",
                                    style & ~WS_VISIBLE, x, y, cx, cy, HWindow, reinterpret_cast<HMENU>(id),
                                    create.hOwner, reinterpret_cast<LPVOID>(create.lParam));
  if (!child) return nullptr;
  made_.push_back(child);
  // A child created hidden is neither activated nor maximised, whatever its other style bits say.
  if (create.style & WS_VISIBLE) {
    ::ShowWindow(child, SW_SHOWNORMAL);
    MdiActivate(child);
    if ((maximize && CanMaximize(child)) || (create.style & WS_MAXIMIZE)) MdiMaximize(child);
    if (create.style & WS_MINIMIZE) ::ShowWindow(child, SW_SHOWMINNOACTIVE);
  }
  RefreshWindowMenu();
  return child;
}

void TMDIClient::MdiDestroy(HWND child) {
  if (!child || ::GetParent(child) != HWindow) return;
  // The state must be read first, because activating the next child may restore this one.
  const bool was_maximized = HidesTheOthers(HWindow, child);
  if (child == active_) {
    // The next child is activated while this one still exists, so both receive their activation
    // messages.
    MdiNext(child, false);
    // MdiNext does nothing when fewer than two children are visible, so active_ would still name
    // the child about to go.
    if (active_ == child) active_ = nullptr;
  }
  if (was_maximized && active_) MdiMaximize(active_);
  ::DestroyWindow(child);
  // Messages handled during DestroyWindow can activate the child again, for instance through focus
  // arriving in it, so the handle is checked once more.
  if (active_ == child) active_ = nullptr;
  ShowFrameTitle();
  RefreshWindowMenu();
}

void TMDIClient::MdiActivate(HWND child) {
  if (child && ::GetParent(child) != HWindow) return;
  // A handle whose window has gone must not be taken for the previous child.
  if (active_ && !::IsWindow(active_)) active_ = nullptr;
  // The active child only regains the focus; no activation messages are repeated and the z-order
  // stays as it is.
  if (child == active_) {
    if (child) ::SetFocus(child);
    return;
  }
  const HWND previous = active_;
  // This is settled before any window is shown or restored, since those steps change what is
  // measured.
  const bool pass_maximized = child && HidesTheOthers(HWindow, previous) && CanMaximize(child);
  // Set before the messages and SetFocus below: TMDIChild answers WM_SETFOCUS by comparing itself
  // with the active handle, and would otherwise ask for activation again from inside this call.
  active_ = child;
  if (child) {
    if (!::IsWindowVisible(child)) ::ShowWindow(child, SW_SHOWNA);
    ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (pass_maximized) {
    ::ShowWindow(previous, SW_RESTORE);
    ::ShowWindow(child, SW_SHOWMAXIMIZED);
  }
  // Showing and restoring run window handlers, so the previous child is checked again before it is
  // told. With a null child this part still runs, and the previous one learns that nothing follows
  // it.
  if (previous && ::IsWindow(previous)) {
    ::SendMessage(previous, WM_NCACTIVATE, FALSE, 0);
    ::SendMessage(previous, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(child));
  }
  if (child) {
    ::SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    ::SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(previous), reinterpret_cast<LPARAM>(child));
    ::SetFocus(child);
  }
  ShowFrameTitle();
  RefreshWindowMenu();
}

void TMDIClient::MdiNext(HWND child, bool previous) {
  // Only visible children take part, so stepping never brings up a hidden one.
  std::vector<HWND> children = ChildWindows();
  if (!child) child = active_;
  if (children.size() < 2 || !child) return;
  auto at = std::find(children.begin(), children.end(), child);
  if (at == children.end()) return;
  // The z-order runs from the top: "next" is the one just under it (going
  // round to the bottom one for the previous).
  HWND target = nullptr;
  // With A, B, C from the top and A active, "next" raises B and then sinks A, giving B, C, A.
  // "Previous" takes the bottom one, A, and raises it, which brings back A, B, C.
  if (!previous) {
    target = (at + 1 == children.end()) ? children.front() : *(at + 1);
  } else {
    target = children.back();
  }
  if (target == child) return;
  MdiActivate(target);
  if (!previous) {
    // The one left goes to the bottom, so repeated "next" visits each in turn.
    ::SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TMDIClient::MdiMaximize(HWND child) {
  if (!child || ::GetParent(child) != HWindow) return;
  // Activation comes first, so that active_ and the caption built from it name the child being
  // maximised.
  if (child != active_) MdiActivate(child);
  // At most one child is left maximised; hidden ones are included so that none reappears in that
  // state.
  for (HWND other : ChildWindows(true)) {
    if (other != child && ::IsZoomed(other)) ::ShowWindow(other, SW_RESTORE);
  }
  ::ShowWindow(child, SW_SHOWMAXIMIZED);
  ShowFrameTitle();
}

void TMDIClient::MdiRestore(HWND child) {
  if (!child || ::GetParent(child) != HWindow) return;
  ::ShowWindow(child, SW_RESTORE);
  ShowFrameTitle();
}

void TMDIClient::RestoreMaximized() {
  for (HWND child : ChildWindows(true)) {
    if (::IsZoomed(child)) ::ShowWindow(child, SW_RESTORE);
  }
  // Called after the loop, when no child is zoomed, so the frame gets its own caption back.
  ShowFrameTitle();
}

void TMDIClient::MdiTile(WPARAM how) {
  // Maximised children are restored first, since the layout below sets normal positions and sizes.
  RestoreMaximized();
  std::vector<HWND> tiled;
  for (HWND child : ChildWindows()) {
    if (::IsIconic(child)) continue;
    if ((how & MDITILE_SKIPDISABLED) && !::IsWindowEnabled(child)) continue;
    tiled.push_back(child);
  }
  if (tiled.empty()) return;
  // ChildWindows lists the top of the z-order first, so after the reversal the lowest child takes
  // the first cell.
  std::reverse(tiled.begin(), tiled.end());  // first made first
  const int n = static_cast<int>(tiled.size());
  // Seven children give floor(sqrt(7)) = 2 rows and 7 / 2 = 3 columns, holding 2, 2 and 3
  // children. Horizontally the two numbers swap: 3 rows holding 2, 2 and 3. The max only guards
  // the division, as n is at least 1 here.
  int rows = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
  int columns = n / rows;
  if (how & MDITILE_HORIZONTAL) std::swap(rows, columns);
  TRect area = GetClientRect();
  // Room for the minimised children along the bottom.
  for (HWND child : ChildWindows()) {
    if (::IsIconic(child)) {
      RECT icon{};
      ::GetWindowRect(child, &icon);
      // The strip is as high as the first minimised child found; the loop stops there.
      area.bottom -= icon.bottom - icon.top;
      break;
    }
  }
  int index = 0;
  if (!(how & MDITILE_HORIZONTAL)) {
    const int width = area.Width() / columns;
    for (int c = 0; c < columns; ++c) {
      // The last column takes what is left and divides its own height by that count, so its
      // children may be lower than the others.
      const int in_column = (c == columns - 1) ? n - index : rows;
      const int height = area.Height() / in_column;
      for (int r = 0; r < in_column; ++r, ++index) {
        ::MoveWindow(tiled[static_cast<std::size_t>(index)], area.left + c * width, area.top + r * height, width,
                     height, TRUE);
      }
    }
  } else {
    const int height = area.Height() / rows;
    for (int r = 0; r < rows; ++r) {
      // The same rule turned: the last row takes the rest, and its children may be narrower.
      const int in_row = (r == rows - 1) ? n - index : columns;
      const int width = area.Width() / in_row;
      for (int c = 0; c < in_row; ++c, ++index) {
        ::MoveWindow(tiled[static_cast<std::size_t>(index)], area.left + c * width, area.top + r * height, width,
                     height, TRUE);
      }
    }
  }
}

void TMDIClient::MdiCascade() {
  RestoreMaximized();
  std::vector<HWND> cascaded;
  for (HWND child : ChildWindows()) {
    if (!::IsIconic(child)) cascaded.push_back(child);
  }
  if (cascaded.empty()) return;
  std::reverse(cascaded.begin(), cascaded.end());  // bottom of the z-order first: the top one ends on top
  const TRect area = GetClientRect();
  const int step = CascadeStep(cascaded.front());
  const int n = static_cast<int>(cascaded.size());
  // Each child gives up the room for all the offsets. Three children with a step of 20 in a 400 by
  // 300 area become 360 by 260, and the last, at (40, 40), ends exactly at (400, 300). The lower
  // bounds keep many children, or a small client, from producing a tiny or negative size.
  const int width = std::max(area.Width() - (n - 1) * step, step * 4);
  const int height = std::max(area.Height() - (n - 1) * step, step * 3);
  for (int i = 0; i < n; ++i) {
    ::SetWindowPos(cascaded[static_cast<std::size_t>(i)], HWND_TOP, area.left + i * step, area.top + i * step, width,
                   height, SWP_NOACTIVATE);
  }
  // The next new child continues the cascade after the last one placed; MdiCreate goes back to
  // slot 0 if that lies too far down.
  next_slot_ = n;
}

void TMDIClient::MdiArrangeIcons() {
  const TRect area = GetClientRect();
  int x = area.left;
  int y = area.bottom;
  for (HWND child : ChildWindows()) {
    if (!::IsIconic(child)) continue;
    RECT icon{};
    ::GetWindowRect(child, &icon);
    const int w = icon.right - icon.left, h = icon.bottom - icon.top;
    // Rows fill from the left and stack upwards. In a client 400 wide, icons 160 wide stand at 0
    // and 160; the third would reach 480 and starts a new row. The first test keeps a window wider
    // than the client from leaving an empty row.
    if (x > area.left && x + w > area.right) {
      x = area.left;
      y -= h;
    }
    ::MoveWindow(child, x, y - h, w, h, TRUE);
    x += w;
  }
}

void TMDIClient::ShowFrameTitle() {
  TWindow* frame = GetParent();
  if (!frame || !frame->GetHandle()) return;
  const bool maximized = IsChildMaximized();
  if (maximized) {
    // The frame's caption is saved only on the change to maximised. Later calls would read the
    // combined text and nest it, as in "Editor - [Notes] - [Notes]".
    if (!showing_maximized_) frame_title_ = frame->GetWindowText();
    showing_maximized_ = true;
    char child_title[256] = "";
    ::GetWindowText(active_, child_title, sizeof child_title);
    const std::string title = frame_title_ + " - [" + child_title + "]";
    // While this is set, KeepFrameTitle declines the text, so the combined caption is not taken
    // for the frame's own.
    showing_title_ = true;
    ::SetWindowText(frame->GetHandle(), title.c_str());
    showing_title_ = false;
  } else if (showing_maximized_) {
    // Cleared before the caption is set, so that KeepFrameTitle lets the plain text through.
    showing_maximized_ = false;
    ::SetWindowText(frame->GetHandle(), frame_title_.c_str());
  }
}

bool TMDIClient::KeepFrameTitle(const char* text) {
  if (showing_title_ || !showing_maximized_) return false;
  // Only the saved caption changes here; ShowFrameTitle then puts the child's name after it again.
  // Returning true tells the caller that the text has been dealt with.
  frame_title_ = text ? text : "";
  ShowFrameTitle();
  return true;
}

void TMDIClient::RefreshWindowMenu() {
  if (!window_menu_ || !IsMenu(window_menu_)) return;
  // Take the old list off the end, and the separator in front of it.
  for (int i = GetMenuItemCount(window_menu_) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(window_menu_, i);
    // Counting down keeps the positions still to be visited valid after a deletion. The value
    // 0xFFFFFFFF is what GetMenuItemID gives for a submenu, which must stay.
    if (id >= kFirstMdiChildId && id != 0xFFFFFFFF) ::DeleteMenu(window_menu_, static_cast<UINT>(i), MF_BYPOSITION);
  }
  const int last = GetMenuItemCount(window_menu_) - 1;
  if (last >= 0 && (GetMenuState(window_menu_, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR)) {
    ::DeleteMenu(window_menu_, static_cast<UINT>(last), MF_BYPOSITION);
  }
  const std::vector<HWND> children = ChildrenInOrder();
  // With no visible children the menu ends without a separator.
  if (children.empty()) return;
  ::AppendMenu(window_menu_, MF_SEPARATOR, 0, nullptr);
  int number = 1;
  // Numbers start at 1 and ids at kFirstMdiChildId, so item "&3" carries the first id plus 2,
  // which EvCommand turns back into index 2.
  for (auto at = children.begin(); at != children.end(); ++at, ++number) {
    char title[200] = "";
    ::GetWindowText(*at, title, sizeof title);
    // Appended piece by piece: GCC 12's -O3 misreads "&" + a temporary as an overlapping copy.
    std::string text = "&";
    text.append(std::to_string(number)).append(" ").append(title);
    ::AppendMenu(window_menu_, MF_STRING | (*at == active_ ? MF_CHECKED : MF_UNCHECKED),
                 kFirstMdiChildId + static_cast<UINT>(number - 1), text.c_str());
  }
}
