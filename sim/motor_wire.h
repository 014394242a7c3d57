// What the USB form of the bench's motor controller speaks as a device
// (motor_device.h), for the libraries that reach it from programs (the
// Motor1 library in sim/motor1): its interface class, its device name and
// its control requests.
//
// Two control requests (METHOD_BUFFERED), both completed at once:
//   IOCTL_MOTOR_COMMAND  input: one command line of the two-axis language
//                        (at most kMotorCommandLength bytes; a trailing NUL
//                        and line end are ignored); no output.
//   IOCTL_MOTOR_REPLIES  output: the answer lines that wait for this handle,
//                        whole lines as many as fit, oldest first (none when
//                        nothing waits); the controller first catches up
//                        with the clock, so a move that has ended by now has
//                        said so.
// WriteFile: one command line per packet (zero padding and a line end are
// ignored). ReadFile: the answer bytes as a stream, as many as fit; a read
// waits until some come and fails with ERROR_DEVICE_NOT_CONNECTED when the
// controller loses power.
// Every handle hears every answer (the answers of the last
// kMotorRepliesKept bytes; older ones are dropped). While the controller has
// no power, opening it and every request fail with ERROR_DEVICE_NOT_CONNECTED.
#pragma once

#include <cstddef>

#include "platform/win/device_io.h"
#include "platform/win/kernel/guid.h"

namespace sim {

inline constexpr GUID kMotorControllerClass = {
    0x4BE6DEB1, 0x3818, 0x4588, {0x8F, 0xCB, 0x30, 0x5A, 0x92, 0x13, 0xFA, 0x87}};
inline constexpr char kMotorDeviceName[] = "UsbMotor0";

inline constexpr DWORD IOCTL_MOTOR_COMMAND = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x901, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr DWORD IOCTL_MOTOR_REPLIES = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x902, METHOD_BUFFERED, FILE_ANY_ACCESS);
inline constexpr std::size_t kMotorCommandLength = 128;
inline constexpr std::size_t kMotorRepliesKept = 16384;

}  // namespace sim
