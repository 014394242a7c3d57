// How the cursor and the cross-hair of a beam window follow a new frame
// geometry: through sensor (and for fixed origins origin-relative) coordinates
// when the lens, size or binning changed or the position follows the beam,
// scaled with the frame otherwise, and always back inside the new frame.
#pragma once

#include "morvane/records/frame_header.h"
#include "morvane/records/settings_records.h"
#include "morvane/views/beam_types.h"
#include "platform/win/kernel/windef.h"

class TConfig;

namespace morvane::views {

struct CaptureGeometry {
  POINT loc;       // sensor pixels
  POINT size;      // columns, rows
  int resolution;  // binning exponent
  bool lens;
};

struct CarriedPositions {
  POINT cursor;
  POINT crosshair;
};

// The positions of `data` (which also holds the geometry they belong to) in
// the geometry `next`; `header` is the new frame's, for the origin point.
CarriedPositions CarryPositions(TConfig& config, const DisplayStruct& display, const BeamDataStruct& data,
                                const CaptureGeometry& next, const ZEVHeader* header);

// Whether p lies in (0, 0, size.x, size.y).
bool InsideFrame(POINT p, POINT size);

}  // namespace morvane::views
