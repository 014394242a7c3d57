// TConfig: the zoom table, pan and zoom, the largest capture size of a camera
// window, and the check of a record set read from a file.
//
// The capture window is the part of the camera window that is captured, at a
// binning of 2^resolution sensor pixels per frame pixel. Its location is kept
// on even sensor columns and rows, aligned to the binning from the camera
// window's start.
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/lib/int_math.h"

using morvane::ShiftLeft;
using morvane::ShiftRight;

namespace {

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// A capture coordinate aligned to the binning from the camera window's start,
// then to an even sensor pixel. The camera window comes from files, so its
// sums are taken in 64 bits; the result is 16 bits either way.
std::int32_t Align(std::int64_t value, std::int64_t window_start, std::int32_t resolution) {
  const std::int64_t mask = ShiftLeft(0xFFFF, resolution);
  return static_cast<std::int32_t>(((mask & (value - window_start)) + window_start) & 0xFFFE);
}

}  // namespace

void TConfig::MakeZoomTable(CameraStruct& camera, CaptureStruct& capture) {
  ZoomTableSize = 1;
  // Rounded up to even in 64 bits: the largest size may come from a file.
  const auto even = [](std::int32_t size) { return static_cast<std::int32_t>((std::int64_t{size} + 1) & 0xFFFE); };
  ZoomTable[0] = POINT{even(capture.MaxHorizontal), even(capture.MaxVertical)};
  ResolutionTable[0] = camera.Resolution;
  capture.NumZooms = 1;
}

POINT TConfig::GetCaptureSize(int zoom) const {
  return zoom >= 0 && zoom < ZoomTableSize ? ZoomTable[zoom] : ZERO_POINT;
}

int TConfig::GetResolution(int zoom) const { return zoom >= 0 && zoom < ZoomTableSize ? ResolutionTable[zoom] : -1; }

void TConfig::GetPanAndZoom(POINT* location, int* zoomIndex, int* numZooms) const {
  const POINT current = Capture.CaptureLoc;  // copied out of the packed record first
  *location = current;
  *zoomIndex = Capture.ZoomIndex;
  *numZooms = Capture.NumZooms;
}

void TConfig::SetPanAndZoom(POINT& location, int zoom) {
  CaptureStruct capture = Capture;
  capture.CaptureLoc = location;
  capture.ZoomIndex = zoom;
  capture.CaptureSize = GetCaptureSize(zoom);
  capture.CaptureResolution = GetResolution(zoom);
  SetCapture(capture);
}

POINT TConfig::CenterPanZoom() const { return CenterCapture(Capture.CaptureSize); }

POINT TConfig::CenterCapture(POINT capture_size) const {
  // In 64 bits: a camera window read from a file may lie anywhere.
  const std::int64_t left = CameraSpecial.HorizontalStart;
  const std::int64_t top = CameraSpecial.VerticalStart;
  const std::int64_t right = left + CameraSpecial.HorizontalSize;
  const std::int64_t bottom = top + CameraSpecial.VerticalSize;
  const std::int64_t extent_x = ShiftLeft(capture_size.x, Camera.Resolution);
  const std::int64_t extent_y = ShiftLeft(capture_size.y, Camera.Resolution);
  const std::int64_t x = (left + right) / 2 - extent_x / 2;
  const std::int64_t y = (top + bottom) / 2 - extent_y / 2;
  return POINT{Align(x, left, Camera.Resolution), Align(y, top, Camera.Resolution)};
}

void TConfig::CaptureWidthHeight(int x, int y, int n, int* w, int* h) const {
  CaptureWidthHeight(x, y, n, w, h, Camera.SyncSource == morvane::sync_source::kDigital);
}

// A digital camera's sizes are halved once per binning step and kept even
// after each halving; a genlock camera's are shifted.
void TConfig::CaptureWidthHeight(int x, int y, int n, int* w, int* h, bool even) const {
  if (even) {
    // After 31 halvings nothing is left, so more steps change nothing.
    for (int i = 0; i < n && i < 31; ++i) {
      x = (x >> 1) & 0xFFFE;
      y = (y >> 1) & 0xFFFE;
    }
  } else {
    x = ShiftRight(x, n);
    y = ShiftRight(y, n);
  }
  *w = x;
  *h = y;
}

// Built on a copy and stored through SetCapture, so that an override of
// SetCapture sees the capture window it had before.
void TConfig::RebuildCaptureWindow() {
  CaptureStruct capture = Capture;
  capture.CaptureResolution = Camera.Resolution;
  int width = 0;
  int height = 0;
  CaptureWidthHeight(CameraSpecial.HorizontalSize, CameraSpecial.VerticalSize, Camera.Resolution, &width, &height);
  capture.MaxHorizontal = width;
  capture.MaxVertical = height;
  MakeZoomTable(Camera, capture);
  capture.ZoomIndex = 0;
  capture.CaptureSize = GetCaptureSize(0);
  capture.CaptureLoc = CenterCapture(capture.CaptureSize);
  SetCapture(capture);
}

