// What DefWindowProc does with WM_NCHITTEST, non-client clicks and
// WM_SYSCOMMAND: the caption moves the window, the borders size it, the
// caption boxes close, minimise and maximise it.
#include "platform/win/internal/nonclient_defaults.h"

#include <algorithm>
#include <atomic>

#include "platform/win/cursor.h"
#include "platform/win/cursor_position.h"
#include "platform/win/drawing_defaults.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/message_queue.h"
#include "platform/win/nonclient.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/user_defaults.h"
#include "platform/win/window_class.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace winlayer {
namespace {

std::atomic<DrawingDefaults> drawing_defaults{nullptr};

POINT PointOf(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

LRESULT HitTest(HWND hwnd, POINT screen) {
  RECT rect;
  NonClientLayout layout;
  if (!GetWindowRect(hwnd, &rect) || !LayOutNonClient(hwnd, layout)) return HTNOWHERE;
  return HitTestLayout(layout, POINT{screen.x - rect.left, screen.y - rect.top});
}

// The window rectangle in the coordinates SetWindowPos takes (the parent's
// client area for a child).
RECT PlacementRect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  const HWND parent = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  if (parent) {
    POINT corner{rect.left, rect.top};
    ScreenToClient(parent, &corner);
    rect = RECT{corner.x, corner.y, corner.x + (rect.right - rect.left), corner.y + (rect.bottom - rect.top)};
  }
  return rect;
}

// Moves the edges that `edges` (the WMSZ_* code: 1 left, 2 right, 3 top, 4
// top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right; 0 moves the
// whole window) names by the pointer's travel.
RECT Dragged(RECT start, WPARAM edges, LONG dx, LONG dy) {
  if (edges == 0) return RECT{start.left + dx, start.top + dy, start.right + dx, start.bottom + dy};
  constexpr LONG kMinimum = 32;
  if (edges == 1 || edges == 4 || edges == 7) start.left = std::min(start.left + dx, start.right - kMinimum);
  if (edges == 2 || edges == 5 || edges == 8) start.right = std::max(start.right + dx, start.left + kMinimum);
  if (edges == 3 || edges == 4 || edges == 5) start.top = std::min(start.top + dy, start.bottom - kMinimum);
  if (edges == 6 || edges == 7 || edges == 8) start.bottom = std::max(start.bottom + dy, start.top + kMinimum);
  return start;
}

bool IsPointerMove(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }
bool IsLeftRelease(UINT message) { return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP; }

// A loop started after the button already went up, with nothing of the
// pointer left to read, has nothing to follow.
bool ReleasedAlready() {
  MSG msg;
  return !IsKeyDown(VK_LBUTTON) && !PeekMessage(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_NOREMOVE) &&
         !PeekMessage(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCRBUTTONDBLCLK, PM_NOREMOVE);
}

// The move/size loop: follows the pointer (each message's MSG::pt) with the
// mouse captured until the left button goes up; Esc puts the window back.
// Pointer messages that were queued before the capture come in their
// non-client form and count the same.
void TrackMoveSize(HWND hwnd, WPARAM edges, POINT start) {
  if (ReleasedAlready()) return;
  const RECT original = PlacementRect(hwnd);
  SetCapture(hwnd);
  MSG msg;
  for (;;) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop further out
      break;
    }
    if (GetCapture() != hwnd || !IsWindow(hwnd)) break;
    if (IsPointerMove(msg.message) || IsLeftRelease(msg.message)) {
      const RECT r = Dragged(original, edges, msg.pt.x - start.x, msg.pt.y - start.y);
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (edges == 0 ? SWP_NOSIZE : 0u));
      if (IsLeftRelease(msg.message)) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SetWindowPos(hwnd, nullptr, original.left, original.top, original.right - original.left,
                   original.bottom - original.top, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

// A caption box acts when the button goes up over it again.
void TrackBox(HWND hwnd, LRESULT box) {
  if (ReleasedAlready()) return;
  SetCapture(hwnd);
  MSG msg;
  bool released_over = false;
  for (;;) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (GetCapture() != hwnd || !IsWindow(hwnd)) break;
    if (IsLeftRelease(msg.message)) {
      released_over = HitTest(hwnd, msg.pt) == box;
      break;
    }
    if (IsPointerMove(msg.message)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!released_over || !IsWindow(hwnd)) return;
  WPARAM command = SC_CLOSE;
  if (box == HTMINBUTTON) command = SC_MINIMIZE;
  if (box == HTMAXBUTTON) command = IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE;
  POINT pointer;
  GetCursorPos(&pointer);
  SendMessage(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(static_cast<WORD>(pointer.x), static_cast<WORD>(pointer.y)));
}

}  // namespace

void SetDrawingDefaults(DrawingDefaults handler) { drawing_defaults.store(handler, std::memory_order_release); }

namespace internal {

DrawingDefaults CurrentDrawingDefaults() { return drawing_defaults.load(std::memory_order_acquire); }

// WM_SETCURSOR: the parent may choose first; then the class cursor in the
// client area, sizing arrows on the borders and the arrow elsewhere.
LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const HWND parent = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  const auto hit = static_cast<LRESULT>(static_cast<SHORT>(LOWORD(lParam)));
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTCLIENT: {
      // Only for the window under the pointer, not for a parent asked first.
      if (reinterpret_cast<HWND>(wParam) != hwnd) return FALSE;
      const auto own = reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR));
      if (!own) return FALSE;
      SetCursor(own);
      return TRUE;
    }
    case HTLEFT:
    case HTRIGHT:
      shape = IDC_SIZEWE;
      break;
    case HTTOP:
    case HTBOTTOM:
      shape = IDC_SIZENS;
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      shape = IDC_SIZENWSE;
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      shape = IDC_SIZENESW;
      break;
    default:
      break;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return FALSE;
}

