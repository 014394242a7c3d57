// Morvane's drop-down lists as a user meets them: the README's run command on
// the simulated bench under an Xvfb of the test's own, the Camera dialog
// opened from the menu by keys, its "Sync Source" list dropped by a click on
// its arrow, by F4 and by Alt+Down (xdotool's synthetic input), a choice made
// by mouse and by keys, and the list closed by Escape and by a click
// outside. The pictures go to <build>/screenshots/morvane_drop_down.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/controls/dialog_styles.h"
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
  explicit Screen(const testing_kit::XServer& x) : name_(x.display), display_(XOpenDisplay(x.display.c_str())) {}
  ~Screen() {
    if (display_) XCloseDisplay(display_);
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

  void Photograph(const std::filesystem::path& picture) {
    const testing_kit::ChildResult shot =
        testing_kit::RunChild({"/usr/bin/import", "-display", name_, "-window", "root", picture.string()});
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
  }

 private:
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
};

POINT Plus(POINT corner, POINT offset) { return POINT{corner.x + offset.x, corner.y + offset.y}; }

TEST_F(Display, TheCameraDialogsListsDropAndTheirChoiceReachesTheDialog) {
  std::optional<testing_kit::XServer> x = StartXvfbOrSkip();
  if (!x) return;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  const DWORD fast_start = 1;
  RegSetValueEx(key, "FastStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fast_start), sizeof fast_start);
  RegCloseKey(key);
  const std::filesystem::path out = DROP_DOWN_SCREENSHOTS;
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("drop-down");
  std::vector<std::string> env = testing_kit::DisplayEnvironment(*x, MORVANE_LSAN_SUPPRESSIONS);
  env.push_back("MORVANE_BUILD=skip");
  env.push_back(std::string("BUILD_DIR=") + MORVANE_BUILD_DIR);
  std::optional<testing_kit::Process> run =
      testing_kit::Process::Spawn({MORVANE_RUN_COMMAND}, env, (logs / "log").string());
  ASSERT_TRUE(run);
  HWND frame = nullptr;
  // However the test ends, the dialog and the program close, and so the
  // run command and its bench end.
  struct Ending {
    HWND& frame;
    testing_kit::Process& run;
    ~Ending() {
      if (!run.Running()) return;
      if (const HWND dialog = FindWindow(WC_DIALOG, "Camera")) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      if (frame) PostMessage(frame, WM_CLOSE, 0, 0);
      run.WaitFor(std::chrono::seconds(120));
    }
  } ending{frame, *run};
  ASSERT_TRUE(ServeUntil([&] {
                frame = FindWindow(kFrameClassName, nullptr);
                return !run->Running() || (frame && IsWindowVisible(frame) && !FindWindow(kStartupClassName, nullptr));
              }) &&
              run->Running())
      << testing_kit::ReadBytes(logs / "log");
  // The motors' start shows its please-wait boxes one after another: the
  // user goes on once none has come for a while.
  int quiet = 0;
  ASSERT_TRUE(ServeUntil([&] {
    quiet = FindWindow(WC_DIALOG, nullptr) ? 0 : quiet + 1;
    return quiet >= 60 || !run->Running();
  }));
  ASSERT_TRUE(run->Running()) << testing_kit::ReadBytes(logs / "log");

  Screen screen(*x);
  ASSERT_TRUE(screen.open());
  screen.Key("alt+o");
  screen.Key("c");
  HWND dialog = nullptr;
  ASSERT_TRUE(ServeUntil(
      [&] {
        dialog = FindWindow(WC_DIALOG, "Camera");
        return dialog && IsWindowVisible(dialog);
      },
      30000));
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
  PostMessage(frame, WM_CLOSE, 0, 0);
  const std::optional<int> status = run->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the run command did not end";
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(logs / "log");
}

}  // namespace