// The zoom table of SetCapture after the number of zoom levels changed: the
// zoom index follows the change, the capture size and resolution follow the
// index, and the capture window is pulled back inside the camera window.
void TConfig::FollowZoomTable(CaptureStruct& capture, int old_num_zooms, int old_zoom_index, POINT old_size) {
  const bool keep =
      old_zoom_index >= 0 && old_zoom_index < ZoomTableSize && SamePoint(GetCaptureSize(old_zoom_index), old_size);
  if (!keep) {
    // Moving down by the change can leave the table; an index outside it
    // would give a zero capture size, so it is brought back into the table.
    int index = old_zoom_index - (old_num_zooms - capture.NumZooms);
    if (index >= ZoomTableSize) index = ZoomTableSize - 1;
    if (index < 0) index = 0;
    capture.ZoomIndex = index;
  }
  capture.CaptureResolution = GetResolution(capture.ZoomIndex);
  capture.CaptureSize = GetCaptureSize(capture.ZoomIndex);

  const std::int64_t window_right = std::int64_t{CameraSpecial.HorizontalStart} + CameraSpecial.HorizontalSize;
  const std::int64_t window_bottom = std::int64_t{CameraSpecial.VerticalStart} + CameraSpecial.VerticalSize;
  std::int64_t x = capture.CaptureLoc.x;
  std::int64_t y = capture.CaptureLoc.y;
  const std::int64_t right = x + ShiftLeft(capture.CaptureSize.x, capture.CaptureResolution);
  const std::int64_t bottom = y + ShiftLeft(capture.CaptureSize.y, capture.CaptureResolution);
  if (right >= window_right) x -= right - window_right;
  if (bottom >= window_bottom) y -= bottom - window_bottom;
  capture.CaptureLoc = POINT{Align(x, CameraSpecial.HorizontalStart, Camera.Resolution),
                             Align(y, CameraSpecial.VerticalStart, Camera.Resolution)};
}

bool TConfig::CheckConfig(CameraStruct& camera, CameraSpecialStruct& special, CaptureStruct& capture) {
  bool changed = false;
  if (camera.SyncSource == morvane::sync_source::kGenlock && camera.PixelHScale != camera.PixelVScale) {
    camera.PixelHScale = camera.PixelVScale;
    changed = true;
  }
  if (camera.Resolution > 1) {
    camera.Resolution = 0;
    changed = true;
  }

  // The record set is checked against its own camera, not the one in use.
  int width = 0;
  int height = 0;
  CaptureWidthHeight(special.HorizontalSize, special.VerticalSize, camera.Resolution, &width, &height,
                     camera.SyncSource == morvane::sync_source::kDigital);
  if (capture.MaxHorizontal != width || capture.MaxVertical != height) {
    capture.MaxHorizontal = width;
    capture.MaxVertical = height;
    changed = true;
  }

  const std::int32_t old_num_zooms = capture.NumZooms;
  MakeZoomTable(camera, capture);
  if (capture.NumZooms != old_num_zooms) changed = true;
  if (capture.ZoomIndex >= ZoomTableSize || capture.ZoomIndex < 0) {
    capture.ZoomIndex = 0;
    changed = true;
  }

  const POINT size = GetCaptureSize(capture.ZoomIndex);
  if (!SamePoint(capture.CaptureSize, size)) {
    capture.CaptureSize = size;
    changed = true;
  }

  // In 64 bits: every one of these values comes from the file.
  const bool past_window = std::int64_t{special.HorizontalStart} + special.HorizontalSize <
                               std::int64_t{capture.CaptureLoc.x} + capture.CaptureSize.x ||
                           std::int64_t{special.VerticalStart} + special.VerticalSize <
                               std::int64_t{capture.CaptureLoc.y} + capture.CaptureSize.y;
  const POINT window_start{special.HorizontalStart, special.VerticalStart};
  if (past_window && !SamePoint(capture.CaptureLoc, window_start)) {
    capture.CaptureLoc = window_start;
    changed = true;
  }

  const bool any_input = capture.CameraInputList[0] != 0 || capture.CameraInputList[1] != 0 ||
                         capture.CameraInputList[2] != 0 || capture.CameraInputList[3] != 0;
  if (!any_input) {
    capture.CameraInputList[0] = 1;
    capture.CameraInput = 0;
    changed = true;
  }
  if (!Misc.Option4Camera) {
    const std::int32_t one_input[4] = {1, 0, 0, 0};
    if (std::memcmp(capture.CameraInputList, one_input, sizeof one_input) != 0 || capture.CameraInput != 0) {
      std::memcpy(capture.CameraInputList, one_input, sizeof one_input);
      capture.CameraInput = 0;
      changed = true;
    }
  }
  return changed;
}
