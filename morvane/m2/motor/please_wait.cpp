/*
 * Runs a TMessageDialog on its own thread, so that it keeps painting and answering Cancel while
 * the starting thread is busy. Start blocks until the dialog has been tried or its limit has
 * passed; later requests cross over as window messages, and the destructor closes the dialog and
 * joins the thread. The param must outlive that thread, which writes its cancel flag.
 */
#include "morvane/m2/motor/please_wait.h"

#include "morvane/m2/motor/message_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/message_queue.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/window.h"

std::unique_ptr<PleaseWaitThread> PleaseWaitThread::Start(MessageDialogThreadParamStruct& param) {
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!ready) return nullptr;
  std::unique_ptr<PleaseWaitThread> wait(new PleaseWaitThread);
  wait->thread_ = std::thread(&PleaseWaitThread::MessageDialogThread, &param, wait.get(), ready);
  // The event is set even when the dialog could not be made, so the handle is checked as well.
  const bool up = WaitForSingleObject(ready, kStartLimitMs) == WAIT_OBJECT_0 && wait->dialog();
  CloseHandle(ready);
  if (!up) return nullptr;  // the object's end still waits for the thread
  return wait;
}

PleaseWaitThread::~PleaseWaitThread() {
  // Set before CmOk looks up the window, while the thread publishes its window before it reads
  // closing_. A dialog still coming up is thus closed from one side or the other, and the join can
  // end.
  closing_.store(true);
  CmOk();
  if (thread_.joinable()) thread_.join();
}

void PleaseWaitThread::MessageDialogThread(MessageDialogThreadParamStruct* param, PleaseWaitThread* self,
                                           HANDLE ready) {
  // Cleared before the dialog exists, so the reset cannot wipe out a click on Cancel.
  param->CancelFlag.store(false, std::memory_order_release);
  TMessageDialog dialog(param->CanCancel ? &param->CancelFlag : nullptr, nullptr);
  const bool made = dialog.Create();
  if (made) self->dialog_.store(dialog.GetHandle());
  SetEvent(ready);
  if (self->closing_.load()) dialog.Destroy();  // given up on before it was up
  // Runs until the dialog closes, by OK or by Cancel.
  MSG msg;
  // The handle is tested before each GetMessage, which could block for good once the window is
  // gone.
  while (dialog.GetHandle() && GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessage(dialog.GetHandle(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  self->dialog_.store(nullptr);  // before the object goes: later requests reach no window
}

void PleaseWaitThread::SetMessage(const char* text) {
  // SendMessage returns only after the dialog's thread has handled the text, so the pointer need
  // not last longer than this call.
  SendMessage(dialog(), kMessageDialogSetMessage, 0, reinterpret_cast<LPARAM>(text));
}

void PleaseWaitThread::SetCaption(const char* text) {
  SendMessage(dialog(), kMessageDialogSetCaption, 0, reinterpret_cast<LPARAM>(text));
}

void PleaseWaitThread::CaptureMouse() { SendMessage(dialog(), kMessageDialogCapture, 0, 0); }

// Posted so that the dialog's own thread destroys the window, as DestroyWindow requires, and the
// caller does not wait here.
void PleaseWaitThread::CmOk() { PostMessage(dialog(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
