/*
 * Makes, activates and destroys an MDI child by sending messages to its client window, so that the
 * client's record of the active child stays right. Creation packs the attributes into an
 * MDICREATESTRUCT, and destruction goes back through WM_MDIDESTROY. Clicks, focus and caption
 * changes are reported to the client as they arrive. Without a live client, Destroy and the system
 * commands fall back on the plain frame's handling.
 */
#include "platform/owl/mdi_child.h"

#include "platform/owl/internal/window_map.h"
#include "platform/win/nonclient.h"
#include "platform/win/send.h"
#include "platform/win/window_state.h"

TMDIChild::TMDIChild(TMDIClient& parent, const char* title, TWindow* clientWnd, bool shrinkToClient, TModule* module) {
  TWindow::Init(&parent, title, module);
  TFrameWindow::Init(clientWnd, shrinkToClient);
  // These settings follow both Init calls so that they have the last word. CW_USEDEFAULT lets the
  // client choose the cascade place and the size.
  Attr.Style = WS_VISIBLE | WS_CLIPCHILDREN;
  Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  ClearFlag(wfAutoCreate);
}

HWND TMDIChild::PerformCreate() {
  TMDIClient* client = GetMDIClient();
  if (!client || !client->GetHandle()) return nullptr;
  MDICREATESTRUCT create{GetClassName(), Title.c_str(), Module ? Module->GetHandle() : nullptr, Attr.X, Attr.Y, Attr.W,
                         Attr.H,         Attr.Style,    reinterpret_cast<LPARAM>(Attr.Param)};
  // The object is registered only while WM_MDICREATE runs, and is cleared whether or not a window
  // results.
  owl::internal::SetCreating(this);
  const auto hwnd =
      reinterpret_cast<HWND>(::SendMessage(client->GetHandle(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  owl::internal::SetCreating(nullptr);
  return hwnd;
}

TMDIChild::~TMDIChild() {
  // Within a destructor the call resolves to TMDIChild::Destroy, even for an object of a derived
  // class.
  if (HWindow && !IsFlagSet(wfAlias)) Destroy();
}

void TMDIChild::Destroy(int retVal) {
  TMDIClient* client = GetMDIClient();
  if (!HWindow || !client || !client->GetHandle() || IsFlagSet(wfAlias)) {
    TFrameWindow::Destroy(retVal);
    return;
  }
  if (IsFlagSet(wfModalWindow)) TFrameWindow::Destroy(retVal);  // ends the modal loop, then goes on here
  // This must precede WM_MDIDESTROY: the children's handles still tell which of them had a window.
  for (TWindow* child : Children) {
    if (child->GetHandle()) child->SetFlag(wfAutoCreate);
  }
  ::SendMessage(client->GetHandle(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(HWindow), 0);
}

// Commands reach a child through its frame's routing; one sent to the child
// itself (a control's notification) stays here.
LRESULT TMDIChild::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  return TWindow::EvCommand(id, hWndCtl, notifyCode);
}

void TMDIChild::EvCommandEnable(TCommandEnabler& commandEnabler) { TWindow::EvCommandEnable(commandEnabler); }

LRESULT TMDIChild::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Any click on the child, or the focus arriving in it, activates it.
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN ||
      msg == WM_SETFOCUS) {
    TMDIClient* client = GetMDIClient();
    // Without the comparison, each click in the active child would send another activation.
    if (client && client->GetHandle() && client->GetActiveChildHandle() != HWindow) {
      ::SendMessage(client->GetHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(HWindow), 0);
    }
  }
  if (msg == WM_SETTEXT) {
    // A new caption shows at once in the Window menu and, maximised, in the frame's.
    const LRESULT result = TFrameWindow::WindowProc(msg, wParam, lParam);
    if (TMDIClient* client = GetMDIClient(); client && client->GetHandle())
      ::SendMessage(client->GetHandle(), WM_MDIREFRESHMENU, 0, 0);
    return result;
  }
  return TFrameWindow::WindowProc(msg, wParam, lParam);
}

LRESULT TMDIChild::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMDIClient* client = GetMDIClient();
  if (msg == WM_SYSCOMMAND && client && client->GetHandle()) {
    // Windows uses the low four bits of a system command itself: 0xF032 masks to 0xF030,
    // SC_MAXIMIZE.
    switch (wParam & 0xFFF0) {
      case SC_MAXIMIZE:
        ::SendMessage(client->GetHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(HWindow), 0);
        return 0;
      case SC_RESTORE:
        ::SendMessage(client->GetHandle(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(HWindow), 0);
        return 0;
      default:
        break;
    }
  }
  return TFrameWindow::DefWindowProc(msg, wParam, lParam);
}
