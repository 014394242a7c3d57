/*
 * Shows a modeless dialog built from an in-memory template and ties its window to its object.
 * Create hands the object to CreateDialogParam; Procedure stores it in the window's user slot at
 * WM_INITDIALOG, fills in the handles and routes later commands through the response table. Cancel
 * and OK both end in DestroyWindow, whose WM_DESTROY clears Handle, so a null Handle is the sign
 * that the window is gone.
 */
#include "morvane/m2/motor/message_dialog.h"

#include <mutex>

#include "morvane/m2/motor/window_handle.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_control.h"
#include "platform/win/paint.h"
#include "platform/win/post.h"
#include "platform/win/system_info.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace {

// Dialog 18000: a popup with a caption and a modal frame, 180 × 62 dialog
// units in "MS Sans Serif" 10, the message above a Cancel button.
constexpr ui::DialogItem kItems[] = {
    {kMessageDialogText, WC_STATIC, "Initializing Motor Controller.  \nPlease Wait", SS_LEFT, 10, 8, 160, 30},
    {IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 65, 42, 50, 14},
};
constexpr ui::DialogTemplate kTemplate{
    "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 180, 62, kItems, "MS Sans Serif", 10};

// The GUI thread and a dialog's own thread may both get here first; call_once lets one register
// and makes the other wait until the template is there.
void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] { ui::RegisterDialogTemplate(nullptr, kMessageDialogResource, kTemplate); });
}

}  // namespace

// Cancel as the template's button sends it; OK as the waiting code ends the
// dialog (the entry a dialog class has of its own).
DEFINE_RESPONSE_TABLE1(TMessageDialog, TEventHandler)
EV_COMMAND(IDCANCEL, CmCancel), EV_COMMAND(IDOK, CmOk), END_RESPONSE_TABLE;

TMessageDialog::TMessageDialog(std::atomic<bool>* cancelFlag, TWindow* parent, int resId)
    : CancelFlag(cancelFlag), parent_(parent), res_id_(resId) {}

TMessageDialog::~TMessageDialog() { Destroy(); }

bool TMessageDialog::Create() {
  if (Handle) return true;
  RegisterTemplate();
  // Handle is filled in by WM_INITDIALOG, which is handled before this call returns.
  return CreateDialogParam(nullptr, MAKEINTRESOURCE(res_id_), morvane::m2::WindowHandle(parent_), &Procedure,
                           reinterpret_cast<LPARAM>(this)) != nullptr;
}

void TMessageDialog::Destroy() {
  if (Handle) DestroyWindow(Handle);  // WM_DESTROY forgets the handle
}

INT_PTR TMessageDialog::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it and again after WM_DESTROY. Messages such as WM_SETFONT
  // arrive earlier, hence the checks on self below.
  auto* self = reinterpret_cast<TMessageDialog*>(GetWindowLongPtr(hwnd, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      self = reinterpret_cast<TMessageDialog*>(lParam);
      SetWindowLongPtr(hwnd, DWLP_USER, lParam);
      self->Handle = hwnd;
      self->Message = GetDlgItem(hwnd, kMessageDialogText);
      // Comes last because SetupWindow writes through both Handle and Message.
      self->SetupWindow();
      return TRUE;
    case WM_COMMAND: {
      if (!self) return FALSE;
      TEventInfo info(0, LOWORD(wParam));
      if (!self->Find(info)) return FALSE;
      // The handler may destroy the window, which clears the handles in self, so nothing here uses
      // them afterwards.
      self->Dispatch(info, wParam, lParam);
      return TRUE;
    }
    case kMessageDialogSetMessage:
      if (self) self->SetMessage(reinterpret_cast<const char*>(lParam));
      return TRUE;
    case kMessageDialogSetCaption:
      if (self) self->SetCaption(reinterpret_cast<const char*>(lParam));
      return TRUE;
    case kMessageDialogCapture:
      // A thread can give the capture only to its own windows, so other threads have to ask for it
      // by message.
      SetCapture(hwnd);
      return TRUE;
    case WM_DESTROY:
      if (self) {
        self->Handle = nullptr;
        self->Message = nullptr;
        SetWindowLongPtr(hwnd, DWLP_USER, 0);
      }
      // Closed from inside a sent message (a click on Cancel), the dialog
      // would leave its thread's loop asleep in GetMessage: wake it.
      PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

void TMessageDialog::SetupWindow() {
  RECT rect{};
  GetWindowRect(Handle, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Centres the window: on a screen 1920 wide, a dialog 400 wide gets its left edge at (1920 -
  // 400) / 2 = 760.
  SetWindowPos(Handle, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetCaption("Search...");
  SetMessage("Searching USB ports.  \n\nPlease Wait.");
  if (!CancelFlag) ShowWindow(GetDlgItem(Handle, IDCANCEL), SW_HIDE);
}

void TMessageDialog::SetMessage(const char* text) {
  if (!Handle) return;
  SetWindowText(Message, text);
  InvalidateRect(Handle, nullptr, TRUE);
  // Paints without going through the message queue, so the text shows even if the calling thread
  // goes straight on to long work.
  UpdateWindow(Handle);
}

void TMessageDialog::SetCaption(const char* text) {
  if (Handle) SetWindowText(Handle, text);
}

void TMessageDialog::CmCancel() {
  // The flag is raised before the window closes, so code that finds the dialog gone can already
  // see the cancel.
  if (CancelFlag) CancelFlag->store(true, std::memory_order_release);
  Destroy();
}

void TMessageDialog::CmOk() { Destroy(); }
