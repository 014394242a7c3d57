// The arithmetic of the beam windows that needs no window: positions carried
// between frame sizes, zoom levels and rectangles, client and frame pixel
// conversions, the intensity scroll steps, the restored window's height and the
// pan/zoom navigator. Sizes can be 0 (the header of a frame slot before any
// capture), so every rule here has a defined answer for them.
#pragma once

#include "platform/win/kernel/windef.h"

namespace morvane::views {

// p scaled from the size `from` to the size `to`, per axis:
// trunc(p / from * to + 0.5), halved while it is not below `to`. An axis whose
// source or target size is 0 or less maps to 0, and a negative result to 0, so
// the result always lies inside a non-empty target.
POINT MapRelative(POINT p, POINT from, POINT to);

// The highest zoom level of a frame `height` rows high: how often it halves
// before it is 32 rows or fewer (480 gives 4; 32 or fewer give 0).
int NumZooms(int height);

// A rectangle that reaches past the frame is shifted back in, keeping its size;
// one larger than the frame keeps a negative left or top.
void CheckZoomRect(RECT& r, int framewidth, int frameheight);

// The zoom rectangle of `level` (> 0) around (cx, cy): 1/2^level of the frame
// in each direction, pulled inside the frame.
RECT ZoomRect(int level, int cx, int cy, int framewidth, int frameheight);

// Client coordinates to frame pixels and back, for a client rectangle of
// client_w x client_h showing the frame part `zoom`. An empty client or zoom
// rectangle maps everything onto its top-left corner.
void ClientToFrame(double bx, double by, int client_w, int client_h, const RECT& zoom, double& px, double& py);
void FrameToClient(double px, double py, int client_w, int client_h, const RECT& zoom, double& bx, double& by);

// trunc(v + 0.5), the rounding of positions; saturates outside int.
int RoundHalfUp(double v);

// `width` rounded up to a multiple of 4 (surface rows are padded so).
int RoundUp4(int width);

// The intensity scroll bar of a frame with max_pixel values at magnification
// 2^scale: top of the range and the line and page steps. `scale` outside 0..30
// counts as the nearest end.
struct IntensityScale {
  int max;   // max_pixel - (max_pixel >> scale)
  int line;  // (max_pixel / 16) >> scale
  int page;  // (max_pixel / 2) >> scale
};
IntensityScale MakeIntensityScale(int max_pixel, int scale);

// The client height of a restored window `client_width` wide that shows the
// frame at its own aspect; -1 when the frame has no width (keep the size).
int RestoredClientHeight(int client_width, int framewidth, int frameheight);

// The navigator drawn while zoomed: the frame's outline 100 pixels wide at the
// bottom-right corner of the client, and the zoom rectangle to scale inside it.
struct Navigator {
  RECT frame;
  RECT zoom;
};
Navigator MakeNavigator(int client_w, int client_h, const RECT& zoom, int framewidth, int frameheight);

}  // namespace morvane::views
