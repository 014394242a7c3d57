/*
 * Turns the message box calls into one request and finds who answers it. MessageBox and
 * MessageBoxWithButtons check the buttons first, then Show tries the installed handler, the
 * windowed box and the headless one in that order. The windowed box is reached through a
 * registered function pointer, so this code runs without it. Handler, pointer and interactive flag
 * are shared by all threads, as is the list of beeps, which has its own mutex.
 */
#include "platform/ui/message_box.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

#include "platform/ui/internal/message_box_buttons.h"
#include "platform/ui/internal/registration.h"
#include "platform/win/handler_slot.h"
#include "platform/win/kernel/last_error.h"

namespace {

winlayer::HandlerSlot<ui::MessageBoxHandler>& Slot() {
  // Never deleted, so a box shown while static objects are being destroyed still finds its slot.
  static auto* slot = new winlayer::HandlerSlot<ui::MessageBoxHandler>;  // lives until exit
  return *slot;
}

std::atomic<bool> interactive_flag{false};
// While this is null, even an interactive program gets the headless box.
std::atomic<ui::internal::WindowedMessageBox> windowed_box{nullptr};

std::mutex beep_mutex;
std::vector<UINT> beeps;  // MessageBeep's types since the last TakeBeeps

}  // namespace

namespace ui::internal {

void SetWindowedMessageBox(WindowedMessageBox box) { windowed_box.store(box, std::memory_order_release); }

// The spans point at static arrays and stay valid after the call. An empty one means an unknown
// type, which MessageBox uses as its check.
std::span<const int> MessageBoxButtons(UINT flags) {
  static constexpr int kOk[] = {IDOK};
  static constexpr int kOkCancel[] = {IDOK, IDCANCEL};
  static constexpr int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
  static constexpr int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
  static constexpr int kYesNo[] = {IDYES, IDNO};
  static constexpr int kRetryCancel[] = {IDRETRY, IDCANCEL};
  switch (flags & MB_TYPEMASK) {
    case MB_OK:
      return kOk;
    case MB_OKCANCEL:
      return kOkCancel;
    case MB_ABORTRETRYIGNORE:
      return kAbortRetryIgnore;
    case MB_YESNOCANCEL:
      return kYesNoCancel;
    case MB_YESNO:
      return kYesNo;
    case MB_RETRYCANCEL:
      return kRetryCancel;
    default:
      return {};
  }
}

}  // namespace ui::internal

namespace {

std::span<const int> Buttons(UINT flags) { return ui::internal::MessageBoxButtons(flags); }

int DefaultOf(std::span<const int> buttons, UINT flags) {
  if (buttons.empty()) return 0;
  // MB_DEFBUTTON2 is 0x100, giving index 1: IDNO of Yes and No. MB_DEFBUTTON3 gives 2, beyond
  // those two, and falls back to IDYES.
  const size_t index = (flags & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

int Show(const ui::MessageBoxRequest& box) {
  // Called outside the slot's lock: a handler may show a box of its own.
  const std::shared_ptr<const ui::MessageBoxHandler> handler = Slot().Get();
  if (handler) return (*handler)(box);
  const ui::internal::WindowedMessageBox windowed = windowed_box.load(std::memory_order_acquire);
  return ui::IsInteractive() && windowed ? windowed(box) : ui::HeadlessMessageBox(box);
}

}  // namespace

namespace ui {

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return Slot().Set(std::move(handler)); }

int DefaultAnswer(UINT flags) { return DefaultOf(Buttons(flags), flags); }

int DefaultAnswer(const MessageBoxRequest& box) { return DefaultOf(ButtonsOf(box), box.flags); }

std::span<const int> ButtonsOf(const MessageBoxRequest& box) {
  // A span over the box's own buttons is valid only as long as the box.
  return box.buttons.empty() ? Buttons(box.flags) : std::span<const int>(box.buttons);
}

int MessageBoxWithButtons(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, std::vector<int> buttons) {
  bool valid = !buttons.empty();
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The count looks at the buttons before this one: in IDOK, IDCANCEL, IDOK the third finds one
    // earlier match and makes the list invalid.
    if (buttons[i] < IDOK || buttons[i] > IDNO || std::count(buttons.begin(), buttons.begin() + i, buttons[i]) != 0) {
      valid = false;
    }
  }
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Show({owner, text ? text : "", caption ? caption : "Error", flags, std::move(buttons)});
}

int HeadlessMessageBox(const MessageBoxRequest& box) {
  // One write, so boxes from several threads never interleave within a line.
  const std::string line = box.caption + ": " + box.text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DefaultAnswer(box);
}

void SetInteractive(bool interactive) { interactive_flag.store(interactive, std::memory_order_release); }

bool IsInteractive() { return interactive_flag.load(std::memory_order_acquire); }

std::vector<UINT> TakeBeeps() {
  std::lock_guard lock(beep_mutex);
  // Taken and emptied under one lock, so a beep from another thread lands either in this result or
  // in the next.
  return std::exchange(beeps, {});
}

}  // namespace ui

BOOL MessageBeep(UINT type) {
  std::lock_guard lock(beep_mutex);
  beeps.push_back(type);
  return TRUE;
}

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, WORD) {
  return MessageBox(owner, text, caption, flags);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  if (Buttons(flags).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Show({owner, text ? text : "", caption ? caption : "Error", flags});
}
