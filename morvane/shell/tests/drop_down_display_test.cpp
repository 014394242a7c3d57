// Morvane's drop-down lists as a user meets them: the README's run command on
// the simulated bench under an Xvfb of the test's own, the Camera dialog
// opened from the menu by keys, its "Sync Source" list dropped by a click on
// its arrow, by F4 and by Alt+Down (xdotool's synthetic input), a choice made
// by mouse and by keys, and the list closed by Escape and by a click
// outside. The pictures go to <build>/screenshots/morvane_drop_down.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "morvane/controls/dialog_styles.h"
#include "morvane/records/commands.h"
#include "morvane/shell/main_frame.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/picture_test.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

// Last: its macros (Bool, Status, None) would change the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Display = testing_kit::PictureTest;

constexpr DWORD kBound = 120000;  // ms

bool ServeUntil(const std::function<bool()>& done, DWORD bound = kBound) {
  for (DWORD waited = 0; waited < bound; waited += 50) {
    if (testing_kit::PumpUntil(done, 50)) return true;
  }
  return done();
}

// Where the Camera dialog's controls are, in pixels from its window's
// corner: the same template laid out by the layer in this process.
struct CameraLayout {
  POINT sync_arrow;     // the "Sync Source" list's drop-down button
  POINT sync_field;     // the list's field, left of the button
  RECT sync_box;        // the field's rectangle
  int item_height = 0;  // one line of the dropped list
  POINT pixel_bits;     // inside the "Pixel Bits" field
  POINT empty;          // a spot of the dialog with no control
};

CameraLayout LayOutCamera() {
  using namespace morvane::dialog_styles;
  static constexpr ui::DialogItem kItems[] = {
      {12002, WC_COMBOBOX, "", kList, 76, 80, 60, 40},
  };
  static constexpr ui::DialogTemplate kTemplate{"Camera", kDialogStyle, 0, 0, 300, 180, kItems};
  const HWND dialog = CreateDialogIndirect(nullptr, &kTemplate, nullptr, nullptr);
  CameraLayout layout;
  if (!dialog) return layout;
  RECT window{};
  GetWindowRect(dialog, &window);
  POINT client{0, 0};
  ClientToScreen(dialog, &client);
  const POINT origin{client.x - window.left, client.y - window.top};
  auto at = [&](int x, int y) {
    RECT r{x, y, x, y};
    MapDialogRect(dialog, &r);
    return POINT{origin.x + r.left, origin.y + r.top};
  };
  const HWND combo = GetDlgItem(dialog, 12002);
  RECT box{};
  GetWindowRect(combo, &box);
  OffsetRect(&box, -window.left, -window.top);
  layout.sync_box = box;
  layout.sync_arrow = POINT{box.right - 10, (box.top + box.bottom) / 2};
  layout.sync_field = POINT{box.left + 12, (box.top + box.bottom) / 2};
  layout.item_height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  layout.pixel_bits = at(80, 104);
  layout.empty = at(160, 170);
  DestroyWindow(dialog);
  return layout;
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
  void Key(const std::string& keys) { Run({"key", "--delay", "80", keys}); }

  // The colour (0xRRGGBB) of a screen pixel, from a picture of the screen.
  std::uint32_t Pixel(POINT p) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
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

POINT Plus(POINT corner, POINT offset) { return POINT{corner.x + offset.x, corner.y + offset.y}; }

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
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const DWORD fast_start = 1;
    RegSetValueEx(key, "FastStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fast_start), sizeof fast_start);
    RegCloseKey(key);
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
    if (const HWND dialog = FindWindow(WC_DIALOG, "Camera")) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    if (frame_) PostMessage(frame_, WM_CLOSE, 0, 0);
    run_->WaitFor(std::chrono::seconds(120));
  }

  std::string Log() { return testing_kit::ReadBytes(logs_ / "log"); }

  std::optional<testing_kit::XServer> x_;
  testing_kit::TempDir logs_{"morvane-display"};
  std::optional<testing_kit::Process> run_;
  HWND frame_ = nullptr;
  std::optional<Screen> screen_;
  bool started_ = false;
};

