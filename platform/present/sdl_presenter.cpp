// The SDL2 presenter: one borderless SDL window per visible top-level window
// of the process, showing the window's surface; input routed back as
// messages. Everything SDL is done on the GUI thread, inside Pump. What acts
// on a window of another thread (input, moves, focus, painting its frames)
// is handed to that thread (winlayer::RunOnThread), and its pixels come
// through the copy that thread keeps (window_copies.h).
#include "platform/present/internal/sdl_presenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gdi/cp1252.h"
#include "platform/gdi/window_dc.h"
#include "platform/present/internal/display_watcher.h"
#include "platform/present/internal/sdl_events.h"
#include "platform/present/internal/sdl_images.h"
#include "platform/present/internal/window_copies.h"
#include "platform/present/internal/sdl_x11.h"
#include "platform/present/internal/window_tree.h"
#include "platform/present/internal/x_errors.h"
#include "platform/ui/message_box.h"
#include "platform/win/activation.h"
#include "platform/win/cursor.h"
#include "platform/win/cursor_position.h"
#include "platform/win/input_router.h"
#include "platform/win/keyboard_state.h"
#include "platform/win/post.h"
#include "platform/win/pump_hook.h"
#include "platform/win/rect.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_observer.h"
#include "platform/win/window_position.h"
#include "platform/win/window_state.h"

namespace present::internal {
namespace {

struct Shown {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0;
  int texture_height = 0;
  RECT applied{};  // the rectangle SDL was last told or reported
  std::string title;
  HICON icon = nullptr;  // the window's icon SDL was last given
  HWND owner = nullptr;
  bool minimized = false;
  bool foreign = false;  // a window of another thread: shown from its copy
};

class SdlPresenter final : public Presenter, winlayer::WindowObserver, winlayer::PumpHook {
 public:
  SdlPresenter()
      : gui_thread_(GetCurrentThreadId()),
        watcher_(gui_thread_),
        copies_(std::make_shared<WindowCopies>(gui_thread_)) {}

  bool Open() {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The software renderer draws into the window's own X framebuffer, not
    // through an OpenGL one: exact pixels, and no GL driver to load.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Before SDL, which hands the errors it does not want on to it.
    x_errors_.emplace();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "presenter: no display (%s); running headless\n", SDL_GetError());
      SDL_Quit();
      x_errors_.reset();
      return false;
    }
    // SDL's stand-in drivers (offscreen, dummy, a bare console) show no one
    // anything: headless is the honest answer there.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland") {
      std::fprintf(stderr, "presenter: no display (SDL video driver \"%s\"); running headless\n", driver.c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_Quit();
      x_errors_.reset();
      return false;
    }
    // The display's own events come too: a window destroyed by another
    // client says so only there.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    gdi::InstallWindowDrawing();
    // Typed characters come as the keyboard layout makes them.
    SDL_StartTextInput();
    winlayer::SetPumpHook(this);
    winlayer::AddWindowObserver(this);
    // Both may be called on any thread, and after the presenter is gone by
    // one that took them just before: they hold only the copies.
    gdi::SetWindowDamageListener([copies = copies_](HWND top, const RECT& area) { copies->NoteDamage(top, area); });
    winlayer::SetCursorListener([thread = gui_thread_] { winlayer::RequestPump(thread); });
    winlayer::SetPointerWarpListener([copies = copies_](POINT p) {
      if (GetCurrentThreadId() != copies->gui_thread()) return copies->AskWarp(p);
      SDL_WarpMouseGlobal(p.x, p.y);
      winlayer::RequestPump(copies->gui_thread());
    });
    opened_ = true;
    // A user sees the windows now: message boxes are real windows.
    ui::SetInteractive(true);
    winlayer::RequestPump(gui_thread_);
    return true;
  }

  ~SdlPresenter() override {
    if (!opened_) return;
    ui::SetInteractive(false);
    watcher_.Stop();
    winlayer::SetCursorListener(nullptr);
    winlayer::SetPointerWarpListener(nullptr);
    gdi::SetWindowDamageListener(nullptr);
    winlayer::RemoveWindowObserver(this);
    winlayer::SetPumpHook(nullptr);
    for (auto& [hwnd, shown] : shown_) Close(shown);
    shown_.clear();
    cursor_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    x_errors_.reset();
  }

