// SDL events to the layer's input: virtual keys and routing of built events
// (no display is needed to build them).
#include "platform/present/internal/sdl_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_window.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"

namespace {

using present::internal::RouteSdlInput;
using present::internal::ShownWindow;
using present::internal::VirtualKeyOfSdl;
using testing_kit::MessageRecorder;
using testing_kit::Posted;
using testing_kit::PostsOf;
using testing_kit::RecordedMessage;
using win_test::TestWindow;
using win_test::WindowOptions;

TEST(SdlEvents, KeysMapToVirtualKeys) {
  const struct {
    SDL_Keycode symbol;
    SDL_Scancode scan;
    UINT key;
  } kCases[] = {
      {SDLK_d, SDL_SCANCODE_D, 'D'},
      {SDLK_a, SDL_SCANCODE_Q, 'A'},  // an AZERTY 'A' is the letter's key
      {SDLK_7, SDL_SCANCODE_7, '7'},
      {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
      {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
      {SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME},
      {SDLK_END, SDL_SCANCODE_END, VK_END},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
      {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
      {SDLK_END, SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},  // keypad with Num Lock off
      {SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD9},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
      {SDLK_F13, SDL_SCANCODE_F13, 0},  // unknown to the layer
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scan));
    EXPECT_EQ(VirtualKeyOfSdl(c.symbol, c.scan), c.key);
  }
}

TEST(SdlEvents, EventsOfAShownWindowBecomeMessagesAtScreenPositions) {
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {40, 30, 460, 330}});
  testing_kit::PumpWaiting();
  const auto lookup = [&](Uint32 id) { return id == 7 ? ShownWindow{window, POINT{40, 30}} : ShownWindow{}; };
  winlayer::InputRouter router;
  MessageRecorder recorder;

  SDL_Event e{};
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, 7, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 60, 80};
  EXPECT_TRUE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e.button.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  EXPECT_TRUE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e.button.windowID = 8;  // a window nobody shows
  EXPECT_FALSE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e = SDL_Event{};
  e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, 7, 0, 0, 2, 2, 0, 0};  // the sizing corner
  EXPECT_TRUE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e = SDL_Event{};
  e.wheel.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = 7;
  e.wheel.y = 1;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  e.wheel.mouseX = 60;
  e.wheel.mouseY = 80;
  EXPECT_TRUE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e = SDL_Event{};
  e.key.type = SDL_KEYDOWN;
  e.key.windowID = 7;
  e.key.keysym.scancode = SDL_SCANCODE_PAGEDOWN;
  e.key.keysym.sym = SDLK_PAGEDOWN;
  EXPECT_TRUE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e.key.type = SDL_KEYUP;
  EXPECT_TRUE(RouteSdlInput(e, lookup, router, KMOD_NONE));
  e.type = SDL_WINDOWEVENT;  // the presenter's own
  EXPECT_FALSE(RouteSdlInput(e, lookup, router, KMOD_NONE));

  const LPARAM client = MAKELPARAM(60 - 4, 80 - 23);  // the frame and caption before the client area
  const LPARAM screen = MAKELPARAM(100, 110);
  EXPECT_EQ(PostsOf(recorder.All()), (std::vector<RecordedMessage>{
                                         Posted(window, WM_LBUTTONDOWN, MK_LBUTTON, client),
                                         Posted(window, WM_LBUTTONUP, 0, client),
                                         Posted(window, WM_NCMOUSEMOVE, HTTOPLEFT, MAKELPARAM(42, 32)),
                                         Posted(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), screen),
                                         Posted(window, WM_KEYDOWN, VK_NEXT, static_cast<LPARAM>(0x024E0001)),
                                         Posted(window, WM_KEYUP, VK_NEXT, static_cast<LPARAM>(0xC24E0001)),
                                     }));
  testing_kit::PumpWaiting();
}

// What a US keyboard's keys send for one typed character: the key, Shift,
// and the display's text input.
struct TypedKey {
  char character;
  SDL_Keycode symbol;
  SDL_Scancode scan;
  bool shift;
};

constexpr TypedKey kTypedKeys[] = {
    {'C', SDLK_c, SDL_SCANCODE_C, true},
    {'/', SDLK_SLASH, SDL_SCANCODE_SLASH, false},
    {'_', SDLK_MINUS, SDL_SCANCODE_MINUS, true},
    {':', SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, true},
    {'\\', SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, false},
    {';', SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, false},
    {'=', SDLK_EQUALS, SDL_SCANCODE_EQUALS, false},
    {'+', SDLK_EQUALS, SDL_SCANCODE_EQUALS, true},
    {'(', SDLK_9, SDL_SCANCODE_9, true},
    {')', SDLK_0, SDL_SCANCODE_0, true},
    {' ', SDLK_SPACE, SDL_SCANCODE_SPACE, false},
    {'x', SDLK_x, SDL_SCANCODE_X, false},
    {'7', SDLK_7, SDL_SCANCODE_7, false},
    {'/', SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, false},
    {'.', SDLK_PERIOD, SDL_SCANCODE_PERIOD, false},
};

