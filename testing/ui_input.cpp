/*
 * Turns clicks, moves and keystrokes into mouse_event and keybd_event calls. The mouse events
 * carry no position: SetCursorPos places the pointer first, and the button events then act where
 * it stands. TypeText takes another way and hands each character as text to an InputRouter, for
 * the top-level window above the focus.
 */
#include "testing/ui_input.h"

#include <cctype>
#include <string>

#include "platform/win/cursor_position.h"
#include "platform/win/input.h"
#include "platform/win/input_router.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"
#include "platform/win/window_styles.h"

namespace testing_kit {
namespace {

void Mouse(DWORD flags) { mouse_event(flags, 0, 0, 0, 0); }

void Key(UINT key, bool down) { keybd_event(static_cast<BYTE>(key), 0, down ? 0 : KEYEVENTF_KEYUP, 0); }

}  // namespace

void ClickAt(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  Mouse(MOUSEEVENTF_MOVE);  // a move of nothing: the windows see the pointer arrive
  Mouse(MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
}

void Click(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  ClickAt(client);
}

void Click(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // A client rectangle starts at 0, 0, so half of right and bottom is the centre: 300 x 200 gives
  // (150, 100).
  Click(hwnd, POINT{r.right / 2, r.bottom / 2});
}

void MoveTo(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  SetCursorPos(client.x, client.y);
  Mouse(MOUSEEVENTF_MOVE);
}

void PressButton() { Mouse(MOUSEEVENTF_LEFTDOWN); }

void ReleaseButton() { Mouse(MOUSEEVENTF_LEFTUP); }

void Press(UINT virtual_key, std::initializer_list<UINT> modifiers) {
  for (UINT modifier : modifiers) Key(modifier, true);
  Key(virtual_key, true);
  Key(virtual_key, false);
  // Released in reverse order: {VK_CONTROL, VK_SHIFT} goes down Control, Shift and comes up Shift,
  // Control.
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) Key(*it, false);
}

void KeyDown(UINT virtual_key) { Key(virtual_key, true); }

void KeyUp(UINT virtual_key) { Key(virtual_key, false); }

// A character that no branch names presses no key.
void Type(std::string_view text) {
  for (const char c : text) {
    // The <cctype> functions are undefined for negative values other than EOF, which a plain char
    // may hold.
    const auto u = static_cast<unsigned char>(c);
    if (std::isupper(u)) {
      Press(u, {VK_SHIFT});
    } else if (std::islower(u)) {
      // A letter key's code is its capital, so 'a' presses 0x41 without Shift.
      Press(static_cast<UINT>(std::toupper(u)));
    } else if (std::isdigit(u) || c == ' ') {
      Press(u);
    } else if (c == '.') {
      Press(VK_OEM_PERIOD);
    } else if (c == ',') {
      Press(VK_OEM_COMMA);
    } else if (c == '-') {
      Press(VK_OEM_MINUS);
    }
  }
}

void TypeText(std::string_view text) {
  HWND top = GetFocus();
  while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
  if (!top) return;
  winlayer::InputRouter router;
  for (const char c : text) router.Text(top, std::string(1, c).c_str());
}

}  // namespace testing_kit