LRESULT DefaultNonClient(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LONG style = GetWindowLong(hwnd, GWL_STYLE);
  switch (message) {
    case WM_SETCURSOR:
      return DefaultSetCursor(hwnd, wParam, lParam);
    case WM_NCHITTEST:
      return HitTest(hwnd, PointOf(lParam));
    case WM_NCLBUTTONDOWN: {
      const auto hit = static_cast<LRESULT>(wParam);
      if (hit == HTCAPTION) return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        return SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1), lParam);
      }
      if (hit == HTCLOSE && winlayer::CannotClose(hwnd)) return 0;
      // A box drawn only beside its partner is greyed and does nothing.
      if (hit == HTMAXBUTTON && !(style & WS_MAXIMIZEBOX)) return 0;
      if (hit == HTMINBUTTON && !(style & WS_MINIMIZEBOX)) return 0;
      if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) TrackBox(hwnd, hit);
      // The menu bar and the window's scroll bars belong to the user-interface layer.
      if (hit == HTMENU) return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
      if (hit == HTVSCROLL) return SendMessage(hwnd, WM_SYSCOMMAND, SC_VSCROLL | HTVSCROLL, lParam);
      if (hit == HTHSCROLL) return SendMessage(hwnd, WM_SYSCOMMAND, SC_HSCROLL | HTHSCROLL, lParam);
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == static_cast<WPARAM>(HTCAPTION) && (style & WS_MAXIMIZEBOX)) {
        return SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      }
      if (wParam == static_cast<WPARAM>(HTSYSMENU) && !winlayer::CannotClose(hwnd))
        return SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          return SendMessage(hwnd, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_MOVE:
          if (!IsZoomed(hwnd)) TrackMoveSize(hwnd, 0, PointOf(lParam));
          return 0;
        case SC_SIZE:
          if (!IsZoomed(hwnd) && !IsIconic(hwnd)) TrackMoveSize(hwnd, wParam & 0x000F, PointOf(lParam));
          return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
        case SC_VSCROLL:
        case SC_HSCROLL: {
          const UserDefaults user = CurrentUserDefaults();
          return user ? user(hwnd, message, wParam, lParam) : 0;
        }
        default:
          return 0;
      }
    default:
      return 0;
  }
}

}  // namespace internal
}  // namespace winlayer
