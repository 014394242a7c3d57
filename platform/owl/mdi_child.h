// TMDIChild: a frame inside an MDI client. Its window is made by the client
// (WM_MDICREATE), and its default handling carries out the MDI rules: the
// caption's boxes and system commands maximise, restore and minimise it
// through the client, a click or the focus activates it, and destroying it
// goes through the client (WM_MDIDESTROY) so the next child is activated.
#pragma once

#include "platform/owl/frame_window.h"
#include "platform/owl/mdi_client.h"

class TMDIChild : virtual public TFrameWindow {
 public:
  TMDIChild(TMDIClient& parent, const char* title = nullptr, TWindow* clientWnd = nullptr, bool shrinkToClient = false,
            TModule* module = nullptr);

  TMDIClient* GetMDIClient() const { return dynamic_cast<TMDIClient*>(GetParent()); }
  // A child deleted with its window still up goes the way Destroy takes, so
  // the client activates the next child rather than keeping a dead one.
  ~TMDIChild() override;
  void Destroy(int retVal = 0) override;
  LPCSTR GetClassName() override { return "OwlMDIChild"; }
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void EvCommandEnable(TCommandEnabler& commandEnabler) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  TMDIChild() = default;
  HWND PerformCreate() override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
