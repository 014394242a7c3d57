#include "platform/win/input_router.h"

#include <algorithm>
#include <vector>

#include "platform/win/activation.h"
#include "platform/win/cursor_position.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/nonclient.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"
#include "platform/win/window_styles.h"

namespace winlayer {
namespace {

bool RouteHolds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool IsSelfOrChild(HWND ancestor, HWND hwnd) { return hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd)); }

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// Whether input may reach `hwnd`: it and every window above it up to its
// top-level window are enabled. A modal dialog disables its owner, and with
// it everything inside.
bool TakesInput(HWND hwnd) {
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    if (!IsWindowEnabled(hwnd)) return false;
    if (!(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_CHILD)) return true;
    hwnd = GetParent(hwnd);
  }
  return false;
}

// The window that takes the keys met at the top-level window `top`: the
// focus window inside it, else `top` itself. A window that is never active
// (a tool tip, a menu) never has the keyboard: what is met there belongs to
// the thread's focus window (a modal dialog's control), else to its owner.
// Null when no window may take it.
HWND KeyboardTarget(HWND top) {
  const HWND focus = GetFocus();
  HWND target = IsSelfOrChild(top, focus) ? focus : top;
  if (target == top && NeverActive(top)) {
    target = focus ? focus : GetWindow(top, GW_OWNER);
  }
  return target && TakesInput(target) ? target : nullptr;
}

struct ButtonMessages {
  UINT down, up, double_click, nc_down, nc_up, nc_double_click;
  UINT key;
};

ButtonMessages MessagesOf(MouseButton button) {
  switch (button) {
    case MouseButton::kLeft:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP,       WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN,
              WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, VK_LBUTTON};
    case MouseButton::kRight:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP,       WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN,
              WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, VK_RBUTTON};
    case MouseButton::kMiddle:
      break;
  }
  return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0, 0, 0, VK_MBUTTON};
}

bool WantsDoubleClicks(HWND hwnd) {
  char name[256];
  WNDCLASS window_class{};
  return GetClassName(hwnd, name, sizeof name) > 0 && GetClassInfo(nullptr, name, &window_class) &&
         (window_class.style & CS_DBLCLKS);
}

// The deepest visible window at the point, leaving out those in `passed`
// (with what lies in them).
HWND DeepestAt(HWND top, POINT screen, const std::vector<HWND>& passed) {
  HWND found = top;
  for (;;) {
    HWND deeper = nullptr;
    POINT client = screen;
    ScreenToClient(found, &client);
    RECT client_rect{};
    GetClientRect(found, &client_rect);
    if (!RouteHolds(client_rect, client)) return found;  // children live in the client area
    for (HWND child = GetWindow(found, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT rect{};
      if (std::find(passed.begin(), passed.end(), child) != passed.end()) continue;
      if (IsWindowVisible(child) && GetWindowRect(child, &rect) && RouteHolds(rect, screen)) {
        deeper = child;
        break;
      }
    }
    if (!deeper) return found;
    found = deeper;
  }
}

// The window that takes the pointer, and its hit code: a window answering
// HTTRANSPARENT (a group box, a label) lets the windows under it have it.
HWND HitWindow(HWND top, POINT screen, LRESULT& hit) {
  std::vector<HWND> passed;
  for (;;) {
    const HWND target = DeepestAt(top, screen, passed);
    hit = SendMessage(target, WM_NCHITTEST, 0, PointParam(screen));
    if (hit != HTTRANSPARENT || target == top) return target;
    passed.push_back(target);
  }
}

// Posts the client or non-client form of a mouse message; `nc_message` 0
// means the event has no non-client form.
void RouteMouse(HWND top, POINT screen, UINT message, UINT nc_message) {
  winlayer::NotePointerPosition(screen);
  if (const HWND capture = GetCapture()) {
    POINT client = screen;
    ScreenToClient(capture, &client);
    PostMessage(capture, message, winlayer::MouseKeyFlags(), PointParam(client));
    return;
  }
  LRESULT hit = HTNOWHERE;
  const HWND target = HitWindow(top, screen, hit);
  if (!target) return;
  // The window under the pointer picks the cursor before it hears of the
  // pointer; a disabled one (or one inside a disabled window) gets the
  // error code and no input.
  const bool enabled = TakesInput(target);
  SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
              MAKELPARAM(static_cast<WORD>(enabled ? hit : HTERROR), static_cast<WORD>(message)));
  if (!enabled) return;
  if (hit == HTCLIENT) {
    POINT client = screen;
    ScreenToClient(target, &client);
    PostMessage(target, message, winlayer::MouseKeyFlags(), PointParam(client));
  } else if (hit > HTNOWHERE && nc_message != 0) {
    PostMessage(target, nc_message, static_cast<WPARAM>(hit), PointParam(screen));
  }
}

}  // namespace

