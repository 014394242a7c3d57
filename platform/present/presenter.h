// The presenter: what shows the layer's top-level windows to a user and feeds
// the user's mouse and keyboard back as window messages. One narrow interface,
// two back-ends chosen at start-up:
//
//   headless (the default, and all tests): windows live only in their backing
//     surfaces (gdi::WindowSurface); nothing is shown, no input comes;
//   SDL2 (when a display is there): one borderless SDL window per visible
//     top-level window of the process, whatever thread made it (a dialog
//     kept up by a thread of its own too), showing the whole window surface
//     (frame and caption are the layer's own), kept at the window's place,
//     size and title; damage-driven blits; mouse and keyboard become
//     WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK, WM_MOUSEWHEEL, WM_NC* (after
//     WM_NCHITTEST), WM_KEYDOWN/UP (and WM_CHAR through TranslateMessage),
//     WM_SIZE and WM_MOVE through SetWindowPos, WM_CLOSE, WM_SETFOCUS;
//     the pointer shows the layer's current cursor (GetCursor): the
//     display's own shapes for the standard cursors, a program's registered
//     cursors as colour pictures. A display window that another program
//     destroys (`xdotool windowclose`) is gone for the user: its layer window
//     is destroyed by its thread, with its messages, and the X errors of
//     calls on it that were under way are told on stderr, not fatal.
//
// How it runs in the message pump (no polling loop): the presenter installs
// the GUI thread's pump hook (platform/win/pump_hook.h). A watcher thread
// blocks in poll() on the display connection; when the display has something,
// it calls winlayer::RequestPump, which wakes GetMessage/WaitMessage, and the
// GUI thread then runs the presenter's Pump before it takes its next message:
// Pump brings the SDL windows in step with the layer's windows, paints pending
// frames, blits the damaged parts of the surfaces, and turns the display's
// events into posted messages. Drawing (a released window DC) and window
// changes request a pump too. The watcher sleeps until the pump has read the
// connection, so it never spins.
//
// A window of another thread stays that thread's: its input (posted by that
// thread's focus and capture), moves, focus and frames are handed to it
// (winlayer::RunOnThread) and done at its next look at its queue; it copies
// what it draws for the GUI thread, which never reads its surface, and never
// waits for it. A thread that does not pump its queue shows what it had
// copied last.
//
// Start it on the GUI thread before (or after) making windows:
//
//   auto presenter = present::StartPresenter(present::KindFromEnvironment());
//   ... message loop ...
#pragma once

#include <filesystem>
#include <memory>

#include "platform/gdi/surface32.h"
#include "platform/win/kernel/windef.h"

namespace present {

enum class PresenterKind { kHeadless, kSdl };

// SDL when DISPLAY or WAYLAND_DISPLAY is set, unless WIN_LAYER_PRESENTER says
// "headless" (or "sdl").
PresenterKind KindFromEnvironment();

class Presenter {
 public:
  virtual ~Presenter() = default;

  virtual PresenterKind kind() const = 0;

  // What the user sees of a top-level window, brought up to date first: read
  // back from the display for SDL (a window of another thread as that thread
  // last copied it), the window surface for headless (call it then on the
  // window's own thread, as Screenshot). Null for an unknown window, and with
  // SDL for a window that is not shown.
  virtual std::shared_ptr<gdi::Surface32> ReadBack(HWND hwnd) = 0;

  // The cursor the display was last told to show (the layer's current one,
  // GetCursor, as of the last pump); headless shows none: null.
  virtual HCURSOR ShownCursor() const { return nullptr; }
};

// Starts the presenter on the calling thread, which becomes the GUI thread:
// it runs the display, and shows the windows of every thread. Stop it when no
// other thread changes windows any more. SDL falls back to headless (saying so on
// stderr) when no display can be opened. One presenter at a time; it stops
// when destroyed.
std::unique_ptr<Presenter> StartPresenter(PresenterKind kind);

// Writes a top-level window (the one `hwnd` belongs to) as PNG from its
// surface, after painting the frames that need it. Call it on the window's
// own thread (the surface is that thread's to draw). False with the
// last-error code set when there is no such window or the file cannot be
// written.
[[nodiscard]] bool Screenshot(HWND hwnd, const std::filesystem::path& path);

// Writes what the presenter shows of the window (Presenter::ReadBack) as PNG.
[[nodiscard]] bool ScreenshotShown(Presenter& presenter, HWND hwnd, const std::filesystem::path& path);

}  // namespace present
