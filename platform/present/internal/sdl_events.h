// Display events from SDL to the input router: virtual keys of SDL keys and
// the routing of one SDL event. Pure translation; the SDL presenter calls it
// for each event it reads, on the thread of the window the event is for, and
// tests call it with events they build.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/input_router.h"
#include "platform/win/kernel/windef.h"

namespace present::internal {

// The virtual key of an SDL key, 0 for a key the layer does not know. Letters
// and digits follow the key's symbol (the keyboard layout); the keypad
// follows the scan code, so it gives VK_NUMPAD0-9 whatever Num Lock says.
UINT VirtualKeyOfSdl(SDL_Keycode symbol, SDL_Scancode scan_code);

// Where an SDL window shows a top-level window: the window and the screen
// position of its corner.
struct ShownWindow {
  HWND hwnd = nullptr;
  POINT corner{0, 0};
};

// The SDL window a mouse, wheel, key or text event is for; 0 for any other event.
Uint32 InputWindowOf(const SDL_Event& event);

// Routes a mouse, wheel, key or text event of an SDL window that `lookup` knows;
// returns false for any other event (window events are the presenter's own).
// `held` is the modifiers as of the event: those of the last key event read
// before it (SDL's own state may already be past a quick Alt+letter's end).
bool RouteSdlInput(const SDL_Event& event, const std::function<ShownWindow(Uint32 window_id)>& lookup,
                   winlayer::InputRouter& router, SDL_Keymod held);

// Which of one pump's events (in the order read) are key events that SDL made
// up itself as the display's keyboard moved from one of the program's windows
// to another: the keys it lets go when a window loses the keyboard and the
// keys it finds held when a window gains it. Without a window manager SDL
// hands the keyboard to every window it shows (a menu, a tool tip) and the
// presenter hands it back, so each such move would otherwise read as Alt let
// go and pressed again while Alt is held, which closes a menu just opened by
// its letter. The keyboard leaving the program (a lost keyboard not gained
// by another of `ours` in the same pump) keeps its let-go keys.
std::vector<bool> KeysOfAKeyboardMove(const std::vector<SDL_Event>& events, const std::function<bool(Uint32)>& ours);

// Of the key releases made up as the keyboard moved between the program's
// windows (`let_go`), those whose key is up for good: the display finds it up
// (`display_keys`, by scan code) and the layer thinks it down. Each goes to
// the window that has the keyboard now (`keyboard`, its SDL id).
std::vector<SDL_Event> ReleasesForGood(const std::vector<SDL_KeyboardEvent>& let_go, Uint32 keyboard,
                                       const Uint8* display_keys);

// The modifiers held as of each of one pump's events: those of the last key
// event before it (a key event's own), `before` until the first. SDL's own
// state is that after the whole pump, which for a quick Alt+letter read at
// once no longer holds the Alt its text came with.
std::vector<SDL_Keymod> HeldAsOf(const std::vector<SDL_Event>& events, SDL_Keymod before);

// Files dropped on the top-level window `top` at the screen point: a drop
// (WM_DROPFILES) for the window there that takes files, or its nearest
// ancestor that does; false when none does.
bool RouteDrop(HWND top, POINT screen, const std::vector<std::string>& names);

}  // namespace present::internal