TEST_F(Morvane, TheCameraDialogsListsDropAndTheirChoiceReachesTheDialog) {
  ASSERT_NO_FATAL_FAILURE(Start());
  if (!started_) return;
  const std::filesystem::path out = DROP_DOWN_SCREENSHOTS;
  std::filesystem::create_directories(out);
  Screen& screen = *screen_;
  // Options > Camera... as the menu sends it: the test is about the lists,
  // and keys into a menu bar race the program's start on a loaded machine.
  // Asked again only when a long wait brought no dialog (a command that
  // came while the motors still started is refused).
  HWND dialog = nullptr;
  const auto camera_shown = [&] {
    dialog = FindWindow(WC_DIALOG, "Camera");
    return dialog && IsWindowVisible(dialog);
  };
  for (int tries = 0; tries < 3 && !camera_shown(); ++tries) {
    PostMessage(frame_, WM_COMMAND, morvane::CM_OPTIONSCAMERA, 0);
    ServeUntil(camera_shown, 30000);
  }
  ASSERT_TRUE(camera_shown()) << Log();
  testing_kit::PumpUntil([] { return false; }, 1000);  // its first paint on the display
  const std::optional<POINT> corner = screen.CornerOf("Camera");
  ASSERT_TRUE(corner);
  const CameraLayout layout = LayOutCamera();
  ASSERT_GT(layout.item_height, 0);
  const POINT list_corner = Plus(*corner, POINT{layout.sync_box.left, layout.sync_box.bottom});
  auto dropped = [&](bool wanted) {
    // Shown, and still shown a moment later: a list that closes at once is none.
    const bool reached = ServeUntil([&] { return screen.ShownAt(list_corner) == wanted; }, 10000);
    testing_kit::PumpUntil([] { return false; }, 500);
    return reached && screen.ShownAt(list_corner) == wanted;
  };
  const POINT pixel_bits = Plus(*corner, layout.pixel_bits);
  const std::uint32_t genlock_bits = screen.Pixel(pixel_bits);  // greyed for "Genlock"
  EXPECT_EQ(genlock_bits, 0xC0C0C0u);

  // A click on the arrow drops the list below the field; a click on its
  // second line chooses "Digital", which the dialog takes (the pixel bits
  // field comes alive).
  screen.Click(Plus(*corner, layout.sync_arrow));
  ASSERT_TRUE(dropped(true)) << "the list did not stay open after a click on its arrow";
  screen.Photograph(out / "camera_list_dropped.png");
  screen.Click(Plus(list_corner, POINT{20, layout.item_height + layout.item_height / 2 + 1}));
  EXPECT_TRUE(dropped(false));
  EXPECT_TRUE(ServeUntil([&] { return screen.Pixel(pixel_bits) == 0xFFFFFFu; }, 10000))
      << "the dialog did not take the choice";
  screen.Photograph(out / "camera_list_chosen.png");

  // F4 drops it, Escape closes it without a change.
  screen.Key("F4");
  EXPECT_TRUE(dropped(true)) << "F4 did not drop the list";
  screen.Key("Escape");
  EXPECT_TRUE(dropped(false));
  EXPECT_EQ(screen.Pixel(pixel_bits), 0xFFFFFFu);
  EXPECT_TRUE(FindWindow(WC_DIALOG, "Camera")) << "Escape closed the dialog, not the list";

  // Alt+Down drops it; Up and Enter choose "Genlock" again.
  screen.Key("alt+Down");
  EXPECT_TRUE(dropped(true)) << "Alt+Down did not drop the list";
  screen.Key("Up");
  screen.Key("Return");
  EXPECT_TRUE(dropped(false));
  EXPECT_TRUE(ServeUntil([&] { return screen.Pixel(pixel_bits) == genlock_bits; }, 10000));
  EXPECT_TRUE(FindWindow(WC_DIALOG, "Camera")) << "Enter closed the dialog, not the list";

  // A click on the field drops a drop-down list too; a click elsewhere in
  // the dialog closes it unchosen.
  screen.Click(Plus(*corner, layout.sync_field));
  EXPECT_TRUE(dropped(true)) << "a click on the field did not drop the list";
  screen.Click(Plus(*corner, layout.empty));
  EXPECT_TRUE(dropped(false));
  EXPECT_EQ(screen.Pixel(pixel_bits), genlock_bits);

  screen.Key("Escape");
  EXPECT_TRUE(ServeUntil([&] { return !FindWindow(WC_DIALOG, "Camera"); }, 30000));
  End();
}

// The tilt/rotate window, a small fixed-size window without a maximise box
// or a close command, comes up above the 3-D view when the user switches to
// it; clicks on its caption, its scroll arrow and its greyed maximise and
// close boxes leave it as it is, never maximised.
TEST_F(Morvane, TheTiltRotateWindowLiesAboveThe3DViewAndStaysItsSize) {
  ASSERT_NO_FATAL_FAILURE(Start());
  if (!started_) return;
  const std::filesystem::path out = DROP_DOWN_SCREENSHOTS;
  std::filesystem::create_directories(out);
  Screen& screen = *screen_;
  const std::optional<POINT> corner = screen.CornerOf(std::string([&] {
    static char title[512];
    GetWindowText(frame_, title, sizeof title);
    return title;
  }()));
  ASSERT_TRUE(corner);
  // The control bar's second button switches between the 2-D and the 3-D view.
  screen.Click(Plus(*corner, POINT{48, 57}));
  // Its caption's top line: shorter than any other window's there.
  const std::vector<std::uint32_t> captions{0x000080u, 0x808080u};
  std::optional<Screen::Line> caption;
  ASSERT_TRUE(ServeUntil([&] { return (caption = screen.FindRun(captions, 100, 200)).has_value(); }, 10000))
      << "the tilt/rotate window is not on top";
  screen.Photograph(out / "tilt_rotate_shown.png");
  const auto same = [&] {
    testing_kit::PumpUntil([] { return false; }, 500);
    const std::optional<Screen::Line> now = screen.FindRun(captions, 100, 200);
    return now && now->y == caption->y && now->left == caption->left && now->right == caption->right;
  };
  const int top = caption->y, right = caption->right;
  const struct {
    const char* what;
    POINT at;
  } kClicks[] = {
      {"its caption", POINT{caption->left + 40, top + 8}},
      {"its scroll arrow", POINT{right - 8, top + 26}},
      {"its greyed maximise box", POINT{right - 25, top + 9}},
      {"its greyed close box", POINT{right - 9, top + 9}},
  };
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.what);
    screen.Click(click.at);
    EXPECT_TRUE(same()) << "the tilt/rotate window moved, grew or went";
    char title[512] = "";
    GetWindowText(frame_, title, sizeof title);
    EXPECT_EQ(std::string(title).find("[T:"), std::string::npos) << "maximised: " << title;
  }
  screen.Photograph(out / "tilt_rotate_clicked.png");
  End();
}

}  // namespace
