// A window to look at: a palette ramp (an 8-bit DIB section with a 256-entry
// ramp, blitted in), a line of each pen style, text and an ellipse.
//
//   present_demo                 shows it until it is closed
//   present_demo --out DIR       shows it, writes DIR/layer.png (the window
//                                surface) and, with a display, DIR/shown.png
//                                (read back from the display), then DIR/ready;
//                                waits for DIR/go (at most 30 s) and ends
//   --input                      with --out and a display: also pushes
//                                synthetic mouse and key events through SDL and
//                                writes the messages they became to
//                                DIR/messages.txt, shows a second window made
//                                and pumped by a thread of its own, clicks it
//                                and presses a key in it ("second" lines in
//                                DIR/messages.txt), photographs it
//                                (DIR/second.png as shown, DIR/second_layer.png
//                                its surface, taken by its thread) and hides
//                                it (DIR/second-hidden when it is gone from the
//                                display), drags the demo window by its caption
//                                ("moved" in DIR/messages.txt), and moves and
//                                sizes it to (100, 80, 380 x 280), all before
//                                DIR/ready
//
// The display test runs it under Xvfb.
#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/win/pump_hook.h"
#include "platform/win/windows.h"

namespace {

constexpr const char* kTitle = "Presenter demo \xB5m";
// Where things are in the client area; the display test looks for them.
constexpr int kRampX = 10, kRampY = 10, kRampHeight = 24;
constexpr int kLinesY = 50;
constexpr int kEllipse[4] = {300, 60, 380, 120};

std::ofstream* message_log = nullptr;
// The second window's thread, and what its messages were (written by that
// thread only, read once it has ended).
std::atomic<DWORD> second_thread{0};
std::string second_log;

const char* NameOf(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
      return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
      return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
      return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
      return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
      return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
      return "WM_RBUTTONUP";
    case WM_MOUSEWHEEL:
      return "WM_MOUSEWHEEL";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_NCLBUTTONDOWN:
      return "WM_NCLBUTTONDOWN";
    default:
      return nullptr;
  }
}

void PaintRamp(HDC dc) {
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = BITMAPINFOHEADER{40, 256, -kRampHeight, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < 256; ++i) {
    // Red rises as blue falls; green marks every 32nd entry.
    table[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(i % 32 == 0 ? 255 : 0), static_cast<BYTE>(i), 0};
  }
  HDC memory = CreateCompatibleDC(dc);
  void* bits = nullptr;
  HBITMAP ramp = CreateDIBSection(memory, bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < kRampHeight; ++y) {
    for (int x = 0; x < 256; ++x) pixels[y * 256 + x] = static_cast<std::uint8_t>(x);
  }
  HGDIOBJ old = SelectObject(memory, ramp);
  BitBlt(dc, kRampX, kRampY, 256, kRampHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(ramp);
  DeleteDC(memory);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  PaintRamp(dc);
  const struct {
    int style;
    COLORREF colour;
  } kPens[] = {{PS_SOLID, RGB(0, 0, 0)},
               {PS_DASH, RGB(200, 0, 0)},
               {PS_DOT, RGB(0, 128, 0)},
               {PS_DASHDOT, RGB(0, 0, 200)},
               {PS_DASHDOTDOT, RGB(128, 0, 128)}};
  int y = kLinesY;
  for (const auto& p : kPens) {
    HPEN pen = CreatePen(p.style, 1, p.colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 10, y, nullptr);
    LineTo(dc, 266, y);
    SelectObject(dc, old);
    DeleteObject(pen);
    y += 8;
  }
  HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const char* text = "Beam width 4.25 mm, M\xB2 1.07";
  TextOut(dc, 10, 100, text, static_cast<int>(std::strlen(text)));
  SelectObject(dc, old_font);
  DeleteObject(font);
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  HGDIOBJ old_brush = SelectObject(dc, green);
  Ellipse(dc, kEllipse[0], kEllipse[1], kEllipse[2], kEllipse[3]);
  SelectObject(dc, old_brush);
  DeleteObject(green);
  EndPaint(hwnd, &paint);
}

LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const char* name = NameOf(message);
  if (name && GetWindowThreadProcessId(hwnd, nullptr) == second_thread) {
    const bool own = GetCurrentThreadId() == second_thread;
    second_log += "second " + std::string(name) + ' ' + std::to_string(wParam) + ' ' +
                  std::to_string(GET_X_LPARAM(lParam)) + ' ' + std::to_string(GET_Y_LPARAM(lParam)) +
                  (own ? " on its thread\n" : " on another thread\n");
  } else if (name && message_log) {
    *message_log << name << ' ' << wParam << ' ' << GET_X_LPARAM(lParam) << ' ' << GET_Y_LPARAM(lParam) << '\n';
  }
  switch (message) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_DESTROY:
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) PostQuitMessage(0);  // the demo window, not the second
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

