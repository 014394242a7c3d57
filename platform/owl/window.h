// TWindow: the class library's window object, the base of frames, dialogs,
// controls and gadget windows.
//
// A TWindow is made first as an object (its creation attributes in Attr, its
// parent, its title), then as a window by Create. The object receives every
// message of its window: WindowProc looks the message up in the response
// tables of the object's class and its bases (window_events.h has the
// EV_WM_* entries) and calls the handler found, or the default handling
// (DefaultProcessing) when there is none. Windows of the library's own
// classes are bound as they are made; a window of a class registered by
// another layer (the standard controls, the dialog class) is subclassed once
// made, and its own procedure becomes the default handling.
//
// Children: a window made with a parent is in its parent's child list and is
// created with it (auto-create), in the order the children were made. The
// parent owns its child objects and deletes them with itself. Commands from
// menus and gadgets are routed by the frame (frame_window.h); notifications
// of child controls come to the parent's table as EV_CHILD_NOTIFY entries
// (EV_BN_CLICKED(id, ...), ...), a button's BN_CLICKED also matching
// EV_COMMAND(id, ...).
//
// Transfer: a window with a transfer buffer (SetTransferBuffer) fills its
// controls from it when it is set up and reads them back on request
// (TransferData): each child that transfers (EnableTransfer) takes its field
// in creation order, each field at its type's natural alignment, so the
// buffer is an ordinary C++ struct of the fields in that order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/owl/color.h"
#include "platform/owl/command_enabler.h"
#include "platform/owl/event_handler.h"
#include "platform/owl/geometry.h"
#include "platform/owl/module.h"
#include "platform/owl/window_events.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/forward.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"

class TApplication;
class TDC;
class TWindow;

enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

// Window flags (SetFlag, IsFlagSet).
enum TWindowFlag : unsigned {
  wfAlias = 0x0001,            // the object wraps a window made elsewhere; it never destroys it
  wfAutoCreate = 0x0002,       // made with the parent's window
  wfFromResource = 0x0004,     // a control of a dialog template: bound to the template's control
  wfShrinkToClient = 0x0008,   // a frame sized to its client window
  wfMainWindow = 0x0010,       // the application's main window
  wfFullyCreated = 0x0020,     // SetupWindow has run
  wfModalWindow = 0x0040,      // running in BeginModal
  wfTransfer = 0x0080,         // takes part in its parent's transfer
  wfPredefinedClass = 0x0100,  // a class of another layer: subclassed
  wfDeleteOnClose = 0x0200,    // deleted once its window is destroyed
  wfCleanedUp = 0x0400,        // CleanupWindow has run for this window
};

struct TWindowAttr {
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  TResId Menu;  // a top-level window's menu resource
  int Id = 0;   // a child's control id
  LPVOID Param = nullptr;
  TResId AccelTable;
};

class TWindow : virtual public TEventHandler {
 public:
  TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  // An alias of a window made elsewhere: messages come to the object, the
  // window is not destroyed with it.
  explicit TWindow(HWND hwnd, TModule* module = nullptr);
  ~TWindow() override;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // The object of a window of this process, or null.
  static TWindow* GetWindowPtr(HWND hwnd);

  // Creation and destruction.
  virtual bool Create();
  // Makes the window and runs it modally (TApplication::BeginModal) until
  // EndModal; returns what EndModal was given.
  virtual int Execute();
  // Destroys the window (the object stays); a modal one ends with `retVal`.
  virtual void Destroy(int retVal = 0);
  virtual bool CanClose();
  // CanClose (the application's for the main window), then Destroy.
  virtual void CloseWindow(int retVal = 0);
  // Destroy, then delete the object.
  virtual void ShutDownWindow(int retVal = 0);
  bool CreateChildren();
  void EnableAutoCreate() { SetFlag(wfAutoCreate); }
  void DisableAutoCreate() { ClearFlag(wfAutoCreate); }
  void EnableTransfer() { SetFlag(wfTransfer); }
  void DisableTransfer() { ClearFlag(wfTransfer); }

  HWND GetHandle() const { return HWindow; }
  operator HWND() const { return HWindow; }  // NOLINT: as the class library converts
  bool IsWindow() const { return HWindow && ::IsWindow(HWindow); }

  // The application this window belongs to, and its module.
  TApplication* GetApplication() const;
  TModule* GetModule() const { return Module; }
  void SetModule(TModule* module) { Module = module; }

  // Set-up and clean-up, around the window's life: SetupWindow once the
  // window exists (children are made here, then the transfer fills them),
  // CleanupWindow before it goes.
  virtual void SetupWindow();
  virtual void CleanupWindow();

  // Painting: WM_PAINT calls Paint with a paint DC, whether the background
  // still needs erasing, and the area to paint.
  virtual void Paint(TDC& dc, bool erase, TRect& rect);
  void SetBkgndColor(const TColor& color) { BkgndColor = color; }
  TColor GetBkgndColor() const { return BkgndColor; }