  PresenterKind kind() const override { return PresenterKind::kSdl; }
  HCURSOR ShownCursor() const override { return cursor_->shown(); }

  std::shared_ptr<gdi::Surface32> ReadBack(HWND hwnd) override {
    const HWND top = TopLevelWindowOf(hwnd);
    Sync();
    Blit();
    auto it = shown_.find(top);
    if (it == shown_.end()) return nullptr;
    Shown& shown = it->second;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(shown.renderer, &width, &height) != 0 || width <= 0 || height <= 0) return nullptr;
    auto surface = gdi::Surface32::Create(width, height, gdi::RowOrder::kTopDown);
    SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr);
    const int read =
        SDL_RenderReadPixels(shown.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->bits(), surface->stride());
    SDL_RenderPresent(shown.renderer);
    winlayer::RequestPump(gui_thread_);  // reading may have queued display events
    if (read != 0) return nullptr;
    // The display's unused byte is not ours to keep.
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(surface->Row(y));
      for (int x = 0; x < width; ++x) row[x] &= 0x00FFFFFF;
    }
    return surface;
  }

  void Pump() override {
    if (pumping_) {
      // A handler called from this pump looks at its queue: the outer pump
      // goes on reading events, and asks for one more round at its end for
      // whatever this request was about.
      missed_ = true;
      return;
    }
    pumping_ = true;
    if (const std::optional<POINT> warp = copies_->TakeWarp()) SDL_WarpMouseGlobal(warp->x, warp->y);
    Sync();
    // The pointer takes the layer's current cursor (SDL keeps one for the display).
    cursor_->Show(GetCursor());
    Blit();
    ReadEvents();
    pumping_ = false;
    watcher_.Pumped();
    if (std::exchange(missed_, false)) winlayer::RequestPump(gui_thread_);
  }

  // On the thread that made the change. The frames of a window of another
  // thread are painted by that thread, asked here.
  void OnWindowChange(HWND hwnd, winlayer::WindowChange change) override {
    if (change != winlayer::WindowChange::kDestroyed && change != winlayer::WindowChange::kMoved &&
        change != winlayer::WindowChange::kHidden) {
      const HWND top = TopLevelWindowOf(hwnd);
      if (top && copies_->IsForeign(top)) copies_->Refresh(top, false);
    }
    winlayer::RequestPump(gui_thread_);
  }

 private:
  // Does `action` on the thread of the window: now on this one, else handed
  // to that thread.
  void OnWindowThread(HWND hwnd, std::function<void()> action) {
    const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (owner == 0 || owner == gui_thread_) {
      action();
    } else {
      winlayer::RunOnThread(owner, std::move(action));
    }
  }

  void Close(Shown& shown) {
    if (shown.texture) SDL_DestroyTexture(shown.texture);
    if (shown.renderer) SDL_DestroyRenderer(shown.renderer);
    if (shown.window) {
      by_id_.erase(SDL_GetWindowID(shown.window));
      by_x_window_.erase(XWindowOf(shown.window));
      SDL_DestroyWindow(shown.window);
    }
    shown = Shown{};
  }

  bool OpenWindow(HWND hwnd, const RECT& rect, Shown& shown) {
    shown.foreign = copies_->IsForeign(hwnd);
    shown.owner = GetWindow(hwnd, GW_OWNER);
    const int width = std::max<int>(rect.right - rect.left, 1);
    const int height = std::max<int>(rect.bottom - rect.top, 1);
    SDL_Window* const keyboard = SDL_GetKeyboardFocus();
    // Without a window manager SDL gives every window it shows the keyboard.
    shown.window = SDL_CreateWindow("", rect.left, rect.top, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!shown.window) return false;
    if (winlayer::NeverActive(hwnd)) KeepKeyboardFrom(shown, keyboard);
    // The surfaces are in memory already; the software renderer is exact and
    // needs nothing of the display but its pixels.
    shown.renderer = SDL_CreateRenderer(shown.window, -1, SDL_RENDERER_SOFTWARE);
    if (!shown.renderer) return false;
    shown.applied = rect;
    by_id_[SDL_GetWindowID(shown.window)] = hwnd;
    if (const unsigned long x_window = XWindowOf(shown.window)) by_x_window_[x_window] = hwnd;
    if (!watcher_.started()) watcher_.Start(DisplayConnection(shown.window));
    if (shown.foreign) copies_->Keep(hwnd);
    return true;
  }

  // The display window that takes the keyboard meant for `hwnd`.
  SDL_Window* KeyboardWindowFor(HWND hwnd) {
    auto it = shown_.find(KeyboardHolderFor(hwnd));
    return it == shown_.end() || it->second.minimized ? nullptr : it->second.window;
  }

  // A window that is never active leaves the keyboard where it was, else
  // with its owner.
  void KeepKeyboardFrom(const Shown& shown, SDL_Window* had) {
    SDL_Window* back = had && had != shown.window ? KeyboardWindowFor(Lookup(SDL_GetWindowID(had)).hwnd) : nullptr;
    if (!back && shown.owner) back = KeyboardWindowFor(TopLevelWindowOf(shown.owner));
    if (back) SDL_SetWindowInputFocus(back);
  }

  // The keyboard is on a window that hands it on at once.
  bool KeyboardPassing() {
    SDL_Window* keyboard = SDL_GetKeyboardFocus();
    const ShownWindow on = keyboard ? Lookup(SDL_GetWindowID(keyboard)) : ShownWindow{};
    return on.hwnd && (winlayer::NeverActive(on.hwnd) || !IsWindowEnabled(on.hwnd));
  }

  // Brings the SDL windows in step with the visible top-level windows.
  void Sync() {
    const std::vector<HWND> visible = VisibleTopLevelWindows();
    // A window whose display window is gone is not shown again while its
    // thread has yet to destroy it.
    std::erase_if(gone_, [&](HWND hwnd) { return std::find(visible.begin(), visible.end(), hwnd) == visible.end(); });
    std::optional<HWND> keyboard_left;  // the owner of the gone window that had the keyboard
    for (auto it = shown_.begin(); it != shown_.end();) {
      if (std::find(visible.begin(), visible.end(), it->first) == visible.end()) {
        if (SDL_GetKeyboardFocus() == it->second.window) keyboard_left = it->second.owner;
        if (it->second.foreign) copies_->Forget(it->first);
        Close(it->second);
        it = shown_.erase(it);
      } else {
        ++it;
      }
    }
    for (HWND hwnd : visible) {
      if (gone_.contains(hwnd)) continue;
      RECT rect{};
      GetWindowRect(hwnd, &rect);
      auto [it, fresh] = shown_.try_emplace(hwnd);
      Shown& shown = it->second;
      const bool iconic = IsIconic(hwnd);
      if (fresh) {
        if (!OpenWindow(hwnd, rect, shown)) {
          std::fprintf(stderr, "presenter: cannot show a window (%s)\n", SDL_GetError());
          if (shown.foreign) copies_->Forget(hwnd);
          Close(shown);
          shown_.erase(it);
          continue;
        }
        full_damage_.push_back(hwnd);
      }
      if (iconic != shown.minimized) {
        shown.minimized = iconic;
        if (iconic) {
          SDL_MinimizeWindow(shown.window);
        } else {
          SDL_RestoreWindow(shown.window);
          full_damage_.push_back(hwnd);
        }
      }
      if (!iconic) {
        const RECT& a = shown.applied;
        if (rect.left != a.left || rect.top != a.top) SDL_SetWindowPosition(shown.window, rect.left, rect.top);
        if (rect.right - rect.left != a.right - a.left || rect.bottom - rect.top != a.bottom - a.top) {
          SDL_SetWindowSize(shown.window, std::max<int>(rect.right - rect.left, 1),
                            std::max<int>(rect.bottom - rect.top, 1));
          full_damage_.push_back(hwnd);
          if (shown.foreign) copies_->Refresh(hwnd, true);
        }
        shown.applied = rect;
      }
      char text[512];
      const int length = InternalGetWindowText(hwnd, text, sizeof text);
      const std::string title = gdi::Utf8OfCp1252(std::string_view(text, static_cast<std::size_t>(length)));
      if (title != shown.title) {
        shown.title = title;
        SDL_SetWindowTitle(shown.window, title.c_str());
      }
      const HICON icon = InternalGetWindowIcon(hwnd, ICON_BIG);
      if (icon != shown.icon) {
        shown.icon = icon;
        ShowIcon(shown.window, icon);
      }
    }
    if (keyboard_left) HandBackKeyboard(*keyboard_left, visible);
  }

  // The window that had the display's keyboard went (a modal window ended):
  // the keyboard goes where Windows would move the activation, to the active
  // window, else the gone one's owner, else the topmost. Where no window
  // manager runs, nobody else would, and typing would reach no window.
  void HandBackKeyboard(HWND owner, const std::vector<HWND>& visible) {
    std::vector<HWND> order{GetActiveWindow(), owner};
    order.insert(order.end(), visible.begin(), visible.end());
    for (HWND hwnd : order) {
      SDL_Window* const window = KeyboardWindowFor(hwnd);
      if (!window) continue;
      SDL_RaiseWindow(window);
      SDL_SetWindowInputFocus(window);
      return;
    }
  }

  // Paints pending frames of this thread's windows, then copies the damaged
  // parts of the surfaces (or of the copies, for other threads' windows) to
  // the display.
  void Blit() {
    std::unordered_map<HWND, RECT> damage = copies_->TakeDamage();
    for (HWND hwnd : full_damage_) damage[hwnd] = RECT{0, 0, 1 << 20, 1 << 20};
    full_damage_.clear();
    for (auto& [hwnd, shown] : shown_) {
      if (shown.minimized || shown.foreign) continue;
      gdi::PaintFrames(hwnd);  // its WM_NCPAINT reports damage on its own
    }
    for (auto& [hwnd, area] : copies_->TakeDamage()) UnionRect(&damage[hwnd], &damage[hwnd], &area);
    for (const auto& entry : damage) {
      const HWND hwnd = entry.first;  // named, not bound: a lambda below takes the area
      const RECT& area = entry.second;
      auto it = shown_.find(hwnd);
      if (it == shown_.end() || it->second.minimized) continue;
      Shown& shown = it->second;
      if (shown.foreign) {
        copies_->WithCopy(hwnd, [&](const gdi::Surface32& copy) { BlitWindow(shown, copy, area); });
      } else if (std::shared_ptr<gdi::Surface32> surface = gdi::WindowSurface(hwnd)) {
        BlitWindow(shown, *surface, area);
      }
    }
  }

  void BlitWindow(Shown& shown, const gdi::Surface32& surface, const RECT& area) {
    if (!shown.texture || shown.texture_width != surface.width() || shown.texture_height != surface.height()) {
      if (shown.texture) SDL_DestroyTexture(shown.texture);
      shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        surface.width(), surface.height());
      if (!shown.texture) return;
      SDL_SetTextureBlendMode(shown.texture, SDL_BLENDMODE_NONE);
      shown.texture_width = surface.width();
      shown.texture_height = surface.height();
      UpdateTexture(shown, surface, RECT{0, 0, surface.width(), surface.height()});
    } else {
      UpdateTexture(shown, surface, area);
    }
    SDL_RenderCopy(shown.renderer, shown.texture, nullptr, nullptr);
    SDL_RenderPresent(shown.renderer);
  }

  static void UpdateTexture(Shown& shown, const gdi::Surface32& surface, const RECT& area) {
    const RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, surface.width()),
                 std::min<LONG>(area.bottom, surface.height())};
    if (r.right <= r.left || r.bottom <= r.top) return;
    const SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_UpdateTexture(shown.texture, &rect, surface.Row(r.top) + static_cast<std::ptrdiff_t>(r.left) * 4,
                      surface.stride());
  }

  ShownWindow Lookup(Uint32 id) {
    auto it = by_id_.find(id);
    if (it == by_id_.end()) return ShownWindow{};
    auto shown = shown_.find(it->second);
    if (shown == shown_.end()) return ShownWindow{};
    return ShownWindow{it->second, POINT{shown->second.applied.left, shown->second.applied.top}};
  }

  void ReadEvents() {
    std::vector<SDL_Event> events;
    // A window-system event's message lives only until the next poll.
    std::vector<unsigned long> destroyed;
    for (SDL_Event event; SDL_PollEvent(&event);) {
      events.push_back(event);
      destroyed.push_back(DestroyedXWindow(event));
    }
    const std::vector<bool> made_up =
        KeysOfAKeyboardMove(events, [this](Uint32 id) { return Lookup(id).hwnd != nullptr; });
    const std::vector<SDL_Keymod> held = HeldAsOf(events, held_);
    if (!held.empty()) held_ = held.back();
    std::vector<SDL_KeyboardEvent> let_go;  // made-up releases, kept in case the key really went up
    for (std::size_t i = 0; i < events.size(); ++i) {
      const SDL_Event& event = events[i];
      if (made_up[i]) {
        if (event.type == SDL_KEYUP) let_go.push_back(event.key);
        continue;
      }
      if (event.type == SDL_WINDOWEVENT) {
        WindowEvent(event.window);
        continue;
      }
      if (event.type == SDL_SYSWMEVENT) {
        if (destroyed[i]) WindowGone(destroyed[i]);
        continue;
      }
      if (event.type == SDL_DROPBEGIN || event.type == SDL_DROPFILE || event.type == SDL_DROPCOMPLETE) {
        DropEvent(event.drop);
        continue;
      }
      RouteInput(event, held[i]);
    }
    // A key let go during a move is up for good once the window that has the
    // keyboard now finds it up: its release goes to that window.
    if (SDL_Window* const keyboard = let_go.empty() ? nullptr : SDL_GetKeyboardFocus()) {
      for (const SDL_Event& release : ReleasesForGood(let_go, SDL_GetWindowID(keyboard), SDL_GetKeyboardState(nullptr)))
        RouteInput(release, held_);
    }
  }

  void RouteInput(const SDL_Event& event, SDL_Keymod held) {
    const ShownWindow target = Lookup(InputWindowOf(event));
    if (!target.hwnd) return;
    // Modifiers pressed while another program had the keyboard.
    const bool mouse =
        event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    const SDL_Keymod mods = SDL_GetModState();
    // Routed by the focus and capture of the window's own thread.
    OnWindowThread(target.hwnd, [event, target, mouse, mods, held] {
      if (mouse) {
        winlayer::SetKeyDown(VK_SHIFT, (mods & KMOD_SHIFT) != 0);
        winlayer::SetKeyDown(VK_CONTROL, (mods & KMOD_CTRL) != 0);
      }
      winlayer::InputRouter router;
      RouteSdlInput(
          event, [target](Uint32) { return target; }, router, held);
    });
  }

  // Another client destroyed the X window of a shown window (the presenter's
  // own are out of by_x_window_ before it destroys them): the window is gone
  // for the user, so the layer's window is destroyed the usual way, by its
  // thread at its next look at its queue (outside this pump: its handlers
  // may run a loop of their own).
  void WindowGone(unsigned long x_window) {
    auto known = by_x_window_.find(x_window);
    if (known == by_x_window_.end()) return;
    const HWND hwnd = known->second;
    std::fprintf(stderr, "presenter: window 0x%lx was destroyed by another program; closing its window\n", x_window);
    if (auto it = shown_.find(hwnd); it != shown_.end()) {
      if (it->second.foreign) copies_->Forget(hwnd);
      Close(it->second);
      shown_.erase(it);
    }
    gone_.insert(hwnd);
    const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    winlayer::RunOnThread(owner ? owner : gui_thread_, [hwnd] {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    });
  }

  // The names of one drop come one by one between its begin and its end.
  void DropEvent(const SDL_DropEvent& event) {
    if (event.type == SDL_DROPBEGIN) dropped_.clear();
    if (event.type == SDL_DROPFILE && event.file) {
      dropped_.emplace_back(event.file);
      SDL_free(event.file);
    }
    if (event.type != SDL_DROPCOMPLETE) return;
    const ShownWindow target = Lookup(event.windowID);
    std::vector<std::string> names;
    names.swap(dropped_);
    if (!target.hwnd || names.empty()) return;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    OnWindowThread(target.hwnd, [hwnd = target.hwnd, names, point = POINT{x, y}] { RouteDrop(hwnd, point, names); });
  }

  void WindowEvent(const SDL_WindowEvent& event) {
    const ShownWindow target = Lookup(event.windowID);
    if (!target.hwnd) return;
    Shown& shown = shown_[target.hwnd];
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        PostMessage(target.hwnd, WM_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT_MOVED:
        if (shown.minimized || (event.data1 == shown.applied.left && event.data2 == shown.applied.top)) break;
        shown.applied = RECT{event.data1, event.data2, event.data1 + (shown.applied.right - shown.applied.left),
                             event.data2 + (shown.applied.bottom - shown.applied.top)};
        OnWindowThread(target.hwnd, [hwnd = target.hwnd, x = event.data1, y = event.data2] {
          SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (shown.minimized || (event.data1 == shown.applied.right - shown.applied.left &&
                                event.data2 == shown.applied.bottom - shown.applied.top)) {
          break;
        }
        shown.applied.right = shown.applied.left + event.data1;
        shown.applied.bottom = shown.applied.top + event.data2;
        OnWindowThread(target.hwnd, [hwnd = target.hwnd, cx = event.data1, cy = event.data2] {
          SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        });
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        full_damage_.push_back(target.hwnd);
        winlayer::RequestPump(gui_thread_);
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        shown.minimized = true;
        OnWindowThread(target.hwnd, [hwnd = target.hwnd] {
          if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        });
        break;
      case SDL_WINDOWEVENT_RESTORED:
        if (shown.minimized && IsIconic(target.hwnd)) {
          shown.minimized = false;
          OnWindowThread(target.hwnd, [hwnd = target.hwnd] { ShowWindow(hwnd, SW_RESTORE); });
        }
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (winlayer::NeverActive(target.hwnd)) {
          KeepKeyboardFrom(shown, nullptr);
          break;
        }
        // A disabled window never has the keyboard: a modal dialog keeps it.
        if (!IsWindowEnabled(target.hwnd)) {
          if (SDL_Window* const modal = KeyboardWindowFor(target.hwnd); modal && modal != shown.window)
            SDL_SetWindowInputFocus(modal);
          break;
        }
        OnWindowThread(target.hwnd, [hwnd = target.hwnd] { winlayer::InputRouter().FocusGained(hwnd); });
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // A keyboard that went to a window that hands it on at once (one
        // that is never active, or a disabled one), and came back (read in
        // the same pump), never left.
        if (winlayer::NeverActive(target.hwnd) || SDL_GetKeyboardFocus() == shown.window || KeyboardPassing()) break;
        OnWindowThread(target.hwnd, [hwnd = target.hwnd] { winlayer::InputRouter().FocusLost(hwnd); });
        break;
      default:
        break;
    }
  }

  std::optional<XErrorGuard> x_errors_;
  const DWORD gui_thread_;
  DisplayWatcher watcher_;
  const std::shared_ptr<WindowCopies> copies_;
  bool opened_ = false;
  bool pumping_ = false;
  bool missed_ = false;
  std::unordered_map<HWND, Shown> shown_;
  std::unordered_map<Uint32, HWND> by_id_;
  std::unordered_map<unsigned long, HWND> by_x_window_;  // the X windows that show them
  std::unordered_set<HWND> gone_;                        // destroyed on the display, not yet by their thread
  std::vector<std::string> dropped_;                     // the names of the drop under way
  std::optional<DisplayCursor> cursor_{std::in_place};
  std::vector<HWND> full_damage_;
  SDL_Keymod held_ = KMOD_NONE;  // the modifiers of the last key event read
};

}  // namespace

std::unique_ptr<Presenter> MakeSdlPresenter() {
  auto presenter = std::make_unique<SdlPresenter>();
  if (!presenter->Open()) return nullptr;
  return presenter;
}

}  // namespace present::internal
