/*
 * Connects a multiple-document frame to its client window. Set-up and each menu change search the
 * bar for the pop-up that will list the children and hand it to the client. Commands are aimed at
 * the active child first, and ids from the child list go straight to the client. New titles are
 * offered to the client before the frame takes them.
 */
#include "platform/owl/mdi_frame.h"

#include "platform/ui/menu.h"
#include "platform/win/window_state.h"

TMDIFrame::TMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd, TModule* module) {
  TWindow::Init(nullptr, title, module);
  TFrameWindow::Init(&clientWnd, false);
  Init(menuResId);
}

void TMDIFrame::Init(TResId menuResId) {
  if (!menuResId.IsNull()) Attr.Menu = menuResId;
}

void TMDIFrame::SetupWindow() {
  TFrameWindow::SetupWindow();
  FindWindowMenu();
}

void TMDIFrame::FindWindowMenu() {
  TMDIClient* client = GetClientWindow();
  HMENU bar = GetHandle() ? GetMenu() : nullptr;
  if (!client || !bar) return;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    HMENU popup = GetSubMenu(bar, i);
    // A lookup by command also searches nested pop-ups, and 0xFFFFFFFF means the id was not found.
    // The first pop-up that matches wins.
    if (popup && GetMenuState(popup, CM_CASCADECHILDREN, MF_BYCOMMAND) != 0xFFFFFFFF) {
      client->SetWindowMenu(popup);
      return;
    }
  }
}

HWND TMDIFrame::GetCommandTarget() {
  TMDIClient* client = GetClientWindow();
  if (client && client->GetHandle()) {
    if (const HWND active = client->GetActiveChildHandle(); active && ::IsWindow(active)) {
      const HWND focus = GetFocus();
      // Focus on a control inside the active child makes that control the target; focus elsewhere
      // falls back to the child itself.
      return focus && (focus == active || IsChild(active, focus)) ? focus : active;
    }
    return client->GetHandle();
  }
  return TFrameWindow::GetCommandTarget();
}

LRESULT TMDIFrame::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  TMDIClient* client = GetClientWindow();
  // A null control handle means a menu or accelerator, so a control whose id falls in 0xFF00 to
  // 0xFFEF is not mistaken for a child item.
  if (!hWndCtl && client && id >= kFirstMdiChildId && id < kFirstMdiChildId + 0xF0) {
    return client->EvCommand(id, hWndCtl, notifyCode);
  }
  return TFrameWindow::EvCommand(id, hWndCtl, notifyCode);
}

bool TMDIFrame::AssignMenu(TResId menuResId) {
  const bool assigned = TFrameWindow::AssignMenu(menuResId);
  FindWindowMenu();
  return assigned;
}

LRESULT TMDIFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // While a child is maximised the caption shows its name after the frame's.
  if (msg == WM_SETTEXT) {
    TMDIClient* client = GetClientWindow();
    if (client && client->GetHandle() && client->KeepFrameTitle(reinterpret_cast<const char*>(lParam))) return TRUE;
  }
  return TFrameWindow::WindowProc(msg, wParam, lParam);
}