SDL_Window* ShownWindow() { return present_test::SdlWindowTitled(kTitle); }

void Push(SDL_Event event) {
  SDL_PushEvent(&event);
  winlayer::RequestPump(GetCurrentThreadId());
  present_test::Drain();
}

// The character a key gives comes, as from a real keyboard, as text input
// right after the key-down.
void PushText(Uint32 window_id, const char* text) {
  SDL_Event e{};
  e.text.type = e.type = SDL_TEXTINPUT;
  e.text.windowID = window_id;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  Push(e);
}

// A click with Shift held, a double click, a right click, the wheel and the F key.
void PushInput(Uint32 window_id, int x, int y) {
  SDL_Event e{};
  SDL_SetModState(KMOD_LSHIFT);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, window_id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, x, y};
  Push(e);
  e.button.type = e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  Push(e);
  SDL_SetModState(KMOD_NONE);
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, window_id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 2, 0, x, y};
  e.type = SDL_MOUSEBUTTONDOWN;
  Push(e);
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, window_id, 0, SDL_BUTTON_RIGHT, SDL_PRESSED, 1, 0, x, y};
  Push(e);
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = window_id;
  e.wheel.y = -1;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  Push(e);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.windowID = window_id;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_F;
  e.key.keysym.sym = SDLK_f;
  Push(e);
  PushText(window_id, "f");
  e.key.type = e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  Push(e);
}

// A click and the F key in the second window.
void PushSecondInput(Uint32 window_id, int x, int y) {
  SDL_Event e{};
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, window_id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, x, y};
  Push(e);
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 0, window_id, 0, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, x, y};
  Push(e);
  e = SDL_Event{};
  e.key.type = e.type = SDL_KEYDOWN;
  e.key.windowID = window_id;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_SCANCODE_F;
  e.key.keysym.sym = SDLK_f;
  Push(e);
  PushText(window_id, "f");
}

// The second window on a thread of its own, which pumps its queue until
// WM_QUIT; its window is gone when the thread ends.
void RunSecondThread(std::atomic<HWND>* made) {
  HWND second = CreateWindow("PresenterDemo", "Second", WS_POPUP | WS_BORDER | WS_VISIBLE, 700, 500, 200, 100, nullptr,
                             nullptr, nullptr, nullptr);
  second_thread = GetCurrentThreadId();
  made->store(second);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  DestroyWindow(second);
}

// Drags the caption by (30, 20): pushed in one go, as a quick user would.
void PushCaptionDrag(Uint32 window_id) {
  SDL_Event e{};
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 0, window_id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 200, 10};
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, window_id, 0, SDL_BUTTON_LMASK, 230, 30, 30, 20};
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 0, window_id, 0, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, 230, 30};
  SDL_PushEvent(&e);
  winlayer::RequestPump(GetCurrentThreadId());
  present_test::Drain();
}

