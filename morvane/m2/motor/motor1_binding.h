// Morvane's binding of the Motor1 library, the outside library through which
// it reaches the two-axis USB motor controller: "Motor1.dll", loaded through
// the module layer from the program folder and bound once for the whole run
// (the program does not start without it). Its functions may be called on
// any thread.
#pragma once

#include "platform/win/kernel/windef.h"

struct Motor1Library {
  int (*Open)(HWND window);            // _Motor1Open: non-zero when a controller was found
  void (*Write)(const char* command);  // _Motor1Write: one command line, no line end
  bool (*Read)(char* reply);           // _Motor1Read: a waiting reply line (128 bytes), false at once when none
  bool (*ReadX)(char* reply);          // _Motor1ReadX: the same for the X group
  bool (*ReadY)(char* reply);          // _Motor1ReadY: and the Y group
  void (*Flush)();                     // _Motor1Flush: discards every unread reply
  void (*FlushX)();                    // _Motor1FlushX: the unread X replies
  bool (*MovingX)();                   // _Motor1MovingX
  bool (*MovingY)();                   // _Motor1MovingY
  int (*CurrentX)();                   // _Motor1CurrentX: the latest X position, steps
  bool (*CWX)();                       // _Motor1CWX: on the far (clockwise) limit
  bool (*CCWX)();                      // _Motor1CCWX: on the near (counter-clockwise) limit
};

// The bound library; null (with the last error set) when it, or one of its
// functions, is missing.
const Motor1Library* BindMotor1Library();
