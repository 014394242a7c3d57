// Morvane on a display of the test's own, for the display tests that drive
// it as a user does: the README's run command on the simulated bench under
// an Xvfb, the program's windows found through the layer, and the display
// looked at and typed and clicked into (xdotool's synthetic input).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morvane/shell/main_frame.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/morvane/bench_process.h"
#include "testing/picture_test.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

// Last: its macros (Bool, Status, None) would change the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace morvane_display {

using Display = testing_kit::PictureTest;

constexpr DWORD kBound = 120000;  // ms

inline bool ServeUntil(const std::function<bool()>& done, DWORD bound = kBound) {
  for (DWORD waited = 0; waited < bound; waited += 50) {
    if (testing_kit::PumpUntil(done, 50)) return true;
  }
  return done();
}

class Screen {
 public:
  explicit Screen(const testing_kit::XServer& x)
      : name_(x.display), display_(XOpenDisplay(x.display.c_str())), previous_(XSetErrorHandler(&IgnoreXError)) {}
  ~Screen() {
    if (display_) XCloseDisplay(display_);
    XSetErrorHandler(previous_);
  }
  bool open() const { return display_ != nullptr; }

  // The top-left corner of the shown X window named `title`.
  std::optional<POINT> CornerOf(const std::string& title) {
    std::optional<POINT> found;
    ForEachShown([&](Window w, const XWindowAttributes& a) {
      char* name = nullptr;
      if (XFetchName(display_, w, &name) && name) {
        if (title == name) found = POINT{a.x, a.y};
        XFree(name);
      }
    });
    return found;
  }

  // Whether a window is shown with its top-left corner at `p`.
  bool ShownAt(POINT p) {
    bool found = false;
    ForEachShown([&](Window, const XWindowAttributes& a) { found = found || (a.x == p.x && a.y == p.y); });
    return found;
  }

  // The synthetic input, as a user's through the X server.
  void Run(std::vector<std::string> words) {
    words.insert(words.begin(), {"/usr/bin/env", "DISPLAY=" + name_, "/usr/bin/xdotool"});
    const testing_kit::ChildResult done = testing_kit::RunChild(words);
    EXPECT_EQ(done.exit_code, 0) << done.err;
  }
  void Click(POINT p) { Run({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}); }
  void MoveTo(POINT p) { Run({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }
  void Key(const std::string& keys) { Run({"key", "--delay", "80", keys}); }
  // A key pressed and held, or let go.
  void Hold(const std::string& key) { Run({"keydown", key}); }
  void LetGo(const std::string& key) { Run({"keyup", key}); }

  // The colour (0xRRGGBB) of a screen pixel, from a picture of the screen.
  std::uint32_t Pixel(POINT p) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
  }

  // The colours (0xRRGGBB) of the screen's pixels in `r`, row by row.
  std::vector<std::uint32_t> Pixels(const RECT& r) {
    std::vector<std::uint32_t> pixels;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), r.left, r.top, static_cast<unsigned>(r.right - r.left),
                  static_cast<unsigned>(r.bottom - r.top), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < r.bottom - r.top; ++y) {
      for (int x = 0; x < r.right - r.left; ++x)
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return pixels;
  }

  // The top line of the top-most caption of one of `colours` whose length
  // lies within [shortest, longest].
  struct Line {
    int y = 0, left = 0, right = 0;
  };
  static constexpr int kCaptionRows = 12;
  std::optional<Line> FindRun(const std::vector<std::uint32_t>& colours, int shortest, int longest) {
    const int width = XDisplayWidth(display_, XDefaultScreen(display_));
    const int height = XDisplayHeight(display_, XDefaultScreen(display_));
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    std::optional<Line> found;
    for (int y = 0; y < height && !found; ++y) {
      int start = 0;
      std::uint32_t run_colour = 0xFFFFFFFFu;
      for (int x = 0; x <= width; ++x) {
        const std::uint32_t p =
            x < width ? static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu : 0xFFFFFFFFu;
        if (p == run_colour) continue;
        const bool wanted = std::find(colours.begin(), colours.end(), run_colour) != colours.end();
        // A caption: the line's colour runs down its two ends (a field's
        // edge is a line or two only).
        const auto column = [&](int at) {
          for (int down = 0; down < kCaptionRows; ++down) {
            if (y + down >= height ||
                (static_cast<std::uint32_t>(XGetPixel(image, at, y + down)) & 0xFFFFFFu) != run_colour)
              return false;
          }
          return true;
        };
        if (wanted && x - start >= shortest && x - start <= longest && column(start) && column(x - 1)) {
          found = Line{y, start, x};
          break;
        }
        start = x;
        run_colour = p;
      }
    }
    XDestroyImage(image);
    return found;
  }

