#include "platform/present/internal/sdl_events.h"

#include "platform/win/drop_files.h"
#include "platform/win/message.h"
#include "platform/win/post.h"
#include "platform/win/rect.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "platform/win/window_styles.h"

namespace present::internal {

UINT VirtualKeyOfSdl(SDL_Keycode symbol, SDL_Scancode scan_code) {
  if (symbol >= SDLK_a && symbol <= SDLK_z) return static_cast<UINT>('A' + (symbol - SDLK_a));
  if (symbol >= SDLK_0 && symbol <= SDLK_9) return static_cast<UINT>('0' + (symbol - SDLK_0));
  if (scan_code >= SDL_SCANCODE_F1 && scan_code <= SDL_SCANCODE_F12) {
    return VK_F1 + static_cast<UINT>(scan_code - SDL_SCANCODE_F1);
  }
  if (scan_code >= SDL_SCANCODE_KP_1 && scan_code <= SDL_SCANCODE_KP_9) {
    return VK_NUMPAD0 + 1 + static_cast<UINT>(scan_code - SDL_SCANCODE_KP_1);
  }
  switch (scan_code) {
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_RETURN:
      return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return VK_BACK;
    case SDL_SCANCODE_TAB:
      return VK_TAB;
    case SDL_SCANCODE_SPACE:
      return VK_SPACE;
    case SDL_SCANCODE_UP:
      return VK_UP;
    case SDL_SCANCODE_DOWN:
      return VK_DOWN;
    case SDL_SCANCODE_LEFT:
      return VK_LEFT;
    case SDL_SCANCODE_RIGHT:
      return VK_RIGHT;
    case SDL_SCANCODE_HOME:
      return VK_HOME;
    case SDL_SCANCODE_END:
      return VK_END;
    case SDL_SCANCODE_PAGEUP:
      return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN:
      return VK_NEXT;
    case SDL_SCANCODE_INSERT:
      return VK_INSERT;
    case SDL_SCANCODE_DELETE:
      return VK_DELETE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    case SDL_SCANCODE_CAPSLOCK:
      return VK_CAPITAL;
    case SDL_SCANCODE_PAUSE:
      return VK_PAUSE;
    default:
      break;
  }
  switch (symbol) {
    case SDLK_COMMA:
      return VK_OEM_COMMA;
    case SDLK_MINUS:
      return VK_OEM_MINUS;
    case SDLK_PERIOD:
      return VK_OEM_PERIOD;
    case SDLK_SEMICOLON:
      return VK_OEM_1;
    case SDLK_EQUALS:
      return VK_OEM_PLUS;
    case SDLK_SLASH:
      return VK_OEM_2;
    case SDLK_BACKQUOTE:
      return VK_OEM_3;
    case SDLK_LEFTBRACKET:
      return VK_OEM_4;
    case SDLK_BACKSLASH:
      return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
      return VK_OEM_6;
    case SDLK_QUOTE:
      return VK_OEM_7;
    default:
      return 0;
  }
}

namespace {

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
                   winlayer::InputRouter& router) {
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
          return false;
      }
      router.MouseButtonEvent(shown.hwnd, ScreenPoint(shown, event.button.x, event.button.y), button,
                              event.type == SDL_MOUSEBUTTONDOWN, event.button.clicks);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      const ShownWindow shown = lookup(event.wheel.windowID);
      if (!shown.hwnd || event.wheel.y == 0) return false;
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
      if (SDL_GetModState() & KMOD_LALT) return true;
      router.Text(shown.hwnd, event.text.text);
      return true;
    }
    default:
      return false;
  }
}

bool RouteDrop(HWND top, POINT screen, const std::vector<std::string>& names) {
  if (names.empty()) return false;
  HWND target = winlayer::WindowAtPoint(top, screen);
  if (!target) target = top;
  while (target && !(GetWindowLong(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
    target = target == top ? nullptr : GetParent(target);
  }
  if (!target) return false;
  POINT client = screen;
  ScreenToClient(target, &client);
  RECT area{};
  GetClientRect(target, &area);
  const bool in_client = PtInRect(&area, client) != FALSE;
  PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(winlayer::MakeDrop(names, client, in_client)), 0);
  return true;
}

}  // namespace present::internal
