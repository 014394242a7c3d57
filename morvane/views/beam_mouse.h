// The arithmetic of the 2-D view's mouse: where the nine handles of the
// configured aperture lie, which one the pointer is over, how near the pointer
// must be to take the cursor or the cross-hair, and what a drag of an axis, of
// the rotation or of a zoomed picture makes of the pointer's movement.
#pragma once

#include <array>
#include <functional>

#include "morvane/records/settings_records.h"
#include "morvane/views/beam_types.h"
#include "platform/win/kernel/windef.h"

namespace morvane::views {

inline constexpr int kHandleCount = 9;
// Half size of the box around a handle that a pointer must be in to take it.
inline constexpr int kHandleHitHalf = 6;
// Half size of the box around the cursor and the cross-hair.
inline constexpr int kLineHitHalf = 25;

// The drag each handle starts, in handle order; a circle or square drags its
// major axis by the minor-axis handles too.
std::array<DRAGGING_MODE, kHandleCount> HandleModes(const ApertureStruct& aperture);

// The handles' client points: each offset of the handle table, turned by the
// aperture's rotation (ellipse and rectangle only) around its centre, is the
// frame point whose pixel centre `to_client` converts.
using FrameToClientPoint = std::function<void(double px, double py, double& bx, double& by)>;
std::array<POINT, kHandleCount> AperturePoints(const ApertureStruct& aperture, const FrameToClientPoint& to_client);

// |dx| and |dy| both below `half`.
bool Near(POINT pointer, POINT target, int half);

// The mode of the last handle the pointer is over, DRAGGING_NONE for none.
DRAGGING_MODE HandleUnder(const std::array<POINT, kHandleCount>& points,
                          const std::array<DRAGGING_MODE, kHandleCount>& modes, POINT pointer);

// The handle nearest to `press` (the earlier one on a tie).
int NearestHandle(const std::array<POINT, kHandleCount>& points, POINT press);

// An axis dragged to frame pixel (px, py): twice its distance from the centre,
// at least 12 pixels, rounded; the axes are kept in order for the shape.
void DragMajorAxis(ApertureStruct& aperture, int px, int py);
void DragMinorAxis(ApertureStruct& aperture, int px, int py);

// The rotation after the pointer moved from the pixel `from` to (px, py)
// around the centre, starting at `saved`, folded into -90..90.
int DragRotation(const ApertureStruct& aperture, POINT from, int px, int py, int saved);

// The shift of the zoom rectangle for a pan drag: 1.5 times the pointer's
// movement, against it, in frame pixels.
POINT PanShift(const RECT& zoom, POINT pointer, POINT press, int client_w, int client_h);

}  // namespace morvane::views