// A shown window that has the keyboard: SDL's window 7, at (40, 30).
struct KeyboardWindow {
  KeyboardWindow() {
    SetFocus(window);
    testing_kit::PumpWaiting();
  }
  ShownWindow Lookup(Uint32 id) const { return id == 7 ? ShownWindow{window, POINT{40, 30}} : ShownWindow{}; }
  TestWindow window{{}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {40, 30, 460, 330}}};
};

TEST(SdlEvents, TypedCharactersReachTheFocusOnceEachAsTheLayoutMakesThem) {
  const KeyboardWindow keyboard;
  const auto lookup = [&](Uint32 id) { return keyboard.Lookup(id); };
  winlayer::InputRouter router;
  MessageRecorder recorder;
  const auto key = [&](SDL_Keycode symbol, SDL_Scancode scan, bool down) {
    SDL_Event e{};
    e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = 7;
    e.key.keysym.sym = symbol;
    e.key.keysym.scancode = scan;
    RouteSdlInput(e, lookup, router, KMOD_NONE);
  };
  std::string typed;
  for (const TypedKey& k : kTypedKeys) {
    typed += k.character;
    if (k.shift) key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true);
    key(k.symbol, k.scan, true);
    SDL_Event text{};
    text.text.type = SDL_TEXTINPUT;
    text.text.windowID = 7;
    text.text.text[0] = k.character;
    EXPECT_TRUE(RouteSdlInput(text, lookup, router, k.shift ? KMOD_LSHIFT : KMOD_NONE));
    key(k.symbol, k.scan, false);
    if (k.shift) key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
    testing_kit::PumpWaiting();  // translates the keys, as every loop does
  }
  // Backspace and Escape still come from their keys.
  key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, true);
  key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false);
  testing_kit::PumpWaiting();
  typed += '\b';
  std::string received;
  for (const RecordedMessage& m : PostsOf(recorder.All())) {
    if (m.message == WM_CHAR) received += static_cast<char>(m.wParam);
  }
  EXPECT_EQ(received, typed);
}

// The display's text of a letter typed with the left Alt is no character (the
// key makes the menu's WM_SYSCHAR), by the modifiers the key came with, even
// when Alt is up again by the time the text is read; the right Alt's is.
TEST(SdlEvents, TextTypedWithTheLeftAltIsNoCharacter) {
  const KeyboardWindow keyboard;
  const TestWindow& window = keyboard.window;
  const auto lookup = [&](Uint32 id) { return keyboard.Lookup(id); };
  winlayer::InputRouter router;
  MessageRecorder recorder;
  SDL_Event text{};
  text.text.type = SDL_TEXTINPUT;
  text.text.windowID = 7;
  text.text.text[0] = 'f';
  EXPECT_TRUE(RouteSdlInput(text, lookup, router, KMOD_LALT));
  text.text.text[0] = 'q';
  EXPECT_TRUE(RouteSdlInput(text, lookup, router, KMOD_RALT));
  testing_kit::PumpWaiting();
  EXPECT_EQ(PostsOf(recorder.All()), (std::vector<RecordedMessage>{Posted(window, WM_CHAR, 'q', 1)}));

  // A quick Alt+F read in one pump: its text is held with the Alt, though
  // SDL's state after the pump has Alt up already.
  const auto key = [](Uint32 type, SDL_Keycode symbol, Uint16 mod) {
    SDL_Event e{};
    e.key.type = type;
    e.key.keysym.sym = symbol;
    e.key.keysym.mod = mod;
    return e;
  };
  SDL_Event f{};
  f.text.type = SDL_TEXTINPUT;
  const std::vector<SDL_Event> pump = {key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), key(SDL_KEYDOWN, SDLK_f, KMOD_LALT),  f,
                                       key(SDL_KEYUP, SDLK_f, KMOD_LALT),      key(SDL_KEYUP, SDLK_LALT, KMOD_NONE), f};
  EXPECT_EQ(present::internal::HeldAsOf(pump, KMOD_NONE),
            (std::vector<SDL_Keymod>{KMOD_LALT, KMOD_LALT, KMOD_LALT, KMOD_LALT, KMOD_NONE, KMOD_NONE}));
  EXPECT_EQ(present::internal::HeldAsOf({f}, KMOD_LALT), std::vector<SDL_Keymod>{KMOD_LALT});
}

