#include "platform/win/waiting_messages.h"

#include "platform/win/internal/peek.h"
#include "platform/win/message_queue.h"

bool winlayer::PumpWaitingMessages() {
  // Only what was posted before the call: frames posted as fast as the thread
  // handles them would otherwise keep it here for good.
  internal::MessageFilter filter;
  filter.posted_before = internal::CurrentQueue().PostedEnd();
  MSG msg;
  while (internal::PeekRemove(msg, filter)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}
