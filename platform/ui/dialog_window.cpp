// Dialog windows: making them from templates, and DefDlgProc.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gdi/colour.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/internal/control_paint.h"
#include "platform/ui/internal/dialog_focus.h"
#include "platform/ui/internal/dialog_state.h"
#include "platform/ui/internal/registration.h"
#include "platform/ui/message_box.h"
#include "platform/win/activation.h"
#include "platform/win/cursor.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/post.h"
#include "platform/win/rect.h"
#include "platform/win/send.h"
#include "platform/win/string_compare.h"
#include "platform/win/system_info.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace ui::internal {
namespace {

// The mutex guards the map only, not the fields of a DialogState. Shared ownership lets a handler
// go on using its state after WM_NCDESTROY has erased the entry.
struct States {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<DialogState>> by_window;
};

States& AllStates() {
  static auto* states = new States;  // lives until exit
  return *states;
}

// What CreateDialogIndirectParam hands to the dialog's WM_NCCREATE (which
// may reach DefDlgProc through a dialog class of the program's own).
struct Pending {
  DLGPROC procedure = nullptr;
  std::shared_ptr<DialogState> state;
};
// Points at a local of CreateDialogIndirectParam while its CreateWindowEx call runs. Being per
// thread, it cannot be taken by a dialog that another thread is creating.
thread_local Pending* pending = nullptr;

// Messages whose dialog-procedure answer is the result itself.
bool AnswersDirectly(UINT message) {
  // For other messages the procedure's return only says "handled", and the result is read from
  // DWLP_MSGRESULT.
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
         message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
         message == WM_QUERYDRAGICON;
}

// Null when the dialog has no control that can be tabbed to.
HWND FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

bool IsChildOf(HWND dialog, HWND hwnd) { return hwnd && IsChild(dialog, hwnd); }

void RestoreFocus(HWND dialog, DialogState& state) {
  // The remembered control may have been destroyed or disabled since it was saved, so it is
  // checked before use.
  HWND target = IsChildOf(dialog, state.saved_focus) && IsWindowEnabled(state.saved_focus) ? state.saved_focus
                                                                                           : FirstTabStop(dialog);
  if (target) {
    SetDialogFocus(dialog, target);
  } else {
    SetFocus(dialog);
  }
}

LRESULT DefaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for a window of the dialog class that was not made through CreateDialogIndirectParam, so
  // the cases below test it. This copy also keeps the state alive until the function returns, even
  // past the erase in WM_NCDESTROY.
  std::shared_ptr<DialogState> state = DialogStateOf(dialog);
  switch (message) {
    case WM_ERASEBKGND: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      // Sent to the dialog itself, so its procedure can choose the background through
      // WM_CTLCOLORDLG.
      auto brush =
          reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT box{};
      GetClipBox(dc, &box);
      FillRect(dc, &box, brush);
      // Nonzero tells the sender that the background has been erased.
      return 1;
    }
    case WM_CLOSE: {
      // As the Cancel button, unless there is one and it is disabled.
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
      } else {
        // Posted, not sent, so WM_CLOSE has returned before the command runs and perhaps destroys
        // the dialog.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (!state) return 0;
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Remembers the control on deactivation, so that RestoreFocus can return to it on the next
        // activation.
        if (IsChildOf(dialog, GetFocus())) state->saved_focus = GetFocus();
      } else {
        RestoreFocus(dialog, *state);
      }
      return 0;
    case WM_SETFOCUS:
      if (state) RestoreFocus(dialog, *state);
      return 0;
    case WM_SHOWWINDOW:
      // A zero wParam means the dialog is being hidden; the focus is saved while it is still
      // inside.
      if (state && !wParam && IsChildOf(dialog, GetFocus())) state->saved_focus = GetFocus();
      break;
    case DM_GETDEFID:
      // PressDefault reads the high word to tell a default button with id 0 from no default at
      // all.
      return state && state->has_default ? MAKELONG(static_cast<WORD>(state->default_id), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (!state) return FALSE;
      state->default_id = static_cast<int>(wParam);
      state->has_default = true;
      // Moves the default ring at once instead of at the next change of focus.
      if (IsChildOf(dialog, GetFocus())) NoteDialogFocus(GetFocus());
      return TRUE;
    case WM_NEXTDLGCTL: {
      // A nonzero low word means wParam is the control itself; otherwise wParam is a direction,
      // nonzero for the previous control.
      HWND target =
          LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) SetDialogFocus(dialog, target);
      return 0;
    }
    case WM_GETFONT:
      return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_NCDESTROY: {
      // The font lives as long as the window, because WM_GETFONT hands it out and the controls
      // were given it.
      if (state && state->own_font) DeleteObject(state->font);
      States& states = AllStates();
      std::lock_guard lock(states.mutex);
      states.by_window.erase(dialog);
      break;
    }
    default:
      break;
  }
  return DefWindowProc(dialog, message, wParam, lParam);
}

