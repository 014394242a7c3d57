// TWindow: how messages reach the object (binding, the window procedures),
// the dispatch through the response tables, and the default handlers.
#include <cstring>

#include "platform/owl/application.h"
#include "platform/owl/frame_window.h"
#include "platform/ui/accelerator.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_position.h"
#include "platform/owl/dc.h"
#include "platform/owl/internal/window_map.h"
#include "platform/owl/scroll_bar.h"
#include "platform/owl/window.h"
#include "platform/gdi/shapes.h"
#include "platform/ui/subclass.h"
#include "platform/win/post.h"
#include "platform/win/send.h"

// Carries window messages from the system to the handlers of a TWindow object. StdWndProc, or
// SubclassProc for a window that already had a procedure, finds the object and passes the message
// to ReceiveMessage, which records it in current_ and watches for the object's deletion.
// WindowProc then looks for a response-table entry and falls back to DefaultProcessing, which
// replays the message from current_ and so belongs inside a handler. Bind ties handle and object
// together, and the WM_NCDESTROY step unties them. TWindowInternals gives the free procedures
// their way into TWindow.
struct TWindowInternals {
  static LRESULT Receive(TWindow& window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return window.ReceiveMessage(msg, wParam, lParam);
  }
  static void BindOwn(TWindow& window, HWND hwnd) { window.Bind(hwnd, false); }
};

namespace owl::internal {

LRESULT StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWindow* window = WindowOf(hwnd);
  // The first message of a new window arrives before its handle is mapped, so the object waiting
  // in Creating() is taken as its owner.
  if (!window && (window = Creating()) != nullptr) {
    // Cleared before the message is handled, so that a window created by the handler is not bound
    // to this object too.
    SetCreating(nullptr);
    TWindowInternals::BindOwn(*window, hwnd);
  }
  if (!window) return ::DefWindowProc(hwnd, msg, wParam, lParam);
  return TWindowInternals::Receive(*window, msg, wParam, lParam);
}

}  // namespace owl::internal

namespace {

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR reference) {
  auto* window = reinterpret_cast<TWindow*>(reference);
  // The reference is only compared, not followed, until the map confirms it; a window no longer
  // bound to that object goes on down the subclass chain.
  if (owl::internal::WindowOf(hwnd) != window) return DefSubclassProc(hwnd, msg, wParam, lParam);
  return TWindowInternals::Receive(*window, msg, wParam, lParam);
}

}  // namespace

TWindow* TWindow::GetWindowPtr(HWND hwnd) { return hwnd ? owl::internal::WindowOf(hwnd) : nullptr; }

void TWindow::Bind(HWND hwnd, bool subclass) {
  HWindow = hwnd;
  owl::internal::MapWindow(hwnd, this);
  subclassed_ = subclass;
  if (subclass) {
    SetFlag(wfPredefinedClass);
    SetWindowSubclass(hwnd, &SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }
}

// Does nothing without a handle, so a repeated call is harmless. HWindow is cleared only after the
// subclass and the map entry, which both need it, are gone.
void TWindow::Unbind() {
  if (!HWindow) return;
  if (subclassed_ && ::IsWindow(HWindow)) RemoveWindowSubclass(HWindow, &SubclassProc, 0);
  owl::internal::UnmapWindow(HWindow);
  HWindow = nullptr;
  subclassed_ = false;
}

LRESULT TWindow::ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY && !IsFlagSet(wfCleanedUp)) {
    // Set before the cleanup runs, so a WM_DESTROY that comes again cannot start it twice.
    SetFlag(wfCleanedUp);
    if (!in_destructor_) CleanupWindow();
  }
  // Messages nest: a handler may make a call that sends this window another message. Restoring the
  // saved one lets the outer handler's DefaultProcessing still see its own message.
  const TCurrentEvent saved = current_;
  current_ = TCurrentEvent{msg, wParam, lParam};
  bool deleted = false;
  bool* const outer = deleted_;
  // The flag lives in this stack frame, so it can be read after the object is gone; outer keeps
  // the flag of the enclosing message, if there is one.
  deleted_ = &deleted;
  const LRESULT result = WindowProc(msg, wParam, lParam);
  if (deleted) {  // a handler deleted this object: touch nothing of it
    // Passes the news outwards, so that each enclosing ReceiveMessage on the stack also leaves the
    // object alone.
    if (outer) *outer = true;
    return result;
  }
  deleted_ = outer;
  current_ = saved;
  // This is the last message a window gets. Unbinding waits until the handler is done, because the
  // default processing still needs HWindow and the subclass.
  if (msg == WM_NCDESTROY) {
    Unbind();
    ClearFlag(wfFullyCreated);
    if (IsFlagSet(wfDeleteOnClose) && !in_destructor_) {
      // The enclosing call must learn of the deletion, or it would restore members of a freed
      // object.
      if (outer) *outer = true;
      delete this;
    }
  }
  return result;
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // These messages are looked up by command id or notification code rather than by message number,
  // so they take their own routes before the general search.
  switch (msg) {
    case WM_COMMAND:
      return EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<TNotify*>(lParam);
      if (!header) return DefaultProcessing();
      return EvNotify(static_cast<UINT>(header->idFrom), *header);
    }
    case WM_COMMAND_ENABLE:
      // The message carries a pointer to the enabler, which the handler changes in place; the
      // result is 0 whether or not an entry exists.
      if (lParam) EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(lParam));
      return 0;
    default:
      break;
  }
  TEventInfo info(msg);
  if (Find(info)) return Dispatch(info, wParam, lParam);
  return DefaultProcessing();
}

