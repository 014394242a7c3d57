/*
 * Translates SDL events into calls on the input router, and sorts the key events of one pump that
 * a move of the keyboard brings about. RouteSdlInput finds the layer window through `lookup`, adds
 * its corner to get screen points and sends keys through VirtualKeyOfSdl; its `held` is the entry
 * HeldAsOf gives for the same event. KeysOfAKeyboardMove marks the made-up keys, and
 * ReleasesForGood turns those that really are up into releases. Nothing is kept here between
 * calls, though ReleasesForGood reads the layer's key state.
 */
#include "platform/present/internal/sdl_events.h"

#include "platform/win/drop_files.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/message.h"
#include "platform/win/post.h"
#include "platform/win/rect.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_styles.h"

namespace present::internal {

namespace {

// Keys whose code is not in a run of letters, digits, F keys or the keypad's
// digits: by place on the keyboard (scan code), then by symbol.
struct ScanKey {
  SDL_Scancode scan_code;
  UINT key;
};
// Keypad 0 has an entry of its own because SDL numbers the keypad 1 to 9 and then 0, so it lies
// outside the run that VirtualKeyOfSdl computes. Left and right modifiers share one virtual key.
constexpr ScanKey kScanKeys[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
};

struct SymbolKey {
  SDL_Keycode symbol;
  UINT key;
};
constexpr SymbolKey kSymbolKeys[] = {
    {SDLK_COMMA, VK_OEM_COMMA},    {SDLK_MINUS, VK_OEM_MINUS},   {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SEMICOLON, VK_OEM_1},    {SDLK_EQUALS, VK_OEM_PLUS},   {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

// The order of the tests matters: letters and digits go by symbol first, so a key that the layout
// makes an A gives 'A' wherever it sits. SDLK_c gives 'A' + 2, which is 'C'. Keypad digits have
// symbols of their own, outside SDLK_0 to SDLK_9, and so reach the scan code tests.
UINT VirtualKeyOfSdl(SDL_Keycode symbol, SDL_Scancode scan_code) {
  if (symbol >= SDLK_a && symbol <= SDLK_z) return static_cast<UINT>('A' + (symbol - SDLK_a));
  if (symbol >= SDLK_0 && symbol <= SDLK_9) return static_cast<UINT>('0' + (symbol - SDLK_0));
  if (scan_code >= SDL_SCANCODE_F1 && scan_code <= SDL_SCANCODE_F12) {
    return VK_F1 + static_cast<UINT>(scan_code - SDL_SCANCODE_F1);
  }
  if (scan_code >= SDL_SCANCODE_KP_1 && scan_code <= SDL_SCANCODE_KP_9) {
    // Keypad 5 is 4 past keypad 1, which gives VK_NUMPAD0 + 1 + 4, or VK_NUMPAD5.
    return VK_NUMPAD0 + 1 + static_cast<UINT>(scan_code - SDL_SCANCODE_KP_1);
  }
  for (const ScanKey& entry : kScanKeys) {
    if (entry.scan_code == scan_code) return entry.key;
  }
  for (const SymbolKey& entry : kSymbolKeys) {
    if (entry.symbol == symbol) return entry.key;
  }
  return 0;
}

namespace {

// SDL counts from the window's corner: with the corner at (100, 50), a point (7, -3) becomes (107,
// 47).
POINT ScreenPoint(const ShownWindow& shown, Sint32 x, Sint32 y) {
  return POINT{shown.corner.x + x, shown.corner.y + y};
}

}  // namespace

Uint32 InputWindowOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    default:
      return 0;
  }
}

bool RouteSdlInput(const SDL_Event& event, const std::function<ShownWindow(Uint32 window_id)>& lookup,
                   winlayer::InputRouter& router, SDL_Keymod held) {
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      const ShownWindow shown = lookup(event.motion.windowID);
      if (!shown.hwnd) return false;
      router.MouseMove(shown.hwnd, ScreenPoint(shown, event.motion.x, event.motion.y));
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const ShownWindow shown = lookup(event.button.windowID);
      if (!shown.hwnd) return false;
      winlayer::MouseButton button;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT:
          button = winlayer::MouseButton::kLeft;
          break;
        case SDL_BUTTON_RIGHT:
          button = winlayer::MouseButton::kRight;
          break;
        case SDL_BUTTON_MIDDLE:
          button = winlayer::MouseButton::kMiddle;
          break;
        default:
          // Buttons other than these three are left unrouted, even over a known window.
          return false;
      }
      router.MouseButtonEvent(shown.hwnd, ScreenPoint(shown, event.button.x, event.button.y), button,
                              event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      const ShownWindow shown = lookup(event.wheel.windowID);
      // A purely horizontal turn has y == 0 and is not routed.
      if (!shown.hwnd || event.wheel.y == 0) return false;
      // A flipped wheel reports the opposite sign, so y = 1 becomes -1 and the router gets one
      // sense of direction for both kinds.
      const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      router.MouseWheel(shown.hwnd, ScreenPoint(shown, event.wheel.mouseX, event.wheel.mouseY), notches);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const ShownWindow shown = lookup(event.key.windowID);
      if (!shown.hwnd) return false;
      const UINT key = VirtualKeyOfSdl(event.key.keysym.sym, event.key.keysym.scancode);
      if (key == 0) return false;
      // The display's text input brings the key's printable character, as
      // the keyboard layout makes it.
      router.Key(shown.hwnd, key, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                 static_cast<UINT>(event.key.keysym.scancode), winlayer::KeyText::kByTextInput);
      return true;
    }
    case SDL_TEXTINPUT: {
      const ShownWindow shown = lookup(event.text.windowID);
      if (!shown.hwnd) return false;
      // With the left Alt a letter is a menu key: WM_SYSCHAR comes from the
      // key. The right Alt (AltGr) makes characters of the layout.
      if (held & KMOD_LALT) return true;
      // Text held back under the left Alt has also returned true above: it counts as routed,
      // though the router is not called.
      router.Text(shown.hwnd, event.text.text);
      return true;
    }
    default:
      return false;
  }
}

