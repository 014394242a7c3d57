// TMDIFrame: the frame of a multiple-document interface, whose client is a
// TMDIClient. Commands go first to the active child (or the window with the
// focus inside it), then to the client, the frame and the application. The
// pop-up of its menu that holds the Window commands (CM_CASCADECHILDREN) lists
// the children.
#pragma once

#include "platform/owl/frame_window.h"
#include "platform/owl/mdi_client.h"

class TMDIFrame : virtual public TFrameWindow {
 public:
  TMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd = *new TMDIClient, TModule* module = nullptr);

  TMDIClient* GetClientWindow() const { return dynamic_cast<TMDIClient*>(ClientWnd); }
  HWND GetCommandTarget() override;
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void SetupWindow() override;
  bool AssignMenu(TResId menuResId) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LPCSTR GetClassName() override { return "OwlMDIFrame"; }

 protected:
  TMDIFrame() = default;
  void Init(TResId menuResId);
  // Gives the client the pop-up that holds the Window commands.
  void FindWindowMenu();
};
