// Dialog boxes: windows made from a template (dialog_template.h) whose
// messages go to a dialog procedure through DefDlgProc, with the keyboard
// interface a user of a Windows dialog expects (IsDialogMessage): Tab and
// Shift+Tab through the WS_TABSTOP controls, arrow keys within a WS_GROUP,
// Enter for the default button (IDOK when there is none), Escape for IDCANCEL,
// Alt+letter (or the letter, where the focus takes no characters) for a
// control's "&" mnemonic.
//
// Modal dialogs (DialogBox and its forms) disable their owner and run a
// message loop of their own inside the caller's: every message of the thread
// keeps flowing meanwhile (posted messages, timers, other windows' paint),
// while the owner takes no input. The loop ends when the procedure calls
// EndDialog, and DialogBox returns the value it gave. A WM_QUIT ends it too
// (as IDCANCEL) and is passed on to the loop outside.
//
// The dialog procedure answers TRUE for a message it handled (with the
// message's result in DWLP_MSGRESULT) and FALSE to leave it to the dialog
// manager; WM_INITDIALOG answers TRUE to give the focus to the control in
// wParam (the first tab stop).
//
// Modal dialogs pass through a replaceable handler first (ui::SetDialogHandler):
// tests script them there (testing/scripted_dialogs.h), without any loop.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/command_ids.h"
#include "platform/ui/dialog_template.h"
#include "platform/win/message.h"

using DLGPROC = INT_PTR (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog window class.
inline const LPCSTR WC_DIALOG = "#32770";

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;

// The dialog window's extra bytes: the message result, the procedure and a
// value of the program's own.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = sizeof(LRESULT);
inline constexpr int DWLP_USER = DWLP_DLGPROC + sizeof(DLGPROC);
inline constexpr int DLGWINDOWEXTRA = 30;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;  // MAKELONG(id, DC_HASDEFID), or 0
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Modal dialogs: -1 when the dialog could not be made.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure, LPARAM param);
INT_PTR DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure,
                               LPARAM param);
INT_PTR DialogBoxIndirect(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure);

// Modeless dialogs: shown when the template has WS_VISIBLE; null (with
// ERROR_RESOURCE_NAME_NOT_FOUND for a template that is not registered) when
// the dialog could not be made. The caller runs IsDialogMessage in its loop
// and ends it with DestroyWindow.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure, LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure);
HWND CreateDialogIndirectParam(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure,
                               LPARAM param);
HWND CreateDialogIndirect(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure);

// Ends a modal dialog with `result` once the current message is handled; a
// modeless one is only hidden.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The dialog manager's handling; a dialog class of the program's own (a
// template's class_name, registered with DLGWINDOWEXTRA extra bytes) passes
// its unhandled messages here.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The keyboard interface: TRUE when `msg` was for the dialog (or one of its
// controls) and has been handled, dispatched included.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);

// The next (or previous) enabled, visible WS_TABSTOP control after `control`
// (null: from the start), round the end; within `control`'s WS_GROUP for
// GetNextDlgGroupItem.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the dialog font "MS Sans Serif" 8: MAKELONG(width, height).
LONG GetDialogBaseUnits();

// Controls by id.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int max_count);
// The number in decimal, signed when `is_signed`.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The control's text read as a decimal number (blanks around it allowed);
// *translated (when given) says whether it was one that fits; 0 when not.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons of first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

namespace ui {

// A modal dialog as its handler sees it: the dialog exists, made from its
// template and initialised (WM_INITDIALOG has run), but is not shown.
struct DialogRequest {
  HWND dialog;
  HWND owner;
  ResourceName name;  // the template's number or name; empty for an indirect template
  std::string caption;
};

// Answers a modal dialog: a result ends it at once (the result EndDialog gave,
// if the handler's actions made the dialog end itself, else this one); none
// lets it run for real.
using DialogHandler = std::function<std::optional<INT_PTR>(const DialogRequest&)>;

// Installs `handler` for every thread and returns the one it replaces; an
// empty handler restores the default (every dialog runs for real).
DialogHandler SetDialogHandler(DialogHandler handler);

// The value EndDialog gave the dialog, once it was called (a handler's way
// to see whether its actions ended the dialog).
std::optional<INT_PTR> EndedWith(HWND dialog);

class ScopedDialogHandler {
 public:
  explicit ScopedDialogHandler(DialogHandler handler) : previous_(SetDialogHandler(std::move(handler))) {}
  ~ScopedDialogHandler() { SetDialogHandler(std::move(previous_)); }
  ScopedDialogHandler(const ScopedDialogHandler&) = delete;
  ScopedDialogHandler& operator=(const ScopedDialogHandler&) = delete;

 private:
  DialogHandler previous_;
};

}  // namespace ui
