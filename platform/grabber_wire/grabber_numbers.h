// The numbers the frame-grabber driver and its programs agree on besides the
// packets' bytes: the messages a wait is answered with (each posted as
// (N, N, value) to the window the identify record named), and the trigger
// types of a capture (the capture packet's field at 70, and the settings
// records' TriggerType). Light on purpose: the programs' message tables and
// settings dialogs include it.
#pragma once

#include <cstdint>

namespace grabber_wire {

// The messages the driver answers a wait with.
inline constexpr std::uint32_t kMessageCaptureError = 0x3401;  // lParam: the driver's error number
inline constexpr std::uint32_t kMessageBufferFilled = 0x3402;  // lParam: buffer 1..3
inline constexpr std::uint32_t kMessageVideoSync = 0x3404;     // lParam: non-zero while sync is present
inline constexpr std::uint32_t kMessageEndWait = 0x3406;       // the board was released: waiting ends

// Posted by a program's own notification thread, never by the driver: the
// board went away (its wait failed while the thread was not being ended).
inline constexpr std::uint32_t kMessageDeviceLost = 0x3419;

// Whether `message` is in the range the driver and the programs'
// notification threads number their messages in.
constexpr bool InMessageRange(std::uint32_t message) { return message >= 0x3400 && message <= 0x34FF; }

// Whether a driver's reply may name `message`: one of the range (a system
// message's parameters could be pointers), and not the loss that only the
// program itself tells.
constexpr bool DriverMayPost(std::uint32_t message) { return InMessageRange(message) && message != kMessageDeviceLost; }

// The trigger types, in the order the settings dialogs list them. The last
// two wait for a trigger.
inline constexpr std::int32_t kTriggerFreeRunning = 0;  // "CW"
inline constexpr std::int32_t kTriggerOut = 1;
inline constexpr std::int32_t kTriggerVideo = 2;
inline constexpr std::int32_t kTriggerIn = 3;

constexpr bool WaitsForTrigger(std::int32_t type) { return type >= kTriggerVideo; }

// The type a capture takes that must not wait for a trigger (a calibration's
// dark frames): the free-running type of the same frame size.
constexpr std::int32_t NonWaitingTrigger(std::int32_t type) {
  if (type == kTriggerVideo) return kTriggerOut;
  if (type == kTriggerIn) return kTriggerFreeRunning;
  return type;
}

}  // namespace grabber_wire
