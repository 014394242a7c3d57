// Observing the message traffic, for tests: a hook sees every post when it is
// made and every message when a window procedure receives it.
//
// Hooks run on the thread where the event happens, before the message moves
// on, with no lock of the layer held. They cost nothing while none is added.
#pragma once

#include "platform/win/message.h"

namespace winlayer {

enum class MessageEvent {
  kPosted,      // PostMessage / PostThreadMessage queued it
  kSent,        // a window procedure receives it through SendMessage
  kDispatched,  // a window procedure receives it through DispatchMessage
};

class MessageHook {
 public:
  virtual ~MessageHook() = default;
  virtual void OnMessage(MessageEvent event, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

void AddMessageHook(MessageHook* hook);
void RemoveMessageHook(MessageHook* hook);

}  // namespace winlayer
