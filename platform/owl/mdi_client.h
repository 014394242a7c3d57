// TMDIClient: the window inside an MDI frame that holds the MDI children,
// with the multiple-document interface's rules (the layer has no MDI window
// class of its own: this window is it).
//
// Its window answers the WM_MDI* messages, from any caller:
//   WM_MDICREATE      makes a child (lParam an MDICREATESTRUCT) at the next
//                     cascade place unless it gives one, shows and activates it;
//                     the child is maximised when the active one is
//   WM_MDIDESTROY     destroys the child in wParam, activating the next
//   WM_MDIACTIVATE    activates the child in wParam: it comes to the top,
//                     WM_NCACTIVATE and WM_MDIACTIVATE (wParam the child losing,
//                     lParam the one gaining) go to both, the focus to it; a
//                     maximised active child passes its maximised state on
//   WM_MDIGETACTIVE   the active child (*lParam, a BOOL*, says whether maximised)
//   WM_MDINEXT        activates the child after (lParam 0) or before the one in
//                     wParam (null: the active one) in the z-order
//   WM_MDIMAXIMIZE, WM_MDIRESTORE  maximise (the child's client area fills the
//                     client, its frame outside; the frame's caption reads
//                     "Frame - [Child]") or restore the child in wParam
//   WM_MDITILE        tiles the children that are not minimised: rows =
//                     floor(sqrt(n)), columns = n / rows, the last column taking
//                     the rest, side by side (MDITILE_VERTICAL, the default) or
//                     the same turned (MDITILE_HORIZONTAL)
//   WM_MDICASCADE     cascades them from the bottom of the z-order up, each
//                     (caption height + border) further right and down than the
//                     one before and all of the same size, reaching the client's
//                     right and bottom edges
//   WM_MDIICONARRANGE lays the minimised children along the client's bottom
//   WM_MDISETMENU     sets the frame's menu (wParam) and the Window menu (lParam)
//                     whose end lists the children ("&1 Title", ...), the active
//                     one checked; its items' ids start at kFirstMdiChildId
//   WM_MDIREFRESHMENU rebuilds that list
// Tiling and cascading restore a maximised child first.
#pragma once

#include "platform/owl/window.h"

class TMDIChild;

inline constexpr WPARAM MDITILE_VERTICAL = 0x0000;
inline constexpr WPARAM MDITILE_HORIZONTAL = 0x0001;
inline constexpr WPARAM MDITILE_SKIPDISABLED = 0x0002;

struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HINSTANCE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
};

// The Window menu's commands.
inline constexpr UINT CM_CASCADECHILDREN = 24361;
inline constexpr UINT CM_TILECHILDREN = 24362;
inline constexpr UINT CM_TILECHILDRENHORIZ = 24363;
inline constexpr UINT CM_ARRANGEICONS = 24364;
inline constexpr UINT CM_CLOSECHILDREN = 24365;
inline constexpr UINT CM_CREATECHILD = 24366;

class TMDIClient : virtual public TWindow {
 public:
  explicit TMDIClient(TModule* module = nullptr);
  ~TMDIClient() override;

  TMDIChild* GetActiveMDIChild() const;
  HWND GetActiveChildHandle() const { return active_; }
  bool IsChildMaximized() const;

  virtual bool CloseChildren();
  virtual void ArrangeIcons();
  virtual void CascadeChildren();
  virtual void TileChildren(int tile = MDITILE_VERTICAL);
  virtual TMDIChild* CreateChild();
  virtual TMDIChild* InitChild();

  // The Window menu whose end lists the children.
  void SetWindowMenu(HMENU windowMenu);
  HMENU GetWindowMenu() const { return window_menu_; }

  // A caption given to the frame while a child is maximised becomes the
  // frame's own caption, shown with the child's name after it; false when no
  // child is maximised (the frame takes the text as it is).
  bool KeepFrameTitle(const char* text);

  bool CanClose() override;
  LPCSTR GetClassName() override { return "MDICLIENT"; }
  void GetWindowClass(WNDCLASS& windowClass) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  bool PreProcessMsg(MSG& msg) override;

 protected:
  void Init(TModule* module);

  void CmCascadeChildren() { CascadeChildren(); }
  void CmTileChildren() { TileChildren(MDITILE_VERTICAL); }
  void CmTileChildrenHoriz() { TileChildren(MDITILE_HORIZONTAL); }
  void CmArrangeIcons() { ArrangeIcons(); }
  void CmCloseChildren() { CloseChildren(); }
  void CmCreateChild() { CreateChild(); }
  void EvSize(UINT sizeType, TSize& size);

 private:
  // The WM_MDI* handling.
  HWND MdiCreate(const MDICREATESTRUCT& create);
  void MdiDestroy(HWND child);
  void MdiActivate(HWND child);
  void MdiNext(HWND child, bool previous);
  void MdiMaximize(HWND child);
  void MdiRestore(HWND child);
  void MdiTile(WPARAM how);
  void MdiCascade();
  void MdiArrangeIcons();
  void RefreshWindowMenu();
  void ShowFrameTitle();
  // The children, top of the z-order first; `all` includes hidden ones.
  std::vector<HWND> ChildWindows(bool all = false) const;
  // The visible children in the order they were made.
  std::vector<HWND> ChildrenInOrder();
  void RestoreMaximized();

  HWND active_ = nullptr;
  std::vector<HWND> made_;  // the children in the order they were made, for the Window menu
  HMENU window_menu_ = nullptr;
  int next_slot_ = 0;        // cascade place of the next new child
  std::string frame_title_;  // the frame's own caption while a child is maximised
  bool showing_maximized_ = false;
  bool showing_title_ = false;  // the frame's caption is being set by ShowFrameTitle
  bool mdi_initialised_ = false;

  DECLARE_RESPONSE_TABLE(TMDIClient);
};