HWND WindowAtPoint(HWND top, POINT screen) { return DeepestAt(top, screen, {}); }

void InputRouter::MouseMove(HWND top, POINT screen) { RouteMouse(top, screen, WM_MOUSEMOVE, WM_NCMOUSEMOVE); }

void InputRouter::MouseButtonEvent(HWND top, POINT screen, MouseButton button, bool down, int clicks) {
  const ButtonMessages m = MessagesOf(button);
  // The flags of a press include its own button, those of a release do not.
  winlayer::SetKeyDown(m.key, down);
  if (!down) {
    RouteMouse(top, screen, m.up, m.nc_up);
    return;
  }
  const bool second = clicks >= 2 && clicks % 2 == 0;
  if (!second) {
    RouteMouse(top, screen, m.down, m.nc_down);
    return;
  }
  // A double click is one for a window whose class asks for them; the
  // non-client area always gets them.
  const HWND target = GetCapture() ? GetCapture() : WindowAtPoint(top, screen);
  RouteMouse(top, screen, target && WantsDoubleClicks(target) ? m.double_click : m.down, m.nc_double_click);
}

void InputRouter::MouseWheel(HWND top, POINT screen, int notches) {
  winlayer::NotePointerPosition(screen);
  HWND target = GetFocus();
  if (!IsSelfOrChild(top, target)) target = WindowAtPoint(top, screen);
  if (!target || !TakesInput(target)) return;
  const auto delta = static_cast<WORD>(static_cast<SHORT>(notches * WHEEL_DELTA));
  PostMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(winlayer::MouseKeyFlags()), delta),
              PointParam(screen));
}

void InputRouter::Key(HWND top, UINT virtual_key, bool down, bool repeat, UINT scan_code, KeyText text) {
  winlayer::NoteKeyEvent(virtual_key, down);
  const HWND target = KeyboardTarget(top);
  if (!target) return;
  // With Alt held a key is a system key, as is Alt itself.
  const bool alt = winlayer::IsKeyDown(VK_MENU);
  const bool system = alt || virtual_key == VK_MENU;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1, scan code, context (Alt), previous state, transition.
  std::uint32_t flags = 1u | ((scan_code & 0xFFu) << 16);
  if (alt) flags |= 1u << 29;
  if (!down || repeat) flags |= 1u << 30;
  if (!down) flags |= 1u << 31;
  LPARAM lParam = static_cast<LPARAM>(flags);
  if (text == KeyText::kByTextInput) lParam |= kTextApartBit;
  PostMessage(target, message, virtual_key, lParam);
}

void InputRouter::Text(HWND top, const char* utf8) {
  const HWND target = KeyboardTarget(top);
  if (!target) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    // One code point; longer sequences and stray bytes are skipped whole.
    unsigned code = *p;
    int more = 0;
    if (code >= 0xC0 && code < 0xE0) {
      code &= 0x1F;
      more = 1;
    } else if (code >= 0xE0 && code < 0xF0) {
      code &= 0x0F;
      more = 2;
    } else if (code >= 0xF0) {
      code &= 0x07;
      more = 3;
    } else if (code >= 0x80) {
      ++p;
      continue;
    }
    ++p;
    for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) code = (code << 6) | (*p & 0x3Fu);
    if (more > 0 || code < 0x20 || code > 0xFF || code == 0x7F) continue;
    PostMessage(target, WM_CHAR, static_cast<WPARAM>(code), 1);
  }
}

void InputRouter::FocusGained(HWND top) {
  // A disabled window never gets the keyboard: a modal dialog keeps it.
  if (!TakesInput(top)) return;
  if (!IsSelfOrChild(top, GetFocus())) SetFocus(top);
}

void InputRouter::FocusLost(HWND top) {
  if (IsSelfOrChild(top, GetFocus())) SetFocus(nullptr);
}

}  // namespace winlayer