// Uses the message as it arrived, so changes a handler makes to its decoded size or point do not
// reach the default.
LRESULT TWindow::DefaultProcessing() { return DefWindowProc(current_.Message, current_.WParam, current_.LParam); }

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!HWindow) return 0;
  // A subclassed control must reach its original procedure; the system default alone would lose
  // the control's own behaviour.
  if (subclassed_) return DefSubclassProc(HWindow, msg, wParam, lParam);
  return ::DefWindowProc(HWindow, msg, wParam, lParam);
}

// Goes through the system rather than straight to WindowProc, so the message returns by way of
// ReceiveMessage and current_ is set for it.
LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return HWindow ? ::SendMessage(HWindow, msg, wParam, lParam) : 0;
}

// True means the message was an accelerator and has been handled, so it must not be dispatched
// again.
bool TWindow::PreProcessMsg(MSG& msg) { return HAccel && HWindow && TranslateAccelerator(HWindow, HAccel, &msg) != 0; }

bool TWindow::IdleAction(long idleCount) {
  bool more = false;
  // A copy, so that an idle action that adds or removes a child does not upset the loop.
  const std::vector<TWindow*> list = Children;
  for (TWindow* child : list) {
    // A child that wants more idle time does not end the loop; its siblings still get their turn.
    if (child->HWindow && child->IdleAction(idleCount)) more = true;
  }
  return more;
}

LRESULT TWindow::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  if (hWndCtl) {
    // A control's notification: first to the control's own object, then here.
    if (TWindow* child = GetWindowPtr(hWndCtl); child && child != this) {
      TEventInfo at(notifyCode, kNotifyAtChildId);
      // An entry at the control's own object ends the search; the parent's entry for the same
      // notification is then not called.
      if (child->Find(at)) return child->Dispatch(at, notifyCode, 0);
    }
    TEventInfo info(notifyCode, id);
    // BN_CLICKED is 0, so a click on button 101 searches for 0,101, the same entry a menu command
    // 101 uses, and passes 101 for handlers that want the id. Other notifications pass their code
    // instead.
    if (Find(info)) return Dispatch(info, notifyCode == 0 ? id : notifyCode, reinterpret_cast<LPARAM>(hWndCtl));
    return DefaultProcessing();
  }
  // Menu items and accelerators have no control handle. The key uses 0 whatever the notification
  // code, so an accelerator, whose code is 1, finds the same entry as the menu item.
  TEventInfo info(0, id);
  if (Find(info)) return Dispatch(info, id, 0);
  return DefaultProcessing();
}

// Follows the order of EvCommand, control first and then parent, but passes the whole record, and
// the handler's result becomes the answer to WM_NOTIFY.
LRESULT TWindow::EvNotify(UINT id, TNotify& notifyInfo) {
  if (TWindow* child = GetWindowPtr(notifyInfo.hwndFrom); child && child != this) {
    TEventInfo at(notifyInfo.code, kNotifyAtChildId);
    if (child->Find(at)) return child->Dispatch(at, 0, reinterpret_cast<LPARAM>(&notifyInfo));
  }
  TEventInfo info(notifyInfo.code, id);
  if (Find(info)) return Dispatch(info, 0, reinterpret_cast<LPARAM>(&notifyInfo));
  return DefaultProcessing();
}

// The answer tells whether this object has an entry for the command, not whether the command ended
// up enabled.
bool TWindow::CommandEnableHere(TCommandEnabler& commandEnabler) {
  TEventInfo info(WM_COMMAND_ENABLE, commandEnabler.GetId());
  if (!Find(info)) return false;
  Dispatch(info, 0, reinterpret_cast<LPARAM>(&commandEnabler));
  return true;
}

void TWindow::EvCommandEnable(TCommandEnabler& commandEnabler) { CommandEnableHere(commandEnabler); }

void TWindow::Paint(TDC&, bool, TRect&) {}

// clang-format off
DEFINE_RESPONSE_TABLE1(TWindow, TEventHandler)
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
  EV_WM_CLOSE,
  EV_WM_DESTROY,
  EV_WM_CREATE,
  EV_WM_CTLCOLOR,
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;
// clang-format on

void TWindow::EvPaint() {
  // The default must do the whole paint here: once a paint DC had begun it, the update region
  // would be empty and nothing would be left to draw.
  if (IsFlagSet(wfAlias)) {
    DefaultProcessing();
    return;
  }
  TPaintDC dc(*this);
  // A copy, so Paint may change the rectangle without touching the paint structure.
  TRect rect(dc.Ps.rcPaint);
  Paint(dc, dc.Ps.fErase != FALSE, rect);
}

