/*
 * Converts positions, rectangles and sizes between frame, client and zoom coordinates without
 * touching a window. ZoomRect relies on CheckZoomRect to push its result back into the frame, and
 * several results pass through RoundHalfUp to become whole pixels. Empty sizes are tested before
 * each division, so they produce a fixed answer.
 */
#include "morvane/views/beam_geometry.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace morvane::views {

namespace {

int MapAxis(int p, int from, int to) {
  if (from <= 0 || to <= 0) return 0;
  // From 640 to 320, position 100 becomes 50; position 700 gives 350, which is outside, and the
  // loop halves it to 175. A target of at least 1 guarantees that the loop ends.
  double x = std::trunc(static_cast<double>(p) / from * to + 0.5);
  while (x >= to) x = std::trunc(x * 0.5);
  return x < 0 ? 0 : static_cast<int>(x);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

POINT MapRelative(POINT p, POINT from, POINT to) {
  return POINT{MapAxis(p.x, from.x, to.x), MapAxis(p.y, from.y, to.y)};
}

int NumZooms(int height) {
  int zooms = 0;
  while (height > 32) {
    height /= 2;
    ++zooms;
  }
  return zooms;
}

void CheckZoomRect(RECT& r, int framewidth, int frameheight) {
  if (r.left < 0) {
    r.right -= r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    r.bottom -= r.top;
    r.top = 0;
  }
  if (r.right > framewidth) {
    r.left -= r.right - framewidth;
    r.right = framewidth;
  }
  if (r.bottom > frameheight) {
    r.top -= r.bottom - frameheight;
    r.bottom = frameheight;
  }
}

RECT ZoomRect(int level, int cx, int cy, int framewidth, int frameheight) {
  // Keeps the shift count valid for a 32-bit int at any level.
  const int shift = std::clamp(level, 0, 30);
  const int w = framewidth >> shift;
  const int h = frameheight >> shift;
  RECT r{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  CheckZoomRect(r, framewidth, frameheight);
  return r;
}

void ClientToFrame(double bx, double by, int client_w, int client_h, const RECT& zoom, double& px, double& py) {
  // With a 640-pixel client showing 160 columns from 40, client x 320 is frame x 120;
  // FrameToClient reverses this.
  px = client_w > 0 ? Width(zoom) * bx / client_w + zoom.left : zoom.left;
  py = client_h > 0 ? Height(zoom) * by / client_h + zoom.top : zoom.top;
}

void FrameToClient(double px, double py, int client_w, int client_h, const RECT& zoom, double& bx, double& by) {
  bx = Width(zoom) > 0 ? client_w * (px - zoom.left) / Width(zoom) : 0.0;
  by = Height(zoom) > 0 ? client_h * (py - zoom.top) / Height(zoom) : 0.0;
}

int RoundHalfUp(double v) {
  const double r = std::trunc(v + 0.5);
  if (!(r > INT_MIN)) return INT_MIN;  // also NaN
  if (r > INT_MAX) return INT_MAX;
  return static_cast<int>(r);
}

int RoundUp4(int width) { return width <= 0 ? 0 : (width + 3) / 4 * 4; }

IntensityScale MakeIntensityScale(int max_pixel, int scale) {
  const int shift = std::clamp(scale, 0, 30);
  // For max_pixel 255 and scale 2 the range ends at 192, with a line step of 3 and a page step of
  // 31.
  return IntensityScale{max_pixel - (max_pixel >> shift), (max_pixel / 16) >> shift, (max_pixel / 2) >> shift};
}

int RestoredClientHeight(int client_width, int framewidth, int frameheight) {
  if (framewidth <= 0) return -1;
  return RoundHalfUp(static_cast<double>(frameheight) / framewidth * client_width);
}

Navigator MakeNavigator(int client_w, int client_h, const RECT& zoom, int framewidth, int frameheight) {
  Navigator n{};
  if (framewidth <= 0 || frameheight <= 0) return n;
  // A 640 x 480 frame gives an outline 75 high. In an 800 x 600 client it starts at (690, 515),
  // and a zoom rectangle at (320, 240) of 160 x 120 is drawn from (740, 552) to (765, 570).
  const int h = static_cast<int>(100.0 * frameheight / framewidth);
  const int left = client_w - 100 - 10;
  const int top = client_h - h - 10;
  n.frame = RECT{left, top, left + 100, top + h};
  const int zw = static_cast<int>(static_cast<double>(Width(zoom)) / framewidth * 100);
  const int zh = static_cast<int>(static_cast<double>(Height(zoom)) / frameheight * h);
  const int zx = static_cast<int>(static_cast<double>(zoom.left) / framewidth * 100);
  const int zy = static_cast<int>(static_cast<double>(zoom.top) / frameheight * h);
  n.zoom = RECT{left + zx, top + zy, left + zx + zw, top + zy + zh};
  return n;
}

}  // namespace morvane::views
