// The process-wide values the shell sets at start (the demo setting and the
// camera-companion switch live with the other start-up settings in
// records/app_settings.h): the number of the registered message
// "GetQuorveldBuffers", the maintenance hot-keys switch, the pixel sizes of
// the bars' edit fields, and the file names handed over by "FileDrop" before
// the start sequence ended. Set on the GUI thread; read by the shell, the
// status bar and the M2 control bar.
#pragma once

#include <cstdint>

#include "platform/owl/bags.h"
#include "platform/owl/file_droplet.h"
#include "platform/win/kernel/windef.h"

namespace morvane::shell {

// The name of the message an outside M2 client registers with.
inline constexpr const char* kBuffersMessageName = "GetQuorveldBuffers";

struct ShellValues {
  UINT MyMessageNumber = 0;  // 0 only when the registration failed
  std::int32_t HOTKEYS = 0;  // registry "HotKeys": non-zero switches the maintenance keys on
  // The pixel sizes of the bars' fields (INT_WIDTH and its kin; the C
  // library takes those names for macros).
  int IntWidth = 0;  // an integer edit field
  int IntHeight = 0;
  int DblWidth = 0;  // a floating-point edit field
  int DblHeight = 0;
  int SpinWidth = 0;  // a spin button
  int SpinHeight = 0;
};

ShellValues& Values();
// Names from "FileDrop" that wait for the end of the start sequence.
TIBagAsVector<TFileDroplet>& Files();

}  // namespace morvane::shell
