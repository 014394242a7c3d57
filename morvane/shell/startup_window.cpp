/*
 * Places a pop-up in the middle of the screen and draws its picture while the background is
 * erased, not while it is painted. The constructor sets style, size and position in Attr; the
 * response table then routes WM_ERASEBKGND to EvEraseBkgnd, which loads the bitmap afresh on each
 * call and frees it before returning.
 */
#include "morvane/shell/startup_window.h"

#include "morvane/shell/application.h"
#include "morvane/shell/main_frame.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/win/system_info.h"
#include "platform/win/window_position.h"

DEFINE_RESPONSE_TABLE1(TStartup, TWindow)
EV_WM_ERASEBKGND, END_RESPONSE_TABLE;

TStartup::TStartup(TWindow* parent, const char* title, TModule* module) : TWindow(parent, title, module) {
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_BORDER;
  Attr.W = kWidth;
  Attr.H = kHeight;
  // On a 1920 x 1080 screen this gives X 560 and Y 442.
  Attr.X = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  Attr.Y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
}

LPCSTR TStartup::GetClassName() { return kStartupClassName; }

void TStartup::SetupWindow() { TWindow::SetupWindow(); }

void TStartup::Paint(TDC& dc, bool erase, TRect& rect) {
  TWindow::Paint(dc, erase, rect);
  Validate();
}

bool TStartup::EvEraseBkgnd(HDC dc) {
  TWindow::EvEraseBkgnd(dc);
  HBITMAP picture = LoadBitmap(GetModule() ? GetModule()->GetHandle() : nullptr, MAKEINTRESOURCE(kSplashBitmap));
  if (!picture) return true;
  BITMAP size{};
  GetObject(picture, sizeof size, &size);
  RECT client{};
  ::GetClientRect(GetHandle(), &client);
  // Centred and unscaled: a picture larger than the window is cut at its edges.
  const int x = (client.right - size.bmWidth) / 2;
  const int y = (client.bottom - size.bmHeight) / 2;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(dc, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
  // A bitmap must not be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return true;
}
