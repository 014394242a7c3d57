/*
 * Keeps a frame's client, menu, icons and focus in order and routes its commands. Setters store
 * their value and apply it at once if the window exists; otherwise creation or SetupWindow applies
 * it. EvCommand and RouteCommandEnable both walk the list from CommandRoad, so a menu item's state
 * is decided by the same windows that would run it. Menu updates start in IdleAction or
 * EvInitMenuPopup and go through EnableMenuItems and EvCommandEnable to that route.
 */
#include "platform/owl/frame_window.h"

#include "platform/owl/application.h"
#include "platform/win/window_position.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "platform/win/user_defaults.h"
#include "platform/win/send.h"
#include "platform/win/window_state.h"

namespace {

// The window takes the module's icon now, or in SetupWindow when it has none yet.
void GiveIcon(HWND hwnd, TModule* module, TResId id, WPARAM which) {
  if (!hwnd || !id) return;
  const HICON icon = LoadIcon(module ? module->GetHandle() : nullptr, id);
  if (icon) ::SendMessage(hwnd, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd, bool shrinkToClient,
                           TModule* module) {
  TWindow::Init(parent, title, module);
  Init(clientWnd, shrinkToClient);
}

void TFrameWindow::Init(TWindow* clientWnd, bool shrinkToClient) {
  // A class that inherits this one virtually may call Init again after a constructor has; the
  // client and shrink setting of a later call are ignored.
  if (frame_initialised_) return;
  frame_initialised_ = true;
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  if (Parent) ClearFlag(wfAutoCreate);  // a frame is made by its own Create
  if (shrinkToClient) SetFlag(wfShrinkToClient);
  if (clientWnd) SetClientWindow(clientWnd);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
  EV_WM_SIZE,
  EV_WM_SETFOCUS,
  EV_WM_INITMENUPOPUP,
  EV_COMMAND(CM_EXIT, CmExit),
END_RESPONSE_TABLE;
// clang-format on

TWindow* TFrameWindow::SetClientWindow(TWindow* clientWnd) {
  TWindow* previous = ClientWnd;
  ClientWnd = clientWnd;
  if (clientWnd) {
    // Parent and style must be settled before Create, which uses them. If the frame has no window
    // yet, wfAutoCreate has the client made along with it.
    if (clientWnd->GetParent() != this) clientWnd->SetParent(this);
    clientWnd->Attr.Style |= WS_CHILD | WS_VISIBLE;
    clientWnd->SetFlag(wfAutoCreate);
    if (GetHandle() && !clientWnd->GetHandle()) clientWnd->Create();
  }
  if (GetHandle()) LayoutClient();
  return previous;
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  GiveIcon(HWindow, IconModule, IconResId, ICON_BIG);
  GiveIcon(HWindow, IconSmModule, IconSmResId, ICON_SMALL);
  // A menu bar that the window already has is kept. This comes before the shrinking below, which
  // must know whether to allow for a menu row.
  if (MenuDescr && !GetMenu()) AssignMenu(MenuDescr->GetId());
  LayoutClient();
  if (ClientWnd && ClientWnd->GetHandle() && IsFlagSet(wfShrinkToClient)) {
    // Make the frame just big enough for the client's size.
    RECT want{0, 0, ClientWnd->Attr.W, ClientWnd->Attr.H};
    // The rectangle grows outwards, so left and top turn negative and the outer size is a
    // difference. With borders of 3 and a caption of 20, a 60 by 14 client gives (-3, -23, 63,
    // 17), a frame of 66 by 40.
    AdjustWindowRectEx(&want, GetStyle(), GetMenu() != nullptr, GetExStyle());
    const TRect frame = GetWindowRect();
    MoveWindow(frame.left, frame.top, want.right - want.left, want.bottom - want.top);
  }
}

void TFrameWindow::LayoutClient() {
  if (ClientWnd && ClientWnd->GetHandle()) ClientWnd->MoveWindow(GetClientRect(), true);
}

void TFrameWindow::EvSize(UINT sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  // A minimised frame has no useful client area, and fitting the client to it would squash it.
  if (sizeType != SIZE_MINIMIZED) LayoutClient();
}

void TFrameWindow::EvSetFocus(HWND hWndLostFocus) {
  TWindow::EvSetFocus(hWndLostFocus);
  // The focus belongs inside: where it was, else the client.
  if (HWndRestoreFocus && ::IsWindow(HWndRestoreFocus) && IsChild(GetHandle(), HWndRestoreFocus)) {
    ::SetFocus(HWndRestoreFocus);
  } else if (ClientWnd && ClientWnd->GetHandle()) {
    ClientWnd->SetFocus();
  }
}

// Before the window exists the id is only remembered, and the result is true without the resource
// having been tried.
bool TFrameWindow::AssignMenu(TResId menuResId) {
  Attr.Menu = menuResId;
  if (!GetHandle()) return true;
  HMENU menu = Module->LoadMenu(menuResId);
  if (!menu) return false;
  HMENU old = GetMenu();
  SetMenu(menu);
  // SetMenu detaches the old menu without destroying it, so it is freed here, once it is no longer
  // in use.
  if (old) DestroyMenu(old);
  DrawMenuBar();
  return true;
}

void TFrameWindow::SetMenuDescr(const TMenuDescr& menuDescr) {
  // Keeps a copy, so the caller's descriptor may go; a pointer obtained earlier from GetMenuDescr
  // is no longer valid.
  MenuDescr = std::make_unique<TMenuDescr>(menuDescr);
  if (GetHandle())
    AssignMenu(menuDescr.GetId());
  else
    Attr.Menu = menuDescr.GetId();
}

bool TFrameWindow::SetIcon(TModule* iconModule, TResId iconResId) {
  IconModule = iconModule;
  IconResId = iconResId;
  GiveIcon(HWindow, IconModule, IconResId, ICON_BIG);
  return true;
}

bool TFrameWindow::SetIconSm(TModule* iconModule, TResId iconResId) {
  IconSmModule = iconModule;
  IconSmResId = iconResId;
  GiveIcon(HWindow, IconSmModule, IconSmResId, ICON_SMALL);
  return true;
}

HWND TFrameWindow::GetCommandTarget() {
  const HWND focus = GetFocus();
  // The focus may be on a control that has no TWindow object; CommandRoad passes over such handles
  // and goes on to their parents.
  if (focus && (focus == GetHandle() || IsChild(GetHandle(), focus))) return focus;
  if (ClientWnd && ClientWnd->GetHandle()) return ClientWnd->GetHandle();
  return GetHandle();
}

std::vector<TWindow*> TFrameWindow::CommandRoad(HWND target) {
  std::vector<TWindow*> road;
  for (HWND hwnd = target; hwnd; hwnd = ::GetParent(hwnd)) {
    if (TWindow* window = GetWindowPtr(hwnd)) road.push_back(window);
    if (hwnd == GetHandle()) break;
  }
  // The frame is on the road even when the walk never met it: a null target gives a road of the
  // frame alone.
  if (road.empty() || road.back() != this) road.push_back(this);
  return road;
}

LRESULT TFrameWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  // Menu items and accelerators arrive without a control handle; a control's notification has one
  // and goes to the base class instead.
  if (hWndCtl) return TWindow::EvCommand(id, hWndCtl, notifyCode);
  TEventInfo info(0, id);
  for (TWindow* window : CommandRoad(GetCommandTarget())) {
    if (window->Find(info)) return window->Dispatch(info, id, 0);
  }
  if (TApplication* app = GetApplication(); app && app->Find(info)) return app->Dispatch(info, id, 0);
  return DefaultProcessing();
}

void TFrameWindow::RouteCommandEnable(HWND hWndReceiver, TCommandEnabler& commandEnabler) {
  const std::vector<TWindow*> road = CommandRoad(hWndReceiver ? hWndReceiver : GetCommandTarget());
  for (TWindow* window : road) {
    // A window may have an enabler entry and still leave the question open; the offer then travels
    // on until one marks it handled.
    if (window->CommandEnableHere(commandEnabler) && commandEnabler.GetHandled()) return;
  }
  TApplication* app = GetApplication();
  if (app) {
    TEventInfo enable(WM_COMMAND_ENABLE, commandEnabler.GetId());
    if (app->Find(enable)) {
      app->Dispatch(enable, 0, reinterpret_cast<LPARAM>(&commandEnabler));
      if (commandEnabler.GetHandled()) return;
    }
  }
  // Nobody answered: a command that nothing on the road would carry out is
  // off. An enabler answered before it took the road (a frame's own
  // EvCommandEnable) was answered.
  if (commandEnabler.GetHandled()) return;
  // Looks for a handler of the command itself, without running it. CM_EXIT, for instance, has no
  // enabler in this table but does have CmExit, so the search succeeds at the frame and the item
  // keeps its state.
  TEventInfo command(0, commandEnabler.GetId());
  for (TWindow* window : road) {
    if (window->Find(command)) return;
  }
  if (app && app->Find(command)) return;
  commandEnabler.Enable(false);
}

void TFrameWindow::CmExit() {
  TApplication* app = GetApplication();
  const TFrameWindow* main = app && app->GetMainWindow() ? app->GetMainWindow() : this;
  // Posted rather than sent, so the command handler has returned before the window starts to
  // close. Without an application or main window, this frame closes itself.
  main->PostMessage(WM_CLOSE);
}

void TFrameWindow::EvCommandEnable(TCommandEnabler& commandEnabler) { RouteCommandEnable(nullptr, commandEnabler); }

void TFrameWindow::EnableMenuItems(HMENU menu) {
  if (!menu) return;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU popup = GetSubMenu(menu, i)) {
      // An entry that opens a pop-up has no command of its own, so its items are visited instead,
      // to any depth.
      EnableMenuItems(popup);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == 0xFFFFFFFF || (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) {
      continue;
    }
    if (id >= kFirstMdiChildId) continue;  // the Window menu's list belongs to the MDI client
    TMenuItemEnabler enabler(menu, id, GetHandle(), i);
    // Goes through the virtual function, so a derived frame can answer before the command road is
    // tried.
    EvCommandEnable(enabler);
  }
}

bool TFrameWindow::IdleAction(long idleCount) {
  if (idleCount == 0 && GetHandle()) {
    if (HMENU menu = GetMenu()) {
      EnableMenuItems(menu);
      // Changes to items on the bar itself show only after a redraw, which is skipped when nothing
      // changed.
      if (TMenuItemEnabler::TakeBarChanged()) DrawMenuBar();
    }
  }
  return TWindow::IdleAction(idleCount);
}

void TFrameWindow::EvInitMenuPopup(HMENU popupMenu, UINT index, bool sysMenu) {
  // The system menu is left alone: its commands belong to the system, and routing them could turn
  // them off for want of a handler.
  if (!sysMenu) EnableMenuItems(popupMenu);
  TWindow::EvInitMenuPopup(popupMenu, index, sysMenu);
}

bool TFrameWindow::PreProcessMsg(MSG& msg) {
  if (TWindow::PreProcessMsg(msg)) return true;
  return false;
}
