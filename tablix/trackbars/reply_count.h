// ReplyCount: a bar's count of its controller's replies to one axis, set as
// the controller's event for that axis. A copy of the bar takes the event
// over, so a bar that goes clears the event only while it is still its own.
#pragma once

#include "platform/vcl/object.h"

namespace tablix {

struct ReplyCount {
  int* count;
  void operator()(vcl::TObject*) const { ++*count; }
};

inline void HookReplies(vcl::TNotifyEvent& event, int& count) { event = ReplyCount{&count}; }

inline void UnhookReplies(vcl::TNotifyEvent& event, const int& count) {
  const ReplyCount* hook = event.target<ReplyCount>();
  if (hook && hook->count == &count) event = nullptr;
}

}  // namespace tablix
