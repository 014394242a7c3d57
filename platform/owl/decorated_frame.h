// TDecoratedFrame: a frame with bars docked along its edges (a control bar
// at the top, a status bar at the bottom); the client window takes what is
// left. Bars at the top stack downwards in the order they were inserted,
// bars at the bottom upwards; each takes its desired height (a gadget
// window's GetDesiredSize, another window's own height) across the whole
// width. With menu-selection tracking, the hint of the menu item under the
// pointer shows in the status bar.
//
// TDecoratedMDIFrame is the same around an MDI client.
#pragma once

#include <vector>

#include "platform/owl/frame_window.h"
#include "platform/owl/mdi_frame.h"

class TStatusBar;

class TDecoratedFrame : virtual public TFrameWindow {
 public:
  enum TLocation { Top, Left, Bottom, Right };

  TDecoratedFrame(TWindow* parent, const char* title, TWindow* clientWnd, bool trackMenuSelection = false,
                  TModule* module = nullptr);

  // Docks `decoration` (a child made for this frame) at `location`.
  virtual void Insert(TWindow& decoration, TLocation location = Top);
  // Takes it off the frame's edges (the window stays).
  void RemoveDecoration(TWindow& decoration);
  TStatusBar* GetStatusBar() const;

  void LayoutClient() override;
  void SetupWindow() override;

 protected:
  TDecoratedFrame() = default;
  void Init(bool trackMenuSelection);
  void EvMenuSelect(UINT menuItemId, UINT flags, HMENU menu);
  void EvEnterIdle(UINT source, HWND hWndDlg);

  struct TDecoration {
    TWindow* Window;
    TLocation Location;
  };
  std::vector<TDecoration> Decorations;
  bool TrackMenuSelection = false;

 private:
  bool decorated_initialised_ = false;
  DECLARE_RESPONSE_TABLE(TDecoratedFrame);
};

class TDecoratedMDIFrame : public TMDIFrame, public TDecoratedFrame {
 public:
  TDecoratedMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd = *new TMDIClient,
                     bool trackMenuSelection = false, TModule* module = nullptr);

  void SetupWindow() override;
  LPCSTR GetClassName() override { return "OwlDecoratedMDIFrame"; }
  HWND GetCommandTarget() override { return TMDIFrame::GetCommandTarget(); }
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override {
    return TMDIFrame::EvCommand(id, hWndCtl, notifyCode);
  }
  bool AssignMenu(TResId menuResId) override { return TMDIFrame::AssignMenu(menuResId); }
  void LayoutClient() override { TDecoratedFrame::LayoutClient(); }

  DECLARE_RESPONSE_TABLE(TDecoratedMDIFrame);
};
