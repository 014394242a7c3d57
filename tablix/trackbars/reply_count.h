// ReplyCount: a bar's count of its controller's replies to one axis, set as
// the controller's event for that axis. A copy of the bar takes the event
// over, so a bar that goes clears the event only while it is still its own.
// A command is waited for until the count grows.
#pragma once

#include <string>

#include "platform/vcl/object.h"
#include "platform/win/kernel/clock.h"
#include "tablix/motion/motor1.h"
#include "tablix/trackbars/pump.h"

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

// A bar's move from the controller it used (`used`, or none) to `motor` (or
// none): the old one's event is cleared while it is still the bar's, the new
// one's counts into `count`, and the bar hears of the new one going.
inline void MoveReplies(TMotor1*& used, TMotor1* motor, vcl::TNotifyEvent TMotor1::*event, int& count,
                        vcl::TComponent* bar) {
  if (used && used != motor) UnhookReplies(used->*event, count);
  used = motor;
  if (motor) {
    HookReplies(motor->*event, count);
    motor->FreeNotification(bar);
  }
}

// Writes `text` and waits, pumping messages, until `count` grows or
// `limit_ms` have passed; false when no reply came.
inline bool SendAndAwaitReply(TMotor1& motor, const std::string& text, const int& count, DWORD limit_ms) {
  const int before = count;
  motor.WriteSome(text);
  const DWORD start = GetTickCount();
  while (count == before && GetTickCount() - start < limit_ms) PumpOnce();
  return count != before;
}

}  // namespace tablix