// The dialog's rectangle on the screen (or in its parent) for the template.
RECT PlaceDialog(const DialogTemplate& dialog, HWND owner, SIZE base, DWORD style, DWORD ex_style) {
  // Four horizontal units make one average character width and eight vertical units one character
  // height. With base units of 6 by 13, a 150 by 47 dialog gets a client area of 225 by 76 pixels.
  RECT client{0, 0, MulDiv(dialog.cx, base.cx, 4), MulDiv(dialog.cy, base.cy, 8)};
  // The template gives the client size, so the frame and caption are added around it.
  AdjustWindowRectEx(&client, style, FALSE, ex_style);
  const int width = client.right - client.left, height = client.bottom - client.top;
  POINT corner{MulDiv(dialog.x, base.cx, 4), MulDiv(dialog.y, base.cy, 8)};
  // A child's corner is already relative to its parent, so centring and owner offsets do not
  // apply.
  if (style & WS_CHILD) return RECT{corner.x, corner.y, corner.x + width, corner.y + height};
  if (dialog.style & DS_CENTER) {
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // A hidden or minimised owner has no useful place on the screen, so the dialog is centred on
    // the screen instead.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    corner = POINT{around.left + (around.right - around.left - width) / 2,
                   around.top + (around.bottom - around.top - height) / 2};
    // A dialog larger than the area it is centred on can get a negative corner; this keeps its top
    // left on the screen.
    corner.x = std::max<LONG>(corner.x, 0);
    corner.y = std::max<LONG>(corner.y, 0);
  } else if (!(dialog.style & DS_ABSALIGN) && owner) {
    // With no owner, or with DS_ABSALIGN, the template's position is taken as screen coordinates.
    ClientToScreen(owner, &corner);
  }
  return RECT{corner.x, corner.y, corner.x + width, corner.y + height};
}

}  // namespace

std::shared_ptr<DialogState> DialogStateOf(HWND dialog) {
  States& states = AllStates();
  std::lock_guard lock(states.mutex);
  auto it = states.by_window.find(dialog);
  // The pointer is copied under the lock, which is released on return, so callers may send
  // messages while holding it.
  return it == states.by_window.end() ? nullptr : it->second;
}

SIZE BaseUnitsOf(HFONT font) {
  const HDC dc = CreateCompatibleDC(nullptr);
  SIZE units{};
  {
    // The inner block ends this object's life before DeleteDC, while the device context still
    // exists.
    Selected selected(dc, font);
    // The average of the letters' widths, rounded, as Windows measures it.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    GetTextExtentPoint32A(dc, kLetters, 52, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // Halves after adding one, to round to the nearest pixel. If the 52 letters measure 338
    // pixels, 338 / 26 is 13 and (13 + 1) / 2 gives 7, for an average of 6.5.
    units = SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
  }
  DeleteDC(dc);
  return units;
}

void SetDialogFocus(HWND dialog, HWND control) {
  (void)dialog;
  const LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
  SetFocus(control);
  // The range 0 to -1 selects all the text, so typing replaces what an edit control held.
  if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
}