// A registered cursor and a standard one reach the display's pointer.
void LogShownCursors(present::Presenter& presenter, std::ostream& log) {
  winlayer::CursorPicture picture{16, 16, 7, 7, std::vector<std::uint32_t>(256, 0xFFFF0000u)};
  winlayer::RegisterCursor(nullptr, "DEMO_CURSOR", std::move(picture));
  for (LPCSTR name : {static_cast<LPCSTR>("DEMO_CURSOR"), IDC_WAIT}) {
    SetCursor(LoadCursor(nullptr, name));
    present_test::Settle();
    const HCURSOR shown = presenter.ShownCursor();
    log << "cursor shown " << winlayer::CursorResource(shown) << ' ' << winlayer::CursorResourceName(shown)
        << (SDL_GetCursor() != SDL_GetDefaultCursor() ? " by its own shape" : " as the default") << '\n';
  }
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace

int main(int argc, char** argv) {
  present_test::PinDisplayLibraries();
  std::filesystem::path out;
  bool input = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    if (std::strcmp(argv[i], "--input") == 0) input = true;
  }
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::KindFromEnvironment());

  WNDCLASS window_class{};
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = Procedure;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = "PresenterDemo";
  RegisterClass(&window_class);
  HWND hwnd = CreateWindow("PresenterDemo", kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 420, 300, nullptr,
                           nullptr, nullptr, nullptr);
  if (!hwnd) return 2;
  SetFocus(hwnd);

  if (out.empty()) {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return 0;
  }

  present_test::Settle();
  const bool shown = presenter->kind() == present::PresenterKind::kSdl;
  if (shown && input) {
    std::ofstream log(out / "messages.txt");
    message_log = &log;
    if (SDL_Window* window = ShownWindow()) PushInput(SDL_GetWindowID(window), 60, 80);
    present_test::Settle();
    message_log = nullptr;
    LogShownCursors(*presenter, log);
    if (SDL_Window* window = ShownWindow()) PushCaptionDrag(SDL_GetWindowID(window));
    present_test::Settle();
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    int sdl_x = 0, sdl_y = 0;
    if (SDL_Window* window = ShownWindow()) SDL_GetWindowPosition(window, &sdl_x, &sdl_y);
    log << "moved " << rect.left << ' ' << rect.top << " shown at " << sdl_x << ' ' << sdl_y << '\n';

    std::atomic<HWND> made{nullptr};
    std::thread second_loop(RunSecondThread, &made);
    while (!made) std::this_thread::yield();
    const HWND second = made;
    present_test::Settle();
    if (SDL_Window* window = present_test::SdlWindowTitled("Second")) PushSecondInput(SDL_GetWindowID(window), 50, 40);
    present_test::Settle();
    if (!present::ScreenshotShown(*presenter, second, out / "second.png")) return 5;
    if (!present_test::OnWindowThread(second, [&] { return present::Screenshot(second, out / "second_layer.png"); }))
      return 6;
    present_test::OnWindowThread(second, [&] { return ShowWindow(second, SW_HIDE) != FALSE; });
    present_test::Settle();
    if (!presenter->ReadBack(second)) std::ofstream(out / "second-hidden") << "gone\n";
    PostThreadMessage(second_thread, WM_QUIT, 0, 0);
    second_loop.join();
    log << second_log;
    MoveWindow(hwnd, 100, 80, 380, 280, TRUE);
    present_test::Settle();
  }
  if (!present::Screenshot(hwnd, out / "layer.png")) return 3;
  if (shown && !present::ScreenshotShown(*presenter, hwnd, out / "shown.png")) return 4;
  present_test::WriteWhole(out / "ready", shown ? "sdl\n" : "headless\n");
  for (int i = 0; i < 3000 && !std::filesystem::exists(out / "go"); ++i) {
    present_test::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DestroyWindow(hwnd);
  present_test::Drain();
  presenter.reset();
  return 0;
}
