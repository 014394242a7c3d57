// The exports of libmotor1.so (motor1.h), each a call on the library's link.
#include "platform/win/layer_exports.h"
#include "sim/motor1/motor1.h"
#include "sim/motor1/motor1_link.h"

// The link keeps this pointer, not a copy of the table, so the table has to outlive every later
// call.
extern "C" MOTOR1_API void WinLayerAttach(const WinLayerExports* exports) { motor1::TheLink().Attach(exports); }

int _Motor1Open(HWND window) { return motor1::TheLink().Open(window) ? 1 : 0; }
void _Motor1Write(const char* command) { motor1::TheLink().Write(command); }
// kNoGroup picks the queue that holds every line, so a line taken here can still be read through
// the X or Y form.
bool _Motor1Read(char* buffer) { return motor1::TheLink().Read(buffer, motor1::kNoGroup); }
bool _Motor1ReadX(char* buffer) { return motor1::TheLink().Read(buffer, motor1::kGroupX); }
bool _Motor1ReadY(char* buffer) { return motor1::TheLink().Read(buffer, motor1::kGroupY); }
void _Motor1Flush() { motor1::TheLink().Flush(motor1::kNoGroup); }
void _Motor1FlushX() { motor1::TheLink().Flush(motor1::kGroupX); }
// The state queries fetch waiting replies first, so merely asking can queue lines and post 0x404
// or 0x405.
bool _Motor1MovingX() { return motor1::TheLink().State().moving_x; }
bool _Motor1MovingY() { return motor1::TheLink().State().moving_y; }
int _Motor1CurrentX() { return motor1::TheLink().State().current_x; }
bool _Motor1CWX() { return motor1::TheLink().State().cw_x; }
bool _Motor1CCWX() { return motor1::TheLink().State().ccw_x; }
void _Motor1Close() { motor1::TheLink().Close(); }
