// TFrameWindow: a top-level window with a menu, an icon and, usually, one
// client window that fills its client area.
//
// The frame routes commands (menu items, accelerators, gadgets): a command is
// offered to the command target (the window with the focus inside the frame,
// else the client window), then to each of its parents up to the frame, then
// to the application; the first table with an entry for it runs it. Command
// enablers take the same road (RouteCommandEnable); a command whose enabler
// nobody answered (on the road or before it: a frame's own EvCommandEnable)
// and that no window on the road and not the application has a handler for
// is disabled. The
// menu bar's items are enabled that way when the application is first idle
// after some messages, and a pop-up's items as it opens.
#pragma once

#include "platform/owl/menu.h"
#include "platform/owl/window.h"

// The File menu's Exit: every frame carries it out by closing the main window
// (which asks CanClose first), so the command is on wherever a frame is.
inline constexpr UINT CM_EXIT = 24310;

class TFrameWindow : virtual public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr, bool shrinkToClient = false,
               TModule* module = nullptr);

  TWindow* GetClientWindow() const { return ClientWnd; }
  // Puts `clientWnd` in the client area; returns the previous client (not deleted).
  virtual TWindow* SetClientWindow(TWindow* clientWnd);
  // The window commands are offered to first.
  virtual HWND GetCommandTarget();

  // The menu: a resource made the frame's menu bar, now or when it is made.
  virtual bool AssignMenu(TResId menuResId);
  void SetMenuDescr(const TMenuDescr& menuDescr);
  const TMenuDescr* GetMenuDescr() const { return MenuDescr.get(); }
  // The window's big and small icon (WM_SETICON), given now or when it is made.
  bool SetIcon(TModule* iconModule, TResId iconResId);
  bool SetIconSm(TModule* iconModule, TResId iconResId);
  TResId GetIconResId() const { return IconResId; }

  // Offers the enabler along the command road; unanswered and without any
  // handler on the road, the command is disabled.
  void RouteCommandEnable(HWND hWndReceiver, TCommandEnabler& commandEnabler);
  // Runs the enablers of every item of the menu bar (pop-ups included) now.
  void EnableMenuItems(HMENU menu);

  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void EvCommandEnable(TCommandEnabler& commandEnabler) override;
  bool IdleAction(long idleCount) override;
  bool PreProcessMsg(MSG& msg) override;
  void SetupWindow() override;
  LPCSTR GetClassName() override { return "OwlFrame"; }

  // Lays the client window over the client area (decorated frames leave
  // room for their bars).
  virtual void LayoutClient();

 protected:
  TFrameWindow() = default;
  // The frame's part of construction; only the first call counts.
  void Init(TWindow* clientWnd, bool shrinkToClient);

  void EvSize(UINT sizeType, TSize& size);
  void EvSetFocus(HWND hWndLostFocus);
  void EvInitMenuPopup(HMENU popupMenu, UINT index, bool sysMenu);
  void CmExit();
  // The windows a command passes, from the target up to the frame.
  std::vector<TWindow*> CommandRoad(HWND target);

  TWindow* ClientWnd = nullptr;
  std::unique_ptr<TMenuDescr> MenuDescr;
  TResId IconResId;
  TResId IconSmResId;
  TModule* IconModule = nullptr;
  TModule* IconSmModule = nullptr;
  HWND HWndRestoreFocus = nullptr;

 private:
  bool frame_initialised_ = false;

  DECLARE_RESPONSE_TABLE(TFrameWindow);
};
