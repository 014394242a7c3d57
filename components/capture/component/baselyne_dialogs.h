// The two questions of a baseline calibration, both modal error boxes with
// OK, Abort and Retry; the block-beam question titled with itself. Abort
// ends the calibration (EAbortRun).
#pragma once

#include <string>

namespace components::capture {

extern const char* const kLowMinimumText;
extern const char* const kBlockBeamCaption;
extern const char* const kBlockBeamText;

// The darkest pixel of the calibration is below 1. OK: accepted becomes
// true and the calibration goes on; Retry raises ERetryLocation.
void LowMinimumDialog(bool& accepted);
// The beam is not blocked. Returns true for Retry, false for OK.
bool BlockBeamDialog();

}  // namespace components::capture
