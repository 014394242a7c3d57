// GetDC, GetWindowDC, ReleaseDC, BeginPaint and EndPaint.
#include "platform/gdi/window_dc.h"

#include <cstring>

#include "platform/gdi/device_context.h"
#include "platform/gdi/internal/nonclient_paint.h"
#include "platform/gdi/internal/window_surfaces.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/nonclient.h"
#include "platform/win/paint.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_state.h"

namespace {

// A null window gives a display DC, not an error. The null update passed on for a real window
// means its DC is not cut to an update region.
HDC MakeDc(HWND hwnd, gdi::internal::DcArea area) {
  if (!hwnd) return gdi::internal::MakeScreenDC();
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return gdi::internal::MakeWindowDC(hwnd, area, nullptr);
}

// Only windows with a non-client area are asked to paint it.
bool HasFrame(HWND hwnd) {
  winlayer::NonClientLayout layout;
  if (!winlayer::LayOutNonClient(hwnd, layout)) return false;
  const RECT& c = layout.client;
  const RECT& w = layout.window;
  return c.left != w.left || c.top != w.top || c.right != w.right || c.bottom != w.bottom;
}

void PaintFrameIfDirty(HWND hwnd) {
  // A surface made (or remade) now marks every frame in it: make it first.
  gdi::WindowSurface(hwnd);
  // The mark is taken before the frame is looked for, so a window without a frame loses its mark
  // too and is not looked at again until something marks it. The 1 in wParam stands for the whole
  // frame.
  if (gdi::internal::TakeFrameDirty(hwnd) && HasFrame(hwnd)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

void PaintTreeFrames(HWND hwnd) {
  // A hidden window ends the walk for its whole subtree, whose marks stay set for a later call.
  if (!IsWindowVisible(hwnd)) return;
  PaintFrameIfDirty(hwnd);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    PaintTreeFrames(child);
  }
}

}  // namespace

HDC GetDC(HWND hwnd) { return MakeDc(hwnd, gdi::internal::DcArea::kClient); }

HDC GetWindowDC(HWND hwnd) { return MakeDc(hwnd, gdi::internal::DcArea::kWindow); }

int ReleaseDC(HWND hwnd, HDC dc) { return gdi::internal::ReleaseWindowDC(hwnd, dc) ? 1 : 0; }

HWND WindowFromDC(HDC dc) { return gdi::internal::WindowOfDC(dc); }

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  gdi::InstallWindowDrawing();
  std::memset(paint, 0, sizeof(*paint));
  const std::optional<winlayer::UpdateRegion> region = winlayer::TakeUpdateRegion(hwnd);
  // The frame is painted before the client DC is made and before the background is erased.
  PaintFrameIfDirty(hwnd);
  // With nothing to update this is an empty rectangle, not a null pointer, so the DC reaches no
  // pixels at all; null would open the whole client area.
  const RECT update = region ? region->bounds : RECT{};
  const HDC dc = gdi::internal::MakeWindowDC(hwnd, gdi::internal::DcArea::kClient, &update);
  if (!dc) return nullptr;
  paint->hdc = dc;
  paint->rcPaint = update;
  if (region && region->erase) {
    // When no erase was asked for, no message is sent and fErase stays FALSE from the memset.
    paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  // The release result is ignored: a paint struct whose DC is already gone still gives TRUE.
  gdi::internal::ReleaseWindowDC(hwnd, paint->hdc);
  return TRUE;
}

namespace gdi {

void PaintFrames(HWND top) {
  InstallWindowDrawing();
  if (IsWindow(top)) PaintTreeFrames(top);
}

}  // namespace gdi