void NoteDialogFocus(HWND control) {
  // Only the direct parent is looked at, so a control in a nested dialog changes the ring there
  // and not in the outer dialog.
  const HWND dialog = GetParent(control);
  std::shared_ptr<DialogState> state = dialog ? DialogStateOf(dialog) : nullptr;
  if (!state) return;
  const LRESULT focused_code = SendMessage(control, WM_GETDLGCODE, 0, 0);
  const bool focused_push = focused_code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
  // The push button with the focus wears the default ring; without one, the
  // dialog's default button does.
  const HWND wearer = focused_push ? control : state->has_default ? GetDlgItem(dialog, state->default_id) : nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LRESULT code = SendMessage(child, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    const bool should = child == wearer;
    // Buttons already in the right style are left alone, which avoids needless redrawing.
    if (should != ((code & DLGC_DEFPUSHBUTTON) != 0)) {
      SendMessage(child, BM_SETSTYLE, should ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
  }
}

void RegisterDialogClass() {
  WNDCLASS window_class{};
  window_class.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  window_class.lpfnWndProc = &DefDlgProc;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Reserves the per-window slots behind DWLP_DLGPROC and DWLP_MSGRESULT; DefDlgProc needs them on
  // every message, so a dialog class of the program's own must reserve them too.
  window_class.cbWndExtra = DLGWINDOWEXTRA;
  window_class.lpszClassName = WC_DIALOG;
  RegisterClass(&window_class);
}

}  // namespace ui::internal

namespace internal = ui::internal;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE && internal::pending) {
    internal::Pending& made = *internal::pending;
    internal::pending = nullptr;  // only the dialog itself takes it, not a window its handlers make
    // Stored before the procedure is read below, so the dialog procedure already sees WM_NCCREATE.
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(made.procedure));
    internal::States& states = internal::AllStates();
    // Held only to the end of this block. The procedure must run without it, because handlers
    // reach DialogStateOf, which locks the same non-recursive mutex.
    std::lock_guard lock(states.mutex);
    states.by_window[dialog] = made.state;
  }
  const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  if (procedure) {
    // A procedure that returns TRUE without setting a result thus yields 0, not the value left by
    // an earlier message.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR answer = procedure(dialog, message, wParam, lParam);
    // WM_NCDESTROY goes on to the default handling whatever the answer, or the state and its font
    // would never be released.
    if (answer && message != WM_NCDESTROY) {
      if (internal::AnswersDirectly(message)) return answer;
      // The procedure may have destroyed the dialog, and then its window slots can no longer be
      // read.
      return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dialog)) return 0;
  }
  return internal::DefaultHandling(dialog, message, wParam, lParam);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure,
                               LPARAM param) {
  if (!dialog) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  internal::RegisterAllClasses();
  auto state = std::make_shared<internal::DialogState>();
  // Points become pixels at 96 per inch: 8 points give 10.67, rounded to 11. The minus sign asks
  // for character height instead of cell height.
  const int height = -MulDiv(dialog->point_size ? dialog->point_size : 8, 96, 72);
  state->font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                            dialog->font_face ? dialog->font_face : "MS Sans Serif");
  state->own_font = true;
  // Must come before PlaceDialog and MapDialogRect, which both scale by these units.
  state->base_units = internal::BaseUnitsOf(state->font);
  for (const ui::DialogItem& item : dialog->items) {
    // The class is checked too, since the same low style bits mean something else in other control
    // classes. The first default push button in the table wins.
    if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && item.class_name &&
        lstrcmpi(item.class_name, WC_BUTTON) == 0) {
      state->default_id = item.id;
      state->has_default = true;
      break;
    }
  }
  // A top-level dialog clips its controls, which paint themselves whole.
  DWORD style = (dialog->style & ~WS_VISIBLE) | WS_CLIPCHILDREN;
  DWORD ex_style = dialog->ex_style | ((dialog->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  if (dialog->style & DS_CONTROL) {
    // A DS_CONTROL dialog becomes a plain child inside another dialog. The extended style added
    // next makes CollectControls put its controls into the outer dialog's tab order.
    style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
    ex_style |= WS_EX_CONTROLPARENT;
  }
  // Takes the adjusted styles, not the template's, because they decide the size of the frame.
  const RECT place = internal::PlaceDialog(*dialog, owner, state->base_units, style, ex_style);
  internal::Pending made{procedure, state};
  internal::pending = &made;
  const HWND hwnd = CreateWindowEx(
      ex_style, dialog->class_name ? dialog->class_name : WC_DIALOG, dialog->caption ? dialog->caption : "", style,
      place.left, place.top, place.right - place.left, place.bottom - place.top, owner, nullptr, instance, nullptr);
  // Cleared here as well, in case creation ended before DefDlgProc took it; the pointer must not
  // outlive the local it points at.
  internal::pending = nullptr;
  if (!hwnd) {
    DeleteObject(state->font);
    return nullptr;
  }
  for (const ui::DialogItem& item : dialog->items) {
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    // Works only once WM_NCCREATE has stored the state. Edges are scaled, not sizes: at a base
    // width of 6, x 7 and cx 30 give edges 11 and 56, so the control is 45 pixels wide.
    MapDialogRect(hwnd, &r);
    const HWND control =
        CreateWindowEx(item.ex_style, item.class_name, item.text ? item.text : "", item.style | WS_CHILD | WS_VISIBLE,
                       r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd,
                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
    if (!control && !(dialog->style & DS_NOFAILCREATE)) {
      // The font needs no separate delete on this path, as WM_NCDESTROY releases it.
      DestroyWindow(hwnd);
      return nullptr;
    }
    if (control) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  }
  SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  const HWND first = internal::FirstTabStop(hwnd);
  // Sent once all controls exist and have their font. TRUE asks for the default focus; FALSE means
  // the procedure has placed the focus itself. It may also have destroyed the window, hence the
  // IsWindow tests.
  if (SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(hwnd)) {
    // Looked up afresh, because the procedure may have hidden or disabled the control found
    // before.
    if (const HWND target = internal::FirstTabStop(hwnd)) internal::SetDialogFocus(hwnd, target);
  }
  if (!IsWindow(hwnd)) return nullptr;
  if (IsChild(hwnd, GetFocus())) {
    internal::NoteDialogFocus(GetFocus());
    // The activation that follows goes through RestoreFocus, which would otherwise move the focus
    // to the first tab stop.
    state->saved_focus = GetFocus();
  }
  // Tests the template's style, since WS_VISIBLE was removed from the local copy to keep the
  // window hidden until it was filled in and initialised.
  if (dialog->style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    if (!(style & WS_CHILD)) SetActiveWindow(hwnd);
  }
  return hwnd;
}

HWND CreateDialogIndirect(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure) {
  return CreateDialogIndirectParam(instance, dialog, owner, procedure, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure, LPARAM param) {
  const ui::DialogTemplate* dialog = ui::FindDialogTemplate(instance, template_name);
  if (!dialog) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogIndirectParam(instance, dialog, owner, procedure, param);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure) {
  return CreateDialogParam(instance, template_name, owner, procedure, 0);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  std::shared_ptr<internal::DialogState> state = internal::DialogStateOf(dialog);
  // Fails for a window without dialog state and leaves the rectangle as it was.
  if (!state || !rect) return FALSE;
  const SIZE b = state->base_units;
  *rect = RECT{MulDiv(rect->left, b.cx, 4), MulDiv(rect->top, b.cy, 8), MulDiv(rect->right, b.cx, 4),
               MulDiv(rect->bottom, b.cy, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // Measured on the first call and kept; initialising a local static is thread-safe. A dialog with
  // another font has its own units, which MapDialogRect uses.
  static const LONG units = [] {
    const HFONT font = CreateFontA(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                   VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    const SIZE base = internal::BaseUnitsOf(font);
    DeleteObject(font);
    // Width goes in the low word and height in the high word.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(base.cx), static_cast<WORD>(base.cy)));
  }();
  return units;
}
