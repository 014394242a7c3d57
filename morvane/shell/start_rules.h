// The rules of a start that need no window: the camera-companion arguments,
// the single-instance rule across processes, the saved placement of the main
// window, and the caption.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/kernel/windef.h"

namespace morvane::shell {

// The named mutex that marks a running copy (outside companion mode).
inline constexpr const char* kInstanceMutexName = "ZEVPC";

// "/HeliVex" (any case) as the first argument: companion mode, with the
// camera's serial number in the second argument after its first character
// ("#0042" and "/42" give 42; no digits give 0).
struct CompanionChoice {
  bool companion = false;
  std::int32_t serial = 0;
};
CompanionChoice ParseCompanion(int argc, char* argv[]);

// The single-instance rule: when a copy is still starting (its splash
// window exists), when one runs (its frame, or the frame's active pop-up, is
// brought forward and restored) or when the mutex exists, returns false;
// otherwise creates the mutex into `mutex` and returns true.
bool ClaimSingleInstance(HANDLE& mutex);

// The saved placement "MainWindow": state, x, y, width, height. Items the
// text does not hold keep the values given; a width or height of 0 or less
// becomes 600 x 400.
struct Placement {
  int state = 0;  // 2: maximised
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Placement ParsePlacement(const char* text, Placement defaults);

// What the caption is made of.
struct CaptionParts {
  std::int32_t board_model = 0;  // FrameGrabberModel
  bool digital_camera = false;   // OptionDigitalCamera
  bool four_camera = false;      // Option4Camera
  std::int32_t demo = 0;         // the demo setting
  bool companion = false;
  std::int32_t serial = 0;  // the console camera's
  std::string version;      // the program's product version, may be empty
  std::string copyright;    // its copyright text, may be empty
  std::string config_file;  // ConfigFileName
};
std::string ComposeCaption(const CaptionParts& parts);

}  // namespace morvane::shell