bool TWindow::EvEraseBkgnd(HDC dc) {
  // With no colour set, the default erases and its answer is passed on.
  if (BkgndColor == TColor::None) return DefaultProcessing() != 0;
  HBRUSH brush = CreateSolidBrush(BkgndColor.GetValue());
  RECT client{};
  ::GetClientRect(HWindow, &client);
  FillRect(dc, &client, brush);
  // The brush is made anew for each erase, so it must be deleted here or GDI handles would run
  // out.
  DeleteObject(brush);
  return true;
}

void TWindow::EvClose() { CloseWindow(); }

void TWindow::EvDestroy() {
  if (IsFlagSet(wfMainWindow)) {
    // Only the window the application still names as its main one ends the message loop; the flag
    // alone is not enough.
    if (TApplication* app = GetApplication(); app && app->GetMainWindow() == this) PostQuitMessage(0);
  }
  DefaultProcessing();
}

int TWindow::EvCreate(CREATESTRUCT&) {
  const LRESULT result = DefaultProcessing();
  // An answer of -1 makes the system give up the creation, so setup is skipped for a window about
  // to vanish.
  if (result == -1) return -1;
  // The flag keeps setup from running again on a window that has already had it.
  if (!IsFlagSet(wfFullyCreated)) PerformSetupAndTransfer();
  return static_cast<int>(result);
}

HBRUSH TWindow::EvCtlColor(HDC, HWND, UINT) { return reinterpret_cast<HBRUSH>(DefaultProcessing()); }

// The plain defaults: the layer's handling of the message being handled.
void TWindow::EvSize(UINT, TSize&) { DefaultProcessing(); }
void TWindow::EvMove(TPoint&) { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
void TWindow::EvTimer(UINT) { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvMouseMove(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvNCLButtonDown(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvNCLButtonDblClk(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvNCRButtonDown(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvNCMouseMove(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
// A scroll-bar control's message moves the control (TScrollBar); any other
// control with an object of its own (an up-down control) gets the message
// back, so its object handles its own scrolling; then the default.
namespace {

void ForwardScroll(TWindow& parent, UINT msg, UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
  TWindow* control = TWindow::GetWindowPtr(hWndCtl);
  // The window's own scroll bars come without a control handle and stop here. So does a control
  // that gets its own message back, which keeps the forwarding below from going round forever.
  if (control == nullptr || control == &parent) return;
  if (auto* bar = dynamic_cast<TScrollBar*>(control)) {
    bar->ScrollBy(scrollCode, static_cast<int>(thumbPos));
    return;
  }
  // Only a direct child gets the message back, with the code and position packed again as they
  // arrived, each cut to 16 bits.
  if (control->GetParent() == &parent)
    control->HandleMessage(msg, MAKEWPARAM(static_cast<WORD>(scrollCode), static_cast<WORD>(thumbPos)),
                           reinterpret_cast<LPARAM>(hWndCtl));
}

}  // namespace

void TWindow::EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
  ForwardScroll(*this, WM_HSCROLL, scrollCode, thumbPos, hWndCtl);
  DefaultProcessing();
}

void TWindow::EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
  ForwardScroll(*this, WM_VSCROLL, scrollCode, thumbPos, hWndCtl);
  DefaultProcessing();
}
void TWindow::EvParentNotify(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvPaletteChanged(HWND) { DefaultProcessing(); }
bool TWindow::EvQueryNewPalette() { return DefaultProcessing() != 0; }
void TWindow::EvSysCommand(UINT, TPoint&) { DefaultProcessing(); }
void TWindow::EvSysColorChange() { DefaultProcessing(); }
void TWindow::EvInitMenu(HMENU) { DefaultProcessing(); }
void TWindow::EvInitMenuPopup(HMENU, UINT, bool) { DefaultProcessing(); }
void TWindow::EvMenuSelect(UINT, UINT, HMENU) { DefaultProcessing(); }
void TWindow::EvEnterIdle(UINT, HWND) { DefaultProcessing(); }
void TWindow::EvWinIniChange(char*) { DefaultProcessing(); }
bool TWindow::EvCopyData(HWND, COPYDATASTRUCT*) { return DefaultProcessing() != 0; }
void TWindow::EvShowWindow(bool, UINT) { DefaultProcessing(); }
void TWindow::EvEnable(bool) { DefaultProcessing(); }
void TWindow::EvActivate(UINT, bool, HWND) { DefaultProcessing(); }
// The answer matters to the system: false to a deactivation keeps the title bar from changing, so
// the default's result is returned.
bool TWindow::EvNCActivate(bool) { return DefaultProcessing() != 0; }
// A true answer stops further cursor handling, so the default's result must be passed on.
bool TWindow::EvSetCursor(HWND, UINT, UINT) { return DefaultProcessing() != 0; }
void TWindow::EvMDIActivate(HWND, HWND) { DefaultProcessing(); }
