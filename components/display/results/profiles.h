// The two profiles of a region along a beam's own axes: the sums of the
// pixels on digital lines (Bresenham, one pixel apart) tilted by the beam's
// rotation. A line is named by the offset o at which it enters the frame's
// first column (shallow lines) or first row (steep lines); its sum goes to
// bin o + kProfileOrigin. Every line of a family is a shifted copy of one
// base line, so each pixel lies on exactly one line of each family and the
// pass runs row by row: a pixel (x, y) is on shallow line y - row(x) and on
// steep line x - column(y).
#pragma once

#include "components/display/results/moments.h"
#include "components/display/results/span_table.h"

namespace components::display {

inline constexpr int kProfileBins = 4096;
inline constexpr int kProfileOrigin = 1024;  // bin of offset 0

struct ProfileCentres {
  int x = 0;  // offset of the line of ProfileX's family through (cx, cy)
  int y = 0;  // offset of the line of ProfileY's family through (cx, cy)
};

// Fills both profiles (zeroed first) from the spans of the frame; cx, cy are
// the truncated centroid, inside the frame. Lines whose bins fall outside the
// profiles are left out.
ProfileCentres MajorMinorProfiles(const PixelFrame& frame, const int spans[][2], double rotation, int cx, int cy,
                                  double profile_x[kProfileBins], double profile_y[kProfileBins]);
// The centre offsets alone, for profiles built already.
ProfileCentres ProfileLineCentres(const PixelFrame& frame, double rotation, int cx, int cy);

// Where the point (x, y) lies across the lines of each family, in the units
// of their offsets: line o holds the pixels whose centres lie from o - 0.5 to
// o + 0.5 across, so the bin that holds the point is the nearest whole
// offset. Only at rotation 0 is this the point's own column and row.
struct ProfilePosition {
  double x = 0.0;  // across ProfileX's family
  double y = 0.0;  // across ProfileY's family
};
ProfilePosition PositionInProfiles(const PixelFrame& frame, double rotation, double x, double y);

// The bins that the lines through the frame's pixels fall in, for each
// family (held inside the profiles): a search along a profile that goes
// beyond them only meets empty bins.
struct ProfileBins {
  int first = 0;
  int last = kProfileBins - 1;
};
struct ProfileExtent {
  ProfileBins x;  // ProfileX's family
  ProfileBins y;  // ProfileY's family
};
ProfileExtent FrameLinesInProfiles(const PixelFrame& frame, double rotation);
// The first-moment pass over the spans (outside pixels summed) and, from
// the same reads of each row, both profiles at `rotation` (zeroed first).
FirstMomentSums FirstMomentAndProfiles(const PixelFrame& frame, const int spans[][2], double rotation,
                                       double profile_x[kProfileBins], double profile_y[kProfileBins]);

}  // namespace components::display
