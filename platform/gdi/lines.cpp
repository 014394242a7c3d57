// The current position, LineTo and Polyline.
#include "platform/gdi/lines.h"

#include "platform/gdi/internal/stroke.h"
#include "platform/win/kernel/last_error.h"

namespace {

// Returns null and sets ERROR_INVALID_HANDLE when the handle is not found. The shared pointer
// keeps the DC alive for the rest of the call.
std::shared_ptr<gdi::internal::DeviceContext> Dc(HDC handle) {
  auto dc = gdi::internal::FindDc(handle);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous) {
  auto dc = Dc(handle);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->position;
  dc->position = POINT{x, y};
  dc->dash_phase = 0;
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, POINT* position) {
  auto dc = Dc(handle);
  if (!dc || position == nullptr) return FALSE;
  *position = dc->position;
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
  auto dc = Dc(handle);
  if (!dc) return FALSE;
  // The old position is the start, so it may change only after the stroke. A null pen draws
  // nothing, yet the position still moves.
  gdi::internal::StrokeSegment(*dc, dc->position.x, dc->position.y, x, y);
  dc->position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  auto dc = Dc(handle);
  if (!dc || points == nullptr || count < 2) return FALSE;
  // The polyline starts its own pattern at 0; restoring the phase afterwards lets a later LineTo
  // carry on where the previous one stopped.
  const int saved_phase = dc->dash_phase;
  dc->dash_phase = 0;
  for (int i = 1; i < count; ++i) {
    gdi::internal::StrokeSegment(*dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  }
  dc->dash_phase = saved_phase;
  return TRUE;
}