// Works on the whole pump at once, since whether a let-go key is made up depends on events read
// after it. Take Alt up in window 1, loss by 1, gain by 2, Alt down in window 2: the loss at index
// 1 finds the gain at index 2 and marks index 0, then the gain marks index 3. The result is true,
// false, false, true, with one entry for each event.
std::vector<bool> KeysOfAKeyboardMove(const std::vector<SDL_Event>& events, const std::function<bool(Uint32)>& ours) {
  std::vector<bool> made_up(events.size(), false);
  const auto is_key = [&](std::size_t i, Uint32 window) {
    const SDL_Event& e = events[i];
    return (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.windowID == window;
  };
  const auto focus_event = [&](std::size_t i, Uint8 which) {
    const SDL_Event& e = events[i];
    return e.type == SDL_WINDOWEVENT && e.window.event == which && ours(e.window.windowID);
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (focus_event(i, SDL_WINDOWEVENT_FOCUS_GAINED)) {
      // The keys found held come right after the gain.
      const Uint32 window = events[i].window.windowID;
      // The run ends at the first event that is not a key of this window, so keys read after, say,
      // a mouse event stay real.
      for (std::size_t k = i + 1; k < events.size() && is_key(k, window); ++k) made_up[k] = true;
    } else if (focus_event(i, SDL_WINDOWEVENT_FOCUS_LOST)) {
      // The keys let go come right before the loss; they are made up only
      // when another of the program's windows gains the keyboard.
      bool gained = false;
      // Looks only forward from the loss; a gain read earlier in the pump does not make these keys
      // made up.
      for (std::size_t k = i + 1; k < events.size() && !gained; ++k)
        gained = focus_event(k, SDL_WINDOWEVENT_FOCUS_GAINED);
      if (!gained) continue;
      const Uint32 window = events[i].window.windowID;
      // The test k-- > 0 compares before it decrements, so the body sees i - 1 down to 0 and the
      // unsigned index is never used after wrapping. A key press ends the run, as only releases
      // are made up at a loss.
      for (std::size_t k = i; k-- > 0 && is_key(k, window) && events[k].type == SDL_KEYUP;) made_up[k] = true;
    }
  }
  return made_up;
}

std::vector<SDL_Event> ReleasesForGood(const std::vector<SDL_KeyboardEvent>& let_go, Uint32 keyboard,
                                       const Uint8* display_keys) {
  std::vector<SDL_Event> releases;
  // Taken by value, because the window id is changed below and the caller's list must stay as it
  // is.
  for (SDL_KeyboardEvent key : let_go) {
    const UINT virtual_key = VirtualKeyOfSdl(key.keysym.sym, key.keysym.scancode);
    // Skips a key the display still finds held, one without a virtual key, and one the layer
    // already thinks is up, for which a second release would be surplus. The display is asked by
    // scan code, so left and right Shift are told apart there but not by IsKeyDown.
    if (display_keys[key.keysym.scancode] || virtual_key == 0 || !winlayer::IsKeyDown(virtual_key)) continue;
    key.windowID = keyboard;
    SDL_Event event{};
    // The type is the first member of the key record and shares its place in the union, so this
    // also carries over the event's type.
    event.key = key;
    releases.push_back(event);
  }
  return releases;
}

// Gives one entry for each event, at the same index. With `before` at KMOD_LALT, the events text,
// key up with no modifiers, text give KMOD_LALT, KMOD_NONE, KMOD_NONE: the first text still counts
// as typed under Alt.
std::vector<SDL_Keymod> HeldAsOf(const std::vector<SDL_Event>& events, SDL_Keymod before) {
  std::vector<SDL_Keymod> held;
  held.reserve(events.size());
  for (const SDL_Event& event : events) {
    // Updated before it is stored, so a key event gets its own modifiers and not those of the key
    // before it.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) before = static_cast<SDL_Keymod>(event.key.keysym.mod);
    held.push_back(before);
  }
  return held;
}

bool RouteDrop(HWND top, POINT screen, const std::vector<std::string>& names) {
  if (names.empty()) return false;
  HWND target = winlayer::WindowAtPoint(top, screen);
  // With no window found at the point, the search starts from the top-level window itself.
  if (!target) target = top;
  while (target && !(GetWindowLong(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
    // The climb ends at `top` without asking for its parent, since GetParent may give the owner of
    // a top-level window and the drop would then land in another window.
    target = target == top ? nullptr : GetParent(target);
  }
  if (!target) return false;
  POINT client = screen;
  ScreenToClient(target, &client);
  RECT area{};
  GetClientRect(target, &area);
  // The point is already in client coordinates here. A drop on the target's frame is still
  // delivered, with in_client false and coordinates that may be negative.
  const bool in_client = PtInRect(&area, client) != FALSE;
  PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(winlayer::MakeDrop(names, client, in_client)), 0);
  return true;
}

}  // namespace present::internal
