// Checks on frame headers that a fuzz target has read from outside data.
#pragma once

#include "morvane/records/frame_header.h"

namespace fuzz_kit {

// A header saved into a frame file and loaded back must not change any more
// after the first round (the first may: a restored header derives
// PixelBitsFraction from PixelBits): the block of its text form reads back to
// the same block. The capture date and time are left out (their text form has
// two digits a field). Fails the run otherwise.
void CheckHeaderReadsBack(const ZEVHeader& header);

}  // namespace fuzz_kit