TEST(SdlEvents, DroppedFilesGoToTheWindowThereThatTakesFiles) {
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {40, 30, 460, 330}});
  TestWindow child({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, window, {10, 10, 110, 110}});
  testing_kit::PumpWaiting();
  const POINT over_child{40 + 4 + 20, 30 + 23 + 20};
  EXPECT_FALSE(present::internal::RouteDrop(window, over_child, {"/tmp/a.zev"})) << "nobody takes files";
  DragAcceptFiles(window, TRUE);
  MessageRecorder recorder;
  ASSERT_TRUE(present::internal::RouteDrop(window, over_child, {"/tmp/a b.zev", "/tmp/c.cfg"}));
  const std::vector<RecordedMessage> posts = PostsOf(recorder.All());
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].hwnd, static_cast<HWND>(window));
  EXPECT_EQ(posts[0].message, static_cast<UINT>(WM_DROPFILES));
  const auto drop = reinterpret_cast<HDROP>(posts[0].wParam);
  char name[64] = "";
  EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  DragQueryFile(drop, 0, name, sizeof name);
  EXPECT_STREQ(name, "/tmp/a b.zev");
  POINT point{};
  EXPECT_TRUE(DragQueryPoint(drop, &point));
  EXPECT_EQ(point.x, 20);
  EXPECT_EQ(point.y, 20);
  DragFinish(drop);
  testing_kit::PumpWaiting();
}

// The keys SDL makes up when the display's keyboard moves between the
// program's windows (a menu shown, the keyboard handed back) are told apart
// from the keys the user pressed. Windows 1 and 2 are the program's, 9 is not.
TEST(SdlEvents, KeysMadeUpByAKeyboardMoveAreToldApart) {
  const auto key = [](Uint32 type, Uint32 window) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.keysym.scancode = SDL_SCANCODE_LALT;
    e.key.keysym.sym = SDLK_LALT;
    return e;
  };
  const auto focus = [](Uint8 which, Uint32 window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = window;
    return e;
  };
  const SDL_Event up1 = key(SDL_KEYUP, 1), down1 = key(SDL_KEYDOWN, 1), up2 = key(SDL_KEYUP, 2),
                  down2 = key(SDL_KEYDOWN, 2);
  const SDL_Event lost1 = focus(SDL_WINDOWEVENT_FOCUS_LOST, 1), gained1 = focus(SDL_WINDOWEVENT_FOCUS_GAINED, 1),
                  lost2 = focus(SDL_WINDOWEVENT_FOCUS_LOST, 2), gained2 = focus(SDL_WINDOWEVENT_FOCUS_GAINED, 2),
                  gained9 = focus(SDL_WINDOWEVENT_FOCUS_GAINED, 9);
  const struct {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<bool> made_up;
  } kCases[] = {
      {"a menu shown with Alt held", {up1, lost1, gained2, down2}, {true, false, false, true}},
      {"the keyboard handed back", {up2, lost2, gained1, down1}, {true, false, false, true}},
      // Alt let go in between: the window gaining the keyboard finds it up.
      {"let go during the move", {up1, lost1, gained2}, {true, false, false}},
      {"the user's own keys", {down1, up1, down1}, {false, false, false}},
      {"keys before the loss only where they are the loser's",
       {down1, up2, lost1, gained2},
       {false, false, false, false}},
      // The keyboard leaves the program: its keys are let go.
      {"the keyboard leaving the program", {up1, lost1}, {false, false}},
      {"the keyboard going to another program's window", {up1, lost1, gained9}, {false, false, false}},
      {"keys after a gain, then the user's",
       {gained1, down1, focus(SDL_WINDOWEVENT_EXPOSED, 1), up1},
       {false, true, false, false}},
  };
  const auto ours = [](Uint32 window) { return window == 1 || window == 2; };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(present::internal::KeysOfAKeyboardMove(c.events, ours), c.made_up);
  }
}

// A release made up during a keyboard move is sent on only where the key is up
// for good: up on the display and still down for the layer; it goes to the
// window that has the keyboard now.
TEST(SdlEvents, AMadeUpReleaseGoesOnOnlyForAKeyUpForGood) {
  const auto release = [](SDL_Keycode symbol, SDL_Scancode scan) {
    SDL_KeyboardEvent key{};
    key.type = SDL_KEYUP;
    key.windowID = 1;
    key.keysym.sym = symbol;
    key.keysym.scancode = scan;
    return key;
  };
  Uint8 display_keys[SDL_NUM_SCANCODES] = {};
  display_keys[SDL_SCANCODE_LSHIFT] = 1;  // Shift still held on the display
  winlayer::SetKeyDown(VK_MENU, true);
  winlayer::SetKeyDown(VK_SHIFT, true);
  winlayer::SetKeyDown(VK_CONTROL, false);  // Ctrl already up for the layer
  const std::vector<SDL_Event> sent = present::internal::ReleasesForGood(
      {release(SDLK_LALT, SDL_SCANCODE_LALT), release(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT),
       release(SDLK_LCTRL, SDL_SCANCODE_LCTRL)},
      2, display_keys);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].key.keysym.sym, SDLK_LALT);
  EXPECT_EQ(sent[0].key.windowID, 2u);
  winlayer::SetKeyDown(VK_MENU, false);
  winlayer::SetKeyDown(VK_SHIFT, false);
}

}  // namespace