  void Photograph(const std::filesystem::path& picture) {
    const testing_kit::ChildResult shot =
        testing_kit::RunChild({"/usr/bin/import", "-display", name_, "-window", "root", picture.string()});
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
  }

 private:
  // A list or menu may go between listing the windows and asking about one:
  // the question then fails, and that window is not shown.
  static int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

  void ForEachShown(const std::function<void(Window, const XWindowAttributes&)>& each) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable) each(children[i], a);
    }
    if (children) XFree(children);
  }

  std::string name_;
  ::Display* display_;
  XErrorHandler previous_;
};

inline POINT Plus(POINT corner, POINT offset) { return POINT{corner.x + offset.x, corner.y + offset.y}; }

// Morvane started by the run command on an Xvfb of the test's own, its
// motors' start over; closed (and the run command with its bench ended)
// however the test ends.
class Morvane : public Display {
 protected:
  // False when the test cannot go on (skipped, or the program did not come up).
  void Start() {
    std::optional<testing_kit::XServer> server = StartXvfbOrSkip();
    if (!server) return;
    x_.emplace(std::move(*server));
    testing_kit::SetMorvaneFastStart();
    std::vector<std::string> env = testing_kit::DisplayEnvironment(*x_, MORVANE_LSAN_SUPPRESSIONS);
    env.push_back("MORVANE_BUILD=skip");
    env.push_back(std::string("BUILD_DIR=") + MORVANE_BUILD_DIR);
    std::optional<testing_kit::Process> run =
        testing_kit::Process::Spawn({MORVANE_RUN_COMMAND}, env, (logs_ / "log").string());
    ASSERT_TRUE(run);
    run_.emplace(std::move(*run));
    ASSERT_TRUE(run_);
    ASSERT_TRUE(ServeUntil([&] {
                  frame_ = FindWindow(kFrameClassName, nullptr);
                  return !run_->Running() ||
                         (frame_ && IsWindowVisible(frame_) && !FindWindow(kStartupClassName, nullptr));
                }) &&
                run_->Running())
        << Log();
    // The motors' start shows its please-wait boxes one after another: the
    // user goes on once none has come for a while.
    int quiet = 0;
    ASSERT_TRUE(ServeUntil([&] {
      quiet = FindWindow(WC_DIALOG, nullptr) ? 0 : quiet + 1;
      return quiet >= 60 || !run_->Running();
    }));
    ASSERT_TRUE(run_->Running()) << Log();
    screen_.emplace(*x_);
    ASSERT_TRUE(screen_->open());
    started_ = true;
  }

  // Closes the program as its user would, and checks that it ended well.
  void End() {
    PostMessage(frame_, WM_CLOSE, 0, 0);
    const std::optional<int> status = run_->WaitFor(std::chrono::seconds(120));
    ASSERT_TRUE(status.has_value()) << "the run command did not end";
    EXPECT_EQ(*status, 0) << Log();
  }

  void TearDown() override {
    if (!run_ || !run_->Running()) return;
    // A menu or list left down would hold the program.
    if (screen_) {
      screen_->Key("Escape");
      screen_->Key("Escape");
    }
    for (const char* caption : {"Camera", "Load Data from File", "Save Data to File", "About Zentra"}) {
      if (const HWND dialog = FindWindow(WC_DIALOG, caption)) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    if (frame_) PostMessage(frame_, WM_CLOSE, 0, 0);
    run_->WaitFor(std::chrono::seconds(120));
  }

  std::string Log() { return testing_kit::ReadBytes(logs_ / "log"); }

  // Where the main window's top-left corner is on the screen.
  std::optional<POINT> FrameCorner() {
    char title[512] = "";
    GetWindowText(frame_, title, sizeof title);
    return screen_->CornerOf(title);
  }

  std::optional<testing_kit::XServer> x_;
  testing_kit::TempDir logs_{"morvane-display"};
  std::optional<testing_kit::Process> run_;
  HWND frame_ = nullptr;
  std::optional<Screen> screen_;
  bool started_ = false;
};

}  // namespace morvane_display
