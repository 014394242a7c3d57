// Turns the user's pointer and keys into the messages of the layer's windows,
// as the system does: the pointer goes to the mouse-capture window if there is
// one, else to the deepest visible child under it, which WM_NCHITTEST decides
// between the client message (client coordinates) and the non-client one (the
// hit code and screen coordinates); keys go to the focus window. Input
// reaches only a window whose ancestors up to its top-level window are all
// enabled (a modal dialog disables its owner): the mouse capture excepted,
// which keeps the pointer. A disabled top-level window never takes the
// focus, and a window that is never active (a tool tip, a menu) never the
// keys: those met there go to the thread's focus window. Every message
// is posted, with the pointer position noted first so MSG::pt carries it; the
// key state (GetKeyState, MK_* flags) is kept on the way.
//
// The presenter feeds it what the display reports; SendInput (input.h) feeds
// it synthetic input. It knows nothing of any display.
#pragma once

#include "platform/win/kernel/windef.h"

namespace winlayer {

enum class MouseButton { kLeft, kRight, kMiddle };

// Where a key's printable character comes from: TranslateMessage makes it
// from the key, or the display's text input sends it (Text) by the keyboard
// layout; then TranslateMessage makes only control characters and Alt's
// system characters. Key messages of the second kind carry kTextApartBit.
enum class KeyText { kByTranslate, kByTextInput };
inline constexpr LPARAM kTextApartBit = LPARAM{1} << 25;  // a bit Windows reserves

class InputRouter {
 public:
  // `top` is the top-level window the display reported the event for,
  // `screen` the pointer in screen coordinates.
  void MouseMove(HWND top, POINT screen);
  // `clicks`: 1 for a single press, 2 for the second press of a double click.
  void MouseButtonEvent(HWND top, POINT screen, MouseButton button, bool down, int clicks);
  // `notches` > 0 away from the user.
  void MouseWheel(HWND top, POINT screen, int notches);
  // `scan_code` goes to bits 16-23 of lParam.
  void Key(HWND top, UINT virtual_key, bool down, bool repeat, UINT scan_code, KeyText text = KeyText::kByTranslate);
  // Typed text (UTF-8) as WM_CHAR to the focus window, one per character the
  // layer's 8-bit text holds.
  void Text(HWND top, const char* utf8);
  void FocusGained(HWND top);
  void FocusLost(HWND top);
};

// The deepest visible child of `top` (or `top` itself) whose window rectangle
// holds the screen point; children higher in the z-order win.
HWND WindowAtPoint(HWND top, POINT screen);

}  // namespace winlayer
