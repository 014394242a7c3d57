// The dialog keyboard interface: IsDialogMessage, tab and group order,
// default and cancel buttons, mnemonics.
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/internal/dialog_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_control.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/message_queue.h"
#include "platform/win/send.h"
#include "platform/win/string_compare.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace {

// The dialog's controls in tab order, with the controls of children that are
// control parents (a dialog inside a dialog) in their place.
void CollectControls(HWND parent, std::vector<HWND>& out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // The control parent itself is not listed, so focus lands on its controls and never on the
    // container.
    if (GetWindowLong(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      // A hidden or disabled container drops its whole subtree here, because CanTakeFocus looks
      // only at a control's own style and would still accept the controls inside.
      if ((GetWindowLong(child, GWL_STYLE) & WS_VISIBLE) && !(GetWindowLong(child, GWL_STYLE) & WS_DISABLED)) {
        CollectControls(child, out);
      }
      continue;
    }
    out.push_back(child);
  }
}

std::vector<HWND> ControlsOf(HWND dialog) {
  std::vector<HWND> controls;
  CollectControls(dialog, controls);
  return controls;
}

bool HasStyle(HWND hwnd, DWORD bits) { return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & bits) != 0; }

// By the control's own style: a dialog not shown yet still has its order.
bool CanTakeFocus(HWND hwnd) { return HasStyle(hwnd, WS_VISIBLE) && !HasStyle(hwnd, WS_DISABLED); }

LRESULT CodeOf(HWND hwnd, const MSG* msg = nullptr) {
  // With a message, the control can answer for that particular key; without one it describes
  // itself in general.
  return SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

int IndexOf(const std::vector<HWND>& list, HWND hwnd) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == hwnd) return static_cast<int>(i);
  }
  return -1;
}

// Whether `text` marks `character` as its mnemonic ("&x"; "&&" is an "&").
bool HasMnemonic(const char* text, char character) {
  // The first single "&" decides. In "Save && &Exit" the pair is skipped and "E" is compared; a
  // lone "&" at the end marks nothing.
  for (const char* c = text; *c; ++c) {
    if (*c != '&') continue;
    if (c[1] == '&') {
      ++c;
      continue;
    }
    // lstrcmpi takes strings, so each character gets its own terminator. The comparison ignores
    // case, so "x" and "X" both match "&X".
    const char mark[2] = {c[1], '\0'}, typed[2] = {character, '\0'};
    return c[1] != '\0' && lstrcmpi(mark, typed) == 0;
  }
  return false;
}

