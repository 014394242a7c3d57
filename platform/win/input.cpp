/*
 * Turns an array of synthetic input records into calls on a per-thread InputRouter, which posts
 * the window messages. Mouse records are resolved to a screen point and the top-level window under
 * it, key records to the window holding the focus or the active one. The older one-event functions
 * wrap their arguments in a single record and take the same path. Double clicks are detected here,
 * from the time and place of the thread's previous press, because the router is only told the
 * click count.
 */
#include "platform/win/input.h"

#include <cstdlib>

#include "platform/win/activation.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/cursor_position.h"
#include "platform/win/input_router.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/message.h"
#include "platform/win/system_info.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace {

constexpr UINT kDoubleClickMs = 500;
constexpr LONG kDoubleClickReach = 2;  // pixels either way of the first press

// Right and bottom edges are exclusive, so of two windows side by side only one holds a point on
// their shared edge.
bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

HWND TopLevelAt(POINT point) {
  struct Search {
    POINT point;
    HWND found = nullptr;
  } search{point};
  // Windows are enumerated from the top of the z-order down, so the first match is the one the
  // user would see; returning FALSE ends the walk there.
  EnumWindows(
      [](HWND hwnd, LPARAM lParam) {
        auto* s = reinterpret_cast<Search*>(lParam);
        RECT rect{};
        if (!IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &rect) || !Holds(rect, s->point)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

// Where the calling thread's synthetic input stands.
struct InputState {
  winlayer::InputRouter router;
  bool pressed = false;  // a press that a second one could make a double click
  winlayer::MouseButton button = winlayer::MouseButton::kLeft;
  std::uint64_t pressed_at = 0;
  POINT pressed_point{0, 0};
};

// Thread-local, so presses sent from two threads never pair up into a double click.
InputState& State() {
  thread_local InputState state;
  return state;
}

// 1 for a first press, 2 for the second press of a double click.
int ClickCount(InputState& s, winlayer::MouseButton button, POINT point) {
  const std::uint64_t now = winlayer::CurrentClock().NowMs();
  const bool second = s.pressed && s.button == button && now - s.pressed_at <= kDoubleClickMs &&
                      std::abs(point.x - s.pressed_point.x) <= kDoubleClickReach &&
                      std::abs(point.y - s.pressed_point.y) <= kDoubleClickReach;
  // A completed double click clears the flag, so a third quick press counts as 1 again and a
  // fourth as 2.
  s.pressed = !second;
  s.button = button;
  s.pressed_at = now;
  s.pressed_point = point;
  return second ? 2 : 1;
}

void Button(InputState& s, POINT point, winlayer::MouseButton button, bool down) {
  const HWND top = TopLevelAt(point);
  // With a capture window the router needs no top-level window, so a null `top` may go through.
  if (!top && !GetCapture()) return;
  const int clicks = down ? ClickCount(s, button, point) : 1;
  s.router.MouseButtonEvent(top, point, button, down, clicks);
}

void Mouse(const MOUSEINPUT& input) {
  InputState& s = State();
  POINT point{};
  GetCursorPos(&point);
  if (input.dwFlags & MOUSEEVENTF_MOVE) {
    if (input.dwFlags & MOUSEEVENTF_ABSOLUTE) {
      // Scales 0..65535 to pixels: on a 1920-pixel-wide screen 32768 gives 960 and 65535 gives
      // 1919. The 64-bit product keeps large values from overflowing.
      point = POINT{static_cast<LONG>((std::int64_t{input.dx} * GetSystemMetrics(SM_CXSCREEN)) / 65536),
                    static_cast<LONG>((std::int64_t{input.dy} * GetSystemMetrics(SM_CYSCREEN)) / 65536)};
    } else {
      point = POINT{point.x + input.dx, point.y + input.dy};
    }
    const HWND top = TopLevelAt(point);
    if (top || GetCapture()) {
      s.router.MouseMove(top, point);
    } else {
      winlayer::NotePointerPosition(point);
    }
  }
  const struct {
    DWORD down, up;
    winlayer::MouseButton button;
  } kButtons[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, winlayer::MouseButton::kLeft},
                  {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, winlayer::MouseButton::kRight},
                  {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, winlayer::MouseButton::kMiddle}};
  // Runs after the move, so a record with both flags presses at the new point; down comes before
  // up, so both together make a click.
  for (const auto& b : kButtons) {
    if (input.dwFlags & b.down) Button(s, point, b.button, true);
    if (input.dwFlags & b.up) Button(s, point, b.button, false);
  }
  if (input.dwFlags & MOUSEEVENTF_WHEEL) {
    const HWND top = TopLevelAt(point);
    // The travel is signed: the low word 0xFF88 is -120, one notch towards the user. Travel under
    // one notch divides to 0 and posts nothing.
    const int notches = static_cast<SHORT>(input.mouseData) / WHEEL_DELTA;
    if (top && notches != 0) s.router.MouseWheel(top, point, notches);
  }
}

void Keyboard(const KEYBDINPUT& input) {
  const UINT key = input.wVk;
  const bool down = !(input.dwFlags & KEYEVENTF_KEYUP);
  // Must be read before the router or NoteKeyEvent records this press, or every press would look
  // like a repeat.
  const bool repeat = down && winlayer::IsKeyDown(key);
  HWND top = TopLevelOf(GetFocus());
  if (!top) top = GetActiveWindow();
  if (!top) {
    winlayer::NoteKeyEvent(key, down);  // the device's state still follows the key
    return;
  }
  State().router.Key(top, key, down, repeat, input.wScan);
}

}  // namespace

UINT SendInput(UINT count, LPINPUT inputs, int size) {
  if (size != static_cast<int>(sizeof(INPUT)) || (count > 0 && !inputs)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT routed = 0;
  for (UINT i = 0; i < count; ++i) {
    if (inputs[i].type == INPUT_MOUSE) {
      Mouse(inputs[i].mi);
    } else if (inputs[i].type == INPUT_KEYBOARD) {
      Keyboard(inputs[i].ki);
    } else {
      continue;
    }
    // Counts records handed on, even when no window was there to receive a message.
    ++routed;
  }
  return routed;
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra_info) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // The casts restore the sign of relative moves: 0xFFFFFFFF becomes -1.
  input.mi = MOUSEINPUT{static_cast<LONG>(dx), static_cast<LONG>(dy), data, flags, 0, extra_info};
  SendInput(1, &input, sizeof input);
}

void keybd_event(BYTE virtual_key, BYTE scan_code, DWORD flags, ULONG_PTR extra_info) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki = KEYBDINPUT{virtual_key, scan_code, flags, 0, extra_info};
  SendInput(1, &input, sizeof input);
}

HWND WindowFromPoint(POINT point) {
  const HWND top = TopLevelAt(point);
  // Sends no WM_NCHITTEST, so a child that answers HTTRANSPARENT is still returned here, unlike in
  // mouse routing.
  return top ? winlayer::WindowAtPoint(top, point) : nullptr;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }
