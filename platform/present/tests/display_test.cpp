// The SDL presenter on a real X server: the test starts its own Xvfb, runs
// present_demo against it, and checks that the window's pixels reached the
// display (read back through SDL, and grabbed from the X server's screen) and
// that synthetic SDL input became the right messages. Skips when no X server
// can be started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/present/tests/png_reader.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"
#include "testing/picture_test.h"
#include "testing/x_server.h"

// Last: its macros (Bool, Status, None) would change the headers above.
#include <X11/Xlib.h>

namespace {

using Display = testing_kit::PictureTest;

using testing_kit::DisplayEnvironment;
using testing_kit::Process;
using testing_kit::WaitForFile;
using testing_kit::XServer;

std::vector<std::string> DisplayEnvironment(const XServer& x) {
  return DisplayEnvironment(x, PRESENT_LSAN_SUPPRESSIONS);
}

using testing_kit::ReadBytes;

// Where the demo draws (present_demo.cpp), in window coordinates: its client
// area starts at (4, 23) below a caption; the window ends at (100, 80), 380 x
// 280, after starting at (40, 30), 420 x 300.
constexpr int kClientX = 4, kClientY = 23, kScreenX = 100, kScreenY = 80;

std::uint32_t RampColour(int i) {
  return (static_cast<std::uint32_t>(i) << 16) | (i % 32 == 0 ? 0xFF00u : 0u) | static_cast<std::uint32_t>(255 - i);
}

TEST_F(Display, TheDemoWindowReachesAnXServerAndItsInputComesBack) {
  std::optional<XServer> x = StartXvfbOrSkip();
  if (!x) return;

  testing_kit::TempDir dir("display");
  const std::filesystem::path out = dir.path();
  const std::vector<std::string> env = DisplayEnvironment(*x);
  std::optional<Process> demo =
      Process::Spawn({PRESENT_DEMO, "--out", out.string(), "--input"}, env, (out / "demo.log").string());
  ASSERT_TRUE(demo);
  ASSERT_TRUE(WaitForFile(out / "ready", *demo, std::chrono::seconds(60))) << ReadBytes(out / "demo.log");
  EXPECT_EQ(ReadBytes(out / "ready"), "sdl\n") << ReadBytes(out / "demo.log");

  // The X server's own screen, while the window is still up.
  std::optional<present_test::Image> root;
  if (::access("/usr/bin/import", X_OK) == 0) {
    const testing_kit::ChildResult grab = testing_kit::RunChild(
        {"/usr/bin/import", "-display", x->display, "-window", "root", (out / "root.png").string()});
    present_test::Image image;
    EXPECT_EQ(grab.exit_code, 0) << grab.err;
    if (grab.exit_code == 0 && present_test::ReadPng(out / "root.png", image)) root = image;
    EXPECT_TRUE(root.has_value());
  }
  std::ofstream(out / "go") << "go\n";
  const std::optional<int> status = demo->WaitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the demo did not end";
  EXPECT_EQ(*status, 0) << ReadBytes(out / "demo.log");

  present_test::Image layer, shown;
  ASSERT_TRUE(present_test::ReadPng(out / "layer.png", layer));
  ASSERT_TRUE(present_test::ReadPng(out / "shown.png", shown));
  ASSERT_EQ(layer.width, 380);
  ASSERT_EQ(layer.height, 280);
  ASSERT_EQ(shown.width, layer.width);
  ASSERT_EQ(shown.height, layer.height);
  EXPECT_TRUE(shown.pixels == layer.pixels) << "the display shows other pixels than the window surface";

  // The palette ramp, the ellipse, the caption, a dashed line and the text.
  for (int i : {0, 1, 32, 100, 255}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layer.At(kClientX + 10 + i, kClientY + 20), RampColour(i));
  }
  EXPECT_EQ(layer.At(kClientX + 340, kClientY + 90), 0x00C800u);
  EXPECT_EQ(layer.At(300, 6), 0x000080u);
  int dash = 0, gap = 0;
  for (int xx = kClientX + 10; xx < kClientX + 266; ++xx) {
    const std::uint32_t p = layer.At(xx, kClientY + 58);
    dash += p == 0xC80000u;
    gap += p == 0xFFFFFFu;
  }
  EXPECT_GT(dash, 100);
  EXPECT_GT(gap, 30);
  int ink = 0;
  for (int yy = kClientY + 100; yy < kClientY + 120; ++yy) {
    for (int xx = kClientX + 10; xx < kClientX + 200; ++xx) ink += (layer.At(xx, yy) & 0xC0C0C0) == 0;  // dark
  }
  EXPECT_GT(ink, 50);

  if (root) {
    for (const auto& [wx, wy] : std::vector<std::pair<int, int>>{
             {kClientX + 10 + 100, kClientY + 20}, {kClientX + 340, kClientY + 90}, {300, 6}, {0, 0}, {379, 279}}) {
      SCOPED_TRACE(testing::Message() << wx << ", " << wy);
      EXPECT_EQ(root->At(kScreenX + wx, kScreenY + wy), layer.At(wx, wy));
    }
    // Where the window was first, and where the hidden second one was, the
    // X server's black screen shows.
    EXPECT_EQ(root->At(40 + 10, 30 + 10), 0u);
    EXPECT_EQ(root->At(800, 550), 0u);
  }

  // The second window, made and pumped by a thread of its own: shown as a
  // white client area in a black border, as its thread drew it, then gone.
  present_test::Image second, second_layer;
  ASSERT_TRUE(present_test::ReadPng(out / "second.png", second));
  ASSERT_TRUE(present_test::ReadPng(out / "second_layer.png", second_layer));
  EXPECT_EQ(second.width, 200);
  EXPECT_EQ(second.height, 100);
  EXPECT_EQ(second.At(0, 0), 0u);
  EXPECT_EQ(second.At(100, 50), 0xFFFFFFu);
  EXPECT_TRUE(second.pixels == second_layer.pixels) << "the display shows other pixels than the window surface";
  EXPECT_TRUE(std::filesystem::exists(out / "second-hidden"));

  // A click at (60, 80) of the SDL window is (56, 57) in the client area.
  const std::string messages = ReadBytes(out / "messages.txt");
  for (const char* line : {
           "WM_LBUTTONDOWN 5 56 57\n",            // MK_LBUTTON | MK_SHIFT
           "WM_LBUTTONUP 4 56 57\n",              // Shift still held
           "WM_LBUTTONDBLCLK 1 56 57\n",          // the class asks for double clicks
           "WM_RBUTTONDOWN 3 56 57\n",            // the left button is still down
           "WM_MOUSEWHEEL 4287102979 100 110\n",  // -120 and MK_LBUTTON | MK_RBUTTON; screen position
           // 'F', repeat count 1, scan code 9; 0x200: its character comes
           // apart, from the display's text input
           "WM_KEYDOWN 70 1 521\n",
           "WM_CHAR 102 1 0\n",             // 'f', from text input, which names no scan code
           "WM_KEYUP 70 1 -15863\n",        // 0xC209: released, was down
           "moved 70 50 shown at 70 50\n",  // dragged by the caption from (40, 30)
           // The pointer shows the program's cursor, then the wait cursor.
           "cursor shown 0 DEMO_CURSOR by its own shape\n",
           "cursor shown 32514  by its own shape\n",
           // The second window's input, taken by its own thread: a click at
           // (50, 40) is (49, 39) inside its border (the right button still
           // down); the key gives its character there.
           "second WM_LBUTTONDOWN 3 49 39 on its thread\n",
           "second WM_LBUTTONUP 2 49 39 on its thread\n",
           "second WM_KEYDOWN 70 1 521 on its thread\n",
           "second WM_CHAR 102 1 0 on its thread\n",
       }) {
    EXPECT_NE(messages.find(line), std::string::npos) << line << "in:\n" << messages;
  }
  EXPECT_EQ(messages.find("on another thread"), std::string::npos) << messages;
}

// A program that shows two windows and writes their X windows (in hex) to
// DIR/windows, started on the X server, and a second client of that server.
struct TwoWindowProgram {
  std::optional<Process> process;
  unsigned long first = 0, second = 0;
  std::unique_ptr<::Display, int (*)(::Display*)> other{nullptr, &XCloseDisplay};
};