  // The message path.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The default handling of the message being handled now.
  LRESULT DefaultProcessing();
  // Hands a message to this window's procedure at once (SendMessage).
  LRESULT HandleMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual bool PreProcessMsg(MSG& msg);
  // Called when the application's queue is empty, with the count of idle
  // calls since the last message; true asks for more idle calls.
  virtual bool IdleAction(long idleCount);
  virtual LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode);
  virtual LRESULT EvNotify(UINT id, TNotify& notifyInfo);
  virtual void EvCommandEnable(TCommandEnabler& commandEnabler);
  // Offers an enabler to this window's own table only: whether an entry
  // answered it.
  bool CommandEnableHere(TCommandEnabler& commandEnabler);

  // Window class.
  virtual LPCSTR GetClassName();
  virtual void GetWindowClass(WNDCLASS& windowClass);

  // Flags.
  void SetFlag(unsigned flag) { Flags |= flag; }
  void ClearFlag(unsigned flag) { Flags &= ~flag; }
  bool IsFlagSet(unsigned flag) const { return (Flags & flag) != 0; }

  // Children, in creation order. Next and Previous go round the parent's list.
  TWindow* GetParent() const { return Parent; }
  HWND GetParentH() const { return Parent ? Parent->GetHandle() : ::GetParent(HWindow); }
  void SetParent(TWindow* newParent);
  TWindow* GetFirstChild() const { return Children.empty() ? nullptr : Children.front(); }
  TWindow* GetLastChild() const { return Children.empty() ? nullptr : Children.back(); }
  TWindow* Next() const;
  TWindow* Previous() const;
  unsigned NumChildren() const { return static_cast<unsigned>(Children.size()); }
  using TActionFunc = void (*)(TWindow* child, void* param);
  using TCondFunc = bool (*)(TWindow* child, void* param);
  void ForEach(TActionFunc action, void* paramList = nullptr);
  void ForEach(const std::function<void(TWindow&)>& action);
  TWindow* FirstThat(TCondFunc test, void* paramList = nullptr) const;
  TWindow* FirstThat(const std::function<bool(TWindow&)>& test) const;
  TWindow* LastThat(TCondFunc test, void* paramList = nullptr) const;
  TWindow* ChildWithId(int id) const;

  // Transfer.
  void SetTransferBuffer(void* transferBuffer) { TransferBuffer = transferBuffer; }
  void* GetTransferBuffer() const { return TransferBuffer; }
  // A control's part: copies its field from or to `buffer` and returns its
  // size (tdSizeData only measures).
  virtual UINT Transfer(void* buffer, TTransferDirection direction);
  // The alignment of this control's field in a transfer buffer.
  virtual UINT TransferAlignment() const { return 1; }
  virtual void TransferData(TTransferDirection direction);

  // Title and id.
  void SetCaption(const char* title);
  const char* GetCaption() const { return Title.c_str(); }
  int GetWindowText(char* text, int maxCount) const { return ::GetWindowText(HWindow, text, maxCount); }
  std::string GetWindowText() const;
  bool SetWindowText(const char* text) { return ::SetWindowText(HWindow, text) != FALSE; }
  int GetWindowTextLength() const { return ::GetWindowTextLength(HWindow); }
  int GetId() const { return HWindow ? static_cast<int>(::GetWindowLongPtr(HWindow, GWLP_ID)) : Attr.Id; }

  // The layer's window calls on this window.
  bool ShowWindow(int cmdShow);
  void Show(int cmdShow) { ShowWindow(cmdShow); }
  bool IsWindowVisible() const;
  bool IsIconic() const;
  bool IsZoomed() const;
  bool EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  HWND SetFocus();
  bool MoveWindow(int x, int y, int w, int h, bool repaint = false);
  bool MoveWindow(const TRect& rect, bool repaint = false);
  bool SetWindowPos(HWND hWndInsertAfter, int x, int y, int w, int h, UINT flags);
  bool SetWindowPos(HWND hWndInsertAfter, const TRect& rect, UINT flags);
  bool BringWindowToTop();
  TRect GetClientRect() const;
  void GetClientRect(TRect& rect) const { rect = GetClientRect(); }
  TRect GetWindowRect() const;
  void GetWindowRect(TRect& rect) const { rect = GetWindowRect(); }
  void ClientToScreen(TPoint& point) const;
  void ScreenToClient(TPoint& point) const;
  void MapWindowPoints(HWND to, TPoint* points, int count) const;
  void Invalidate(bool erase = true);
  void InvalidateRect(const TRect& rect, bool erase = true);
  void Validate();
  void ValidateRect(const TRect& rect);
  void UpdateWindow();
  DWORD GetStyle() const;
  DWORD SetStyle(DWORD style);
  DWORD GetExStyle() const;
  DWORD SetExStyle(DWORD style);
  bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtr(HWindow, index); }
  LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtr(HWindow, index, value); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendDlgItemMessage(int childId, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND GetDlgItem(int childId) const;
  UINT_PTR SetTimer(UINT_PTR timerId, UINT timeout);
  bool KillTimer(UINT_PTR timerId);
  HMENU GetMenu() const;
  bool SetMenu(HMENU menu);
  void DrawMenuBar();
  HWND SetCapture();
  void ReleaseCapture();
  HWND SetActiveWindow();
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = 0) const;
  HFONT GetWindowFont() const;
  void SetWindowFont(HFONT font, bool redraw = true);

  // The window's own scroll bars (SB_HORZ, SB_VERT).
  void SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
  void GetScrollRange(int bar, int& minPos, int& maxPos) const;
  int SetScrollPos(int bar, int pos, bool redraw = true);
  int GetScrollPos(int bar) const;
  bool EnableScrollBar(UINT bar, UINT arrows = 0);
  void ShowScrollBar(int bar, bool show = true);

  // The public face of the class library's data, as OWL has it.
  HWND HWindow = nullptr;
  TWindow* Parent = nullptr;
  std::string Title;
  TWindowAttr Attr;

 protected:
  // For classes that derive from TWindow virtually: the base is made empty
  // and each constructor calls Init, of which only the first call counts.
  TWindow() = default;
  void Init(TWindow* parent, const char* title, TModule* module);

  // Default handlers that derived tables' handlers call for the default
  // handling; each does what the class library does, else DefaultProcessing.
  void EvPaint();
  bool EvEraseBkgnd(HDC dc);
  void EvClose();
  void EvDestroy();
  int EvCreate(CREATESTRUCT& createStruct);
  void EvSize(UINT sizeType, TSize& size);
  void EvMove(TPoint& clientOrigin);
  void EvSetFocus(HWND hWndLostFocus);
  void EvKillFocus(HWND hWndGetFocus);
  void EvTimer(UINT timerId);
  void EvLButtonDown(UINT modKeys, TPoint& point);
  void EvLButtonUp(UINT modKeys, TPoint& point);
  void EvLButtonDblClk(UINT modKeys, TPoint& point);
  void EvRButtonDown(UINT modKeys, TPoint& point);
  void EvRButtonUp(UINT modKeys, TPoint& point);
  void EvMouseMove(UINT modKeys, TPoint& point);
  void EvNCLButtonDown(UINT hitTest, TPoint& point);
  void EvNCLButtonDblClk(UINT hitTest, TPoint& point);
  void EvNCRButtonDown(UINT hitTest, TPoint& point);
  void EvNCMouseMove(UINT hitTest, TPoint& point);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
  void EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
  void EvParentNotify(UINT event, UINT childHandleOrX, UINT childIdOrY);
  void EvPaletteChanged(HWND hWndPalChg);
  bool EvQueryNewPalette();
  void EvSysCommand(UINT cmdType, TPoint& point);
  void EvSysColorChange();
  void EvInitMenu(HMENU menu);
  void EvInitMenuPopup(HMENU popupMenu, UINT index, bool sysMenu);
  void EvMenuSelect(UINT menuItemId, UINT flags, HMENU menu);
  void EvEnterIdle(UINT source, HWND hWndDlg);
  void EvWinIniChange(char* section);
  bool EvCopyData(HWND hwnd, COPYDATASTRUCT* dataStruct);
  void EvShowWindow(bool show, UINT status);
  void EvEnable(bool enabled);
  void EvActivate(UINT active, bool minimized, HWND hWndOther);
  bool EvNCActivate(bool active);
  bool EvSetCursor(HWND hWndCursor, UINT hitTest, UINT mouseMsg);
  void EvMDIActivate(HWND hWndActivated, HWND hWndDeactivated);
  HBRUSH EvCtlColor(HDC dc, HWND hWndChild, UINT ctlType);

  // The default procedure behind this window (DefWindowProc, the class's
  // own for a subclassed window; frames and MDI children have theirs).
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // Makes the window itself; Create calls it after the checks.
  virtual HWND PerformCreate();
  void PerformSetupAndTransfer();
  // Binds this object to a made window (subclassing it for a class of
  // another layer).
  void Bind(HWND hwnd, bool subclass);

  TModule* Module = nullptr;
  unsigned Flags = 0;
  void* TransferBuffer = nullptr;
  TColor BkgndColor = TColor::None;
  HACCEL HAccel = nullptr;
  std::vector<TWindow*> Children;

 private:
  friend struct TWindowInternals;
  LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void AddChild(TWindow* child);
  void RemoveChild(TWindow* child);
  void Unbind();

  struct TCurrentEvent {
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
  };
  TCurrentEvent current_;
  bool* deleted_ = nullptr;  // set when the object is deleted inside one of its handlers
  bool subclassed_ = false;
  bool in_destructor_ = false;
  bool initialised_ = false;

  DECLARE_RESPONSE_TABLE(TWindow);
};
