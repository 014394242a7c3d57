// libmotor1.so, the Motor1 library: what LoadLibrary("Motor1.dll") finds in
// the program folder. It stands for the outside library through which Morvane
// reaches the two-axis motor controller over USB; here it finds the bench's
// controller (sim/motor_device.h) through the program's own layer, which
// LoadLibrary attaches (platform/win layer_exports.h). C calling convention;
// every function may be called on any thread.
//
//   _Motor1Open(window)     searches the controllers present: for each, sends
//                           0x401 (wParam 0x401, lParam the text "UsbMotor<n>",
//                           valid while the window handles it) to `window`, then
//                           opens it. Non-zero when one opened. From then on the
//                           library posts 0x404 (wParam 0x404) to the window when
//                           it loses the controller and 0x405 when it has it back.
//   _Motor1Write(text)      sends one command line (no line end needed); nothing
//                           comes back. A move ("GX...", "GY...", "SYC", "SYCC")
//                           counts as under way until its stop line.
//   _Motor1Read(buffer)     the oldest unread reply line into `buffer` (128 bytes:
//                           at most 127 characters and a NUL), true; false at
//                           once when none waits.
//   _Motor1ReadX/ReadY      the same for the replies of the X or the Y group (a
//                           reply of both groups is read once by each form).
//   _Motor1Flush            discards every unread reply; _Motor1FlushX the X ones.
//   _Motor1MovingX/Y        a move of the axis is under way.
//   _Motor1CurrentX         the latest X position the controller reported, steps.
//   _Motor1CWX/CCWX         the last X move ended on the far (clockwise) or near
//                           (counter-clockwise) limit switch.
//   _Motor1Close            (ours) closes the controller and stops the library's
//                           thread; a later _Motor1Open starts afresh.
#pragma once

#include "platform/win/kernel/windef.h"

#define MOTOR1_API __attribute__((visibility("default")))

extern "C" {
MOTOR1_API int _Motor1Open(HWND window);
MOTOR1_API void _Motor1Write(const char* command);
MOTOR1_API bool _Motor1Read(char* buffer);
MOTOR1_API bool _Motor1ReadX(char* buffer);
MOTOR1_API bool _Motor1ReadY(char* buffer);
MOTOR1_API void _Motor1Flush();
MOTOR1_API void _Motor1FlushX();
MOTOR1_API bool _Motor1MovingX();
MOTOR1_API bool _Motor1MovingY();
MOTOR1_API int _Motor1CurrentX();
MOTOR1_API bool _Motor1CWX();
MOTOR1_API bool _Motor1CCWX();
MOTOR1_API void _Motor1Close();
}