void StartTwoWindowProgram(const char* path, const XServer& x, const std::filesystem::path& out,
                           TwoWindowProgram& started, const std::vector<std::string>& options = {}) {
  const std::filesystem::path log = out / "log";
  std::vector<std::string> argv{path, "--out", out.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  std::optional<Process> spawned = Process::Spawn(argv, DisplayEnvironment(x), log.string());
  ASSERT_TRUE(spawned);
  started.process.emplace(std::move(*spawned));
  ASSERT_TRUE(started.process);
  ASSERT_TRUE(WaitForFile(out / "windows", *started.process, std::chrono::seconds(60))) << ReadBytes(log);
  std::istringstream(ReadBytes(out / "windows")) >> std::hex >> started.first >> started.second;
  ASSERT_NE(started.first, 0u);
  ASSERT_NE(started.second, 0u);
  started.other.reset(XOpenDisplay(x.display.c_str()));
  ASSERT_TRUE(started.other);
}

// Another X client destroys the X windows of a program's windows (as
// `xdotool windowclose` does): the program's calls on the first, drawn after
// it is gone, fail without ending it; each window is then destroyed with its
// messages, so the program carries on after the first and ends as its main
// window's WM_DESTROY says after the second.
TEST_F(Display, AWindowDestroyedByAnotherClientIsClosedAndTheProgramCarriesOn) {
  std::optional<XServer> x = StartXvfbOrSkip();
  if (!x) return;
  testing_kit::TempDir dir("gone");
  const std::filesystem::path out = dir.path();
  const std::filesystem::path log = out / "log";
  TwoWindowProgram started;
  ASSERT_NO_FATAL_FAILURE(StartTwoWindowProgram(GONE_WINDOW, *x, out, started));
  std::optional<Process>& program = started.process;
  const unsigned long tool = started.first, main_window = started.second;
  ::Display* other = started.other.get();
  XDestroyWindow(other, tool);
  XSync(other, False);
  std::ofstream(out / "tool-destroyed") << "done\n";
  ASSERT_TRUE(WaitForFile(out / "tool-gone", *program, std::chrono::seconds(60))) << ReadBytes(log);
  EXPECT_TRUE(program->Running()) << ReadBytes(log);

  XDestroyWindow(other, main_window);
  XSync(other, False);
  const std::optional<int> status = program->WaitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << ReadBytes(log);
  EXPECT_EQ(*status, 0) << ReadBytes(log);
  const std::string said = ReadBytes(log);
  EXPECT_NE(said.find("which is gone (error 9); ignored"), std::string::npos) << said;  // BadDrawable
  EXPECT_NE(said.find("destroyed by another program"), std::string::npos) << said;
}

// The X window that has the keyboard once it is `wanted` (30 s at most, or
// until the program ends).
Window AwaitXFocus(::Display* display, unsigned long wanted, Process& program) {
  Window focus = 0;
  int revert = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    XGetInputFocus(display, &focus, &revert);
    if (focus == wanted || !program.Running() || std::chrono::steady_clock::now() > deadline) return focus;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The window that has the display's keyboard goes (a modal window ends):
// with no window manager to hand the keyboard on, the program gives it to
// the window that stays, its owner, so typing still reaches the program.
TEST_F(Display, AClosedWindowHandsTheKeyboardBackToItsOwner) {
  std::optional<XServer> x = StartXvfbOrSkip();
  if (!x) return;
  testing_kit::TempDir dir("focus");
  const std::filesystem::path out = dir.path();
  const std::filesystem::path log = out / "log";
  TwoWindowProgram started;
  ASSERT_NO_FATAL_FAILURE(StartTwoWindowProgram(FOCUS_WINDOW, *x, out, started));
  std::optional<Process>& program = started.process;
  const unsigned long main_window = started.first, popup = started.second;
  ::Display* other = started.other.get();
  // As a window manager would: the pop-up takes the keyboard, and nobody
  // holds it when that window goes.
  XSetInputFocus(other, popup, RevertToNone, CurrentTime);
  XSync(other, False);
  std::ofstream(out / "go") << "go\n";
  ASSERT_TRUE(WaitForFile(out / "popup-had", *program, std::chrono::seconds(60))) << ReadBytes(log);
  EXPECT_EQ(ReadBytes(out / "popup-had"), "yes\n");

  const Window focus = AwaitXFocus(other, main_window, *program);
  EXPECT_EQ(focus, main_window) << "the keyboard went to X window " << std::hex << focus;
  std::ofstream(out / "done") << "done\n";
  const std::optional<int> status = program->WaitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << ReadBytes(log);
  EXPECT_EQ(*status, 0) << ReadBytes(log);
}

// A modal dialog keeps the keyboard: a tool tip of its disabled owner that
// shows does not take it, and the owner given the X keyboard focus (as a
// window manager would on a click) hands it to the dialog, where Escape
// arrives; nothing reaches the owner or its child.
TEST_F(Display, AModalDialogKeepsTheKeyboardFromItsDisabledOwnerAndItsToolTip) {
  std::optional<XServer> x = StartXvfbOrSkip();
  if (!x) return;
  testing_kit::TempDir dir("modal");
  const std::filesystem::path out = dir.path();
  const std::filesystem::path log = out / "log";
  TwoWindowProgram started;
  ASSERT_NO_FATAL_FAILURE(StartTwoWindowProgram(FOCUS_WINDOW, *x, out, started, {"--modal"}));
  std::optional<Process>& program = started.process;
  const unsigned long main_window = started.first, dialog = started.second;
  ::Display* other = started.other.get();
  EXPECT_EQ(ReadBytes(out / "tip-took"), "no\n") << "the tool tip or the disabled owner took the keyboard";
  XSetInputFocus(other, main_window, RevertToNone, CurrentTime);
  XSync(other, False);
  const Window focus = AwaitXFocus(other, dialog, *program);
  EXPECT_EQ(focus, dialog) << "the keyboard stayed on X window " << std::hex << focus;
  const testing_kit::ChildResult typed =
      testing_kit::RunChild({"/usr/bin/env", "DISPLAY=" + x->display, "/usr/bin/xdotool", "key", "Escape"});
  EXPECT_EQ(typed.exit_code, 0) << typed.err;
  std::ofstream(out / "go") << "go\n";
  const std::optional<int> status = program->WaitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << ReadBytes(log);
  EXPECT_EQ(*status, 0) << ReadBytes(log);
  EXPECT_EQ(ReadBytes(out / "keys"), "field 27\n");
}

// The user-interface layer's sample dialog (every kind of control), a frame
// whose menu bar has a pop-up open, a message box and the file chooser,
// shown on an X server and kept as PNGs in the build folder (screenshots/ui)
// to be looked at.
TEST_F(Display, TheUiGalleryIsShownAndPhotographed) {
  std::optional<XServer> x = StartXvfbOrSkip();
  if (!x) return;
  const std::filesystem::path out = UI_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const std::vector<std::string> env = DisplayEnvironment(*x);
  testing_kit::TempDir logs("gallery");
  std::optional<Process> gallery = Process::Spawn({UI_GALLERY, "--out", out.string()}, env, (logs / "log").string());
  ASSERT_TRUE(gallery);
  const std::optional<int> status = gallery->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the gallery did not end";
  EXPECT_EQ(*status, 0) << ReadBytes(logs / "log");
  EXPECT_EQ(ReadBytes(out / "ready"), "sdl\n") << ReadBytes(logs / "log");

  present_test::Image dialog, shown, menu, box, chooser;
  ASSERT_TRUE(present_test::ReadPng(out / "dialog.png", dialog));
  ASSERT_TRUE(present_test::ReadPng(out / "dialog_shown.png", shown));
  ASSERT_TRUE(present_test::ReadPng(out / "menu.png", menu));
  ASSERT_TRUE(present_test::ReadPng(out / "message_box.png", box));
  ASSERT_TRUE(present_test::ReadPng(out / "open_dialog.png", chooser));
  // What the display showed is what the dialog painted.
  ASSERT_EQ(shown.width, dialog.width);
  ASSERT_EQ(shown.height, dialog.height);
  EXPECT_TRUE(shown.pixels == dialog.pixels) << "the display shows other pixels than the dialog's surface";
  // Each is a captioned window: the active caption's blue along the top, the
  // button face below; the menu has its highlighted items.
  for (const present_test::Image* image : {&dialog, &box, &chooser}) {
    EXPECT_GT(image->width, 200);
    EXPECT_EQ(image->At(image->width / 2, 5), 0x000080u);
    EXPECT_EQ(image->At(image->width - 10, image->height - 6), 0xC0C0C0u);
  }
  int highlighted = 0;
  for (std::uint32_t p : menu.pixels) highlighted += p == 0x000080u;
  EXPECT_GT(highlighted, 1000);  // the caption and the two lit items
}

}  // namespace