void PressDefault(HWND dialog) {
  const HWND focus = GetFocus();
  // Focus outside this dialog counts as no focus, so another window's button cannot be pressed
  // from here.
  const LRESULT code = focus && IsChild(dialog, focus) ? CodeOf(focus) : 0;
  int id;
  HWND button;
  // A push button with the focus beats the dialog's default button.
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT default_id = SendMessage(dialog, DM_GETDEFID, 0, 0);
    // A dialog without a default answers DM_GETDEFID with 0, whose high word is not DC_HASDEFID,
    // so the command becomes IDOK.
    id = HIWORD(default_id) == DC_HASDEFID ? LOWORD(default_id) : IDOK;
    button = GetDlgItem(dialog, id);
  }
  // Only a button that exists and is disabled stops the command. Without such a button the dialog
  // still gets WM_COMMAND, with a null handle.
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND dialog) {
  const HWND button = GetDlgItem(dialog, IDCANCEL);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  // Escape thus reaches a dialog that has no Cancel button too, as IDCANCEL with a null handle.
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Acts on the control whose text has the mnemonic: a label passes the focus
// to the control after it, a button is clicked, anything else takes the focus.
bool DoMnemonic(HWND dialog, char character) {
  const std::vector<HWND> controls = ControlsOf(dialog);
  const int count = static_cast<int>(controls.size());
  const int start = IndexOf(controls, GetFocus());
  for (int k = 1; k <= count; ++k) {
    // The search starts after the focus and ends on it, so controls sharing a mnemonic take turns.
    // With 5 controls and the focus at 2 the order is 3, 4, 0, 1, 2. With no focus in the list,
    // start is -1 and the order begins at 0.
    const HWND control = controls[static_cast<std::size_t>((start + k + count) % count)];
    if (!CanTakeFocus(control)) continue;
    char text[256];
    GetWindowText(control, text, sizeof text);
    if (!HasMnemonic(text, character)) continue;
    const LRESULT code = CodeOf(control);
    if (code & DLGC_STATIC) {
      // SS_NOPREFIX makes a label show "&" literally, so its text holds no mnemonic.
      if (HasStyle(control, SS_NOPREFIX) && !(code & DLGC_BUTTON)) continue;
      const int at = IndexOf(controls, control);
      for (int n = 1; n < count; ++n) {
        const HWND next = controls[static_cast<std::size_t>((at + n) % count)];
        // Further labels are passed over, as are controls that are hidden or disabled.
        if (CanTakeFocus(next) && !(CodeOf(next) & DLGC_STATIC)) {
          ui::internal::SetDialogFocus(dialog, next);
          return true;
        }
      }
      // The label matched but nothing after it can take the focus; the key still counts as used.
      return true;
    }
    if (code & DLGC_BUTTON) {
      // Push buttons are clicked without moving the focus to them; other buttons, such as check
      // boxes, take it first.
      if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) ui::internal::SetDialogFocus(dialog, control);
      SendMessage(control, BM_CLICK, 0, 0);
      return true;
    }
    ui::internal::SetDialogFocus(dialog, control);
    return true;
  }
  return false;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> controls = ControlsOf(dialog);
  const int count = static_cast<int>(controls.size());
  const int at = IndexOf(controls, control);
  const int step = previous ? -1 : 1;
  // A control not in the list, null included, starts the search at the first control, or at the
  // last when going backwards.
  const int first = at < 0 ? (previous ? count - 1 : 0) : at + step;
  for (int k = 0; k < count; ++k) {
    // The remainder of a negative number is negative in C++, hence the second addition. With 4
    // controls, stepping back from index 0 gives -1, then 3. An empty list never enters the loop,
    // so there is no division by zero.
    const HWND candidate = controls[static_cast<std::size_t>(((first + k * step) % count + count) % count)];
    if (HasStyle(candidate, WS_TABSTOP) && CanTakeFocus(candidate)) return candidate;
  }
  // Null comes back when the search began from null and found no tab stop; FirstTabStop in
  // dialog_window.cpp relies on that.
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> controls = ControlsOf(dialog);
  const int at = IndexOf(controls, control);
  if (at < 0) return GetNextDlgTabItem(dialog, nullptr, previous);
  // The group: from the WS_GROUP control at or before this one up to the next.
  int begin = at;
  while (begin > 0 && !HasStyle(controls[static_cast<std::size_t>(begin)], WS_GROUP)) --begin;
  // Starts one past the control, so a WS_GROUP style on the control itself does not end its own
  // group.
  int end = at + 1;
  while (end < static_cast<int>(controls.size()) && !HasStyle(controls[static_cast<std::size_t>(end)], WS_GROUP)) ++end;
  const int size = end - begin;
  const int step = previous ? -1 : 1;
  for (int k = 1; k < size; ++k) {
    // Wraps inside the group. With begin 3 and size 3, going forward from 5 gives 3 and going back
    // from 3 gives 5.
    const int index = begin + (((at - begin) + k * step) % size + size) % size;
    const HWND candidate = controls[static_cast<std::size_t>(index)];
    // WS_TABSTOP is not asked for: arrows also reach group members that Tab skips.
    if (CanTakeFocus(candidate)) return candidate;
  }
  return control;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  // Messages for windows outside the dialog go back to the caller, who must translate and dispatch
  // them. After TRUE the caller must do neither, as it has been done here or the key was used up.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      const LRESULT code = CodeOf(msg->hwnd, msg);
      // Leaves the switch for the translate and dispatch at the end, so the control gets the key
      // itself.
      if (code & DLGC_WANTALLKEYS) break;
      const HWND focus = GetFocus();
      switch (msg->wParam) {
        case VK_TAB: {
          // This break leaves only the inner switch; the one after it leads on to the normal
          // dispatch.
          if (code & DLGC_WANTTAB) break;
          // GetKeyState is negative while the key is down, so Shift reverses the direction.
          const HWND next =
              GetNextDlgTabItem(dialog, IsChild(dialog, focus) ? focus : nullptr, GetKeyState(VK_SHIFT) < 0);
          if (next) ui::internal::SetDialogFocus(dialog, next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          const HWND next = GetNextDlgGroupItem(dialog, focus, back);
          // A group with nowhere else to go returns the focus itself, which must not be clicked
          // again.
          if (next && next != focus) {
            ui::internal::SetDialogFocus(dialog, next);
            // Moving onto a radio button with an arrow also selects it.
            if (CodeOf(next) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN:
          PressDefault(dialog);
          return TRUE;
        case VK_ESCAPE:
          PressCancel(dialog);
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      const LRESULT code = CodeOf(msg->hwnd, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      // The key-down handling above already acts on these three keys, so their characters are
      // dropped.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      // Plain letters work as mnemonics while the focused control does not want characters, as on
      // a button.
      if (msg->wParam >= 0x20 && DoMnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      // The control's dialog code is not asked here, so Alt with a letter works from an edit
      // control as well. A letter that matches nothing is dispatched as usual.
      if (DoMnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}
