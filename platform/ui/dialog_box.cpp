// Modal dialogs: the loop inside the caller's, EndDialog, and the handler
// that answers them in tests.
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/internal/dialog_run.h"
#include "platform/ui/internal/dialog_state.h"
#include "platform/win/activation.h"
#include "platform/win/handler_slot.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/post.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace {

// Empty: every dialog runs for real.
winlayer::HandlerSlot<ui::DialogHandler>& Slot() {
  static auto* slot = new winlayer::HandlerSlot<ui::DialogHandler>;  // lives until exit
  return *slot;
}

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

std::string CaptionOf(HWND hwnd) {
  char text[512];
  GetWindowText(hwnd, text, sizeof text);
  return text;
}

// The modal dialogs of this thread whose loops run, innermost last.
thread_local std::vector<HWND> running_loops;

// The dialog whose keyboard interface takes `msg`: the loop's own, or another
// enabled dialog of the thread that the message is for (one further out, whose
// loop waits under this one, or a modeless one), as the user has its window.
HWND KeyboardDialogOf(HWND loop_dialog, const MSG& msg) {
  const HWND top = TopLevelOf(msg.hwnd);
  if (!top || top == loop_dialog || !IsWindowEnabled(top) || !ui::internal::DialogStateOf(top)) return loop_dialog;
  return top;
}

// Runs the dialog until it ends: the owner takes no input meanwhile, and
// every other message of the thread is dispatched.
INT_PTR RunModal(HWND dialog, ui::internal::DialogState& state) {
  ShowWindow(dialog, SW_SHOWNORMAL);
  SetActiveWindow(dialog);
  state.looping = true;
  running_loops.push_back(dialog);
  MSG msg;
  while (!state.ended && IsWindow(dialog)) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      if (!state.ended) state.result = IDCANCEL;
      break;
    }
    if (!IsDialogMessage(KeyboardDialogOf(dialog, msg), &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  running_loops.pop_back();
  state.looping = false;
  return state.ended ? state.result : IDCANCEL;
}

INT_PTR RunDialog(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure, LPARAM param,
                  const ui::ResourceName& name) {
  if (!dialog) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  // A modal dialog shows only when its loop starts.
  ui::DialogTemplate hidden = *dialog;
  hidden.style &= ~WS_VISIBLE;
  const HWND top_owner = TopLevelOf(owner);
  // Where the focus and the activation go back to (the dialog takes them as it is made).
  const HWND previous_focus = GetFocus();
  const HWND previous_active = GetActiveWindow();
  const HWND hwnd = CreateDialogIndirectParam(instance, &hidden, top_owner, procedure, param);
  if (!hwnd) return -1;
  std::shared_ptr<ui::internal::DialogState> state = ui::internal::DialogStateOf(hwnd);
  if (!state) return -1;
  state->modal = true;
  if (state->ended) {  // ended already in WM_INITDIALOG
    DestroyWindow(hwnd);
    if (previous_focus && IsWindow(previous_focus)) SetFocus(previous_focus);
    return state->result;
  }
  // A modal dialog takes the mouse from whoever holds it: a press that led to
  // the dialog (a button's press moving the focus off a field whose check
  // reports) must not end as a click while the dialog is up.
  if (GetCapture()) ReleaseCapture();
  // The owner takes no input while the dialog is up, answered by a handler
  // or run for real.
  const bool disable_owner = top_owner && IsWindowEnabled(top_owner);
  if (disable_owner) EnableWindow(top_owner, FALSE);
  std::optional<INT_PTR> answer;
  if (std::shared_ptr<const ui::DialogHandler> handler = Slot().Get()) {
    answer = (*handler)(ui::DialogRequest{hwnd, top_owner, name, CaptionOf(hwnd)});
  }
  const INT_PTR result = answer ? (state->ended ? state->result : *answer) : RunModal(hwnd, *state);
  // The owner takes input again before the dialog goes, so the activation
  // and the focus can return to it.
  if (disable_owner && IsWindow(top_owner)) EnableWindow(top_owner, TRUE);
  if (IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
  if (!answer) {
    const HWND back = IsWindow(previous_active) ? previous_active : top_owner;
    if (back && IsWindow(back)) SetActiveWindow(back);
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (previous_focus && IsWindow(previous_focus) && IsWindowEnabled(previous_focus)) SetFocus(previous_focus);
  return result;
}

}  // namespace

namespace ui::internal {

INT_PTR RunDialogTemplate(const DialogTemplate& dialog, HWND owner, DLGPROC procedure, LPARAM param,
                          const ResourceName& name) {
  return RunDialog(nullptr, &dialog, owner, procedure, param, name);
}

}  // namespace ui::internal

namespace ui {

DialogHandler SetDialogHandler(DialogHandler handler) { return Slot().Set(std::move(handler)); }

}  // namespace ui

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure,
                               LPARAM param) {
  return RunDialog(instance, dialog, owner, procedure, param, ui::ResourceName{});
}

INT_PTR DialogBoxIndirect(HINSTANCE instance, const ui::DialogTemplate* dialog, HWND owner, DLGPROC procedure) {
  return DialogBoxIndirectParam(instance, dialog, owner, procedure, 0);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure, LPARAM param) {
  return RunDialog(instance, ui::FindDialogTemplate(instance, template_name), owner, procedure, param,
                   ui::ResourceName::Of(template_name));
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC procedure) {
  return DialogBoxParam(instance, template_name, owner, procedure, 0);
}

namespace ui {

std::optional<INT_PTR> EndedWith(HWND dialog) {
  std::shared_ptr<internal::DialogState> state = internal::DialogStateOf(dialog);
  if (!state || !state->ended) return std::nullopt;
  return state->result;
}

}  // namespace ui

BOOL EndDialog(HWND dialog, INT_PTR result) {
  std::shared_ptr<ui::internal::DialogState> state = ui::internal::DialogStateOf(dialog);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = result;
  if (!state->modal) {
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
  }
  // The loop looks at the flag after each message; this one wakes it should
  // EndDialog come from a message sent by another thread while it waits.
  if (state->looping) PostMessage(dialog, WM_NULL, 0, 0);
  // A dialog whose loop waits under another one's ends only when that one
  // has: it goes from the screen now, as answered.
  if (state->looping && !running_loops.empty() && running_loops.back() != dialog) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}
