// The drawing layer's part of DefWindowProc (erasing, the frame, WM_PAINT),
// and the WM_PALETTECHANGED broadcast when a window realises a palette.
#include <mutex>
#include <vector>

#include "platform/gdi/internal/nonclient_paint.h"
#include "platform/gdi/internal/window_surfaces.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/region.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/drawing_defaults.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"

namespace gdi::internal {

void InstallTracker();

namespace {

HBRUSH ClassBackground(HWND hwnd) {
  char name[256];
  WNDCLASS window_class{};
  if (GetClassName(hwnd, name, sizeof name) == 0 || !GetClassInfo(nullptr, name, &window_class)) return nullptr;
  return window_class.hbrBackground;
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  const HBRUSH brush = ClassBackground(hwnd);
  if (!brush || !dc) return 0;
  RECT box{};
  GetClipBox(dc, &box);
  FillRect(dc, &box, brush);
  return 1;
}

// Sent to the top-level windows of the calling thread, posted to those of
// other threads (a realising thread must not wait on one that may be waiting
// for it).
void BroadcastPaletteChanged(HDC dc) {
  const HWND changer = WindowFromDC(dc);
  std::vector<HWND> tops;
  EnumWindows(
      [](HWND top, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(top);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tops));
  const DWORD thread = GetCurrentThreadId();
  for (HWND top : tops) {
    if (!IsWindow(top)) continue;
    const auto wparam = reinterpret_cast<WPARAM>(changer);
    if (GetWindowThreadProcessId(top, nullptr) == thread) {
      SendMessage(top, WM_PALETTECHANGED, wparam, 0);
    } else {
      PostMessage(top, WM_PALETTECHANGED, wparam, 0);
    }
  }
}

}  // namespace

LRESULT DrawingDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_ERASEBKGND:
      return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_NCPAINT: {
      const HDC dc = GetWindowDC(hwnd);
      if (!dc) return 0;
      PaintNonClient(hwnd, dc);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(hwnd, &paint)) EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_NCACTIVATE:
      // A child window with a caption (an MDI child) greys its caption when
      // it is not the active one; top-level captions stay as they are.
      if ((GetWindowLong(hwnd, GWL_STYLE) & (WS_CHILD | WS_CAPTION)) == (WS_CHILD | WS_CAPTION) &&
          SetCaptionInactive(hwnd, wParam == FALSE)) {
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace gdi::internal

namespace gdi {

void InstallWindowDrawing() {
  static const bool installed = [] {
    internal::InstallTracker();
    winlayer::SetDrawingDefaults(&internal::DrawingDefaultProc);
    SetSystemPaletteListener(&internal::BroadcastPaletteChanged);
    return true;
  }();
  (void)installed;
}

}  // namespace gdi

namespace {

// Any program that draws into windows links this file, and then gets the
// defaults from its start: windows made before the first drawing call are
// tracked and erased too.
[[maybe_unused]] const bool installed_at_start = (gdi::InstallWindowDrawing(), true);

}  // namespace
