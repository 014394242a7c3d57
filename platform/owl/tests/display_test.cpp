// The sample application on a real X server: the program runs under an Xvfb
// of the test's own and keeps its pictures in <build>/screenshots/owl to be
// looked at; the test checks that they were taken and what they show. Then a
// user's mouse and keys (xdotool's synthetic input) on its control bar, its
// tool tips and its menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/picture_test.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

// Last: its macros (Bool, Status, None) would change the headers above.
#include <X11/Xlib.h>

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheSampleApplicationIsShownAndPhotographed) {
  const std::filesystem::path out = OWL_SCREENSHOTS;
  if (!Photograph(OWL_DEMO, out, OWL_LSAN_SUPPRESSIONS)) return;

  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(testing_kit::PngSize(out / "frame.png", w, h));
  EXPECT_EQ(w, 760u);
  EXPECT_EQ(h, 540u);
  ASSERT_TRUE(testing_kit::PngSize(out / "frame_shown.png", w, h));
  EXPECT_EQ(w, 760u);
  for (const char* picture : {"settings.png", "print_setup.png"}) {
    SCOPED_TRACE(picture);
    ASSERT_TRUE(testing_kit::PngSize(out / picture, w, h));
    EXPECT_GT(w, 200u);
    EXPECT_GT(h, 100u);
  }
  // The printout's pages as pictures too, to be looked at.
  ASSERT_TRUE(std::filesystem::exists(out / "Beam Charts.pdf"));
  if (!std::filesystem::exists("/usr/bin/pdftoppm")) GTEST_SKIP() << "no pdftoppm";
  const testing_kit::ChildResult render = testing_kit::RunChild(
      {"/usr/bin/pdftoppm", "-r", "50", "-png", (out / "Beam Charts.pdf").string(), (out / "page").string()});
  ASSERT_EQ(render.exit_code, 0) << render.err;
  for (const char* page : {"page-1.png", "page-2.png"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(testing_kit::PngSize(out / page, w, h));
    EXPECT_EQ(w, 425u);  // Letter at 50 dpi
    EXPECT_EQ(h, 550u);
  }
}

// The X server as the test sees it: the shown top-level windows, the one
// with the keyboard, and the user's input through xdotool.
class UserScreen {
 public:
  explicit UserScreen(const std::string& name)
      : name_(name), display_(XOpenDisplay(name.c_str())), previous_(XSetErrorHandler(&IgnoreXError)) {}
  ~UserScreen() {
    if (display_) XCloseDisplay(display_);
    XSetErrorHandler(previous_);
  }
  bool open() const { return display_ != nullptr; }

  // A menu or tip may go between listing the windows and asking about one:
  // the question then fails, and that window is not shown.
  static int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

  std::vector<Window> Shown() {
    std::vector<Window> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable) shown.push_back(children[i]);
    }
    if (children) XFree(children);
    return shown;
  }

  // The shown window named `title`, 0 when none is.
  Window Named(const std::string& title) {
    for (Window w : Shown()) {
      char* name = nullptr;
      const bool same = XFetchName(display_, w, &name) && name && title == name;
      if (name) XFree(name);
      if (same) return w;
    }
    return 0;
  }

  // The shown windows other than `except` (the program's tool tips and menus).
  std::vector<Window> ShownBesides(Window except) {
    std::vector<Window> others;
    for (Window w : Shown()) {
      if (w != except) others.push_back(w);
    }
    return others;
  }

  Window Keyboard() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

  void Run(std::vector<std::string> words) {
    words.insert(words.begin(), {"/usr/bin/env", "DISPLAY=" + name_, "/usr/bin/xdotool"});
    const testing_kit::ChildResult done = testing_kit::RunChild(words);
    EXPECT_EQ(done.exit_code, 0) << done.err;
  }
  void MoveTo(POINT p) { Run({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }

  void Photograph(const std::filesystem::path& picture) {
    const testing_kit::ChildResult shot =
        testing_kit::RunChild({"/usr/bin/import", "-display", name_, "-window", "root", picture.string()});
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
  }

 private:
  std::string name_;
  ::Display* display_;
  XErrorHandler previous_;
};

// Looks at `done` every 20 ms until it holds, `limit` at most.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A click on the Grid button toggles the grid whatever the user did right
// before (each case a few rounds): rested the pointer on the Print button
// until its tip showed, the frame keeping the keyboard meanwhile (a tip
// that took it had the display send it the click's release); or pressed the
// New button and opened a menu from the keyboard before letting go, so the
// menu took the press (New is not carried out, and its press must not hold
// the bar's mouse). A tip shown, then the menu opened from the keyboard: the
// tip goes. A menu opened by Alt and its letter stays open when Alt comes
// up. The pictures go to <build>/screenshots/owl.
TEST_F(Display, ClicksRightAfterATipCountAndAnOpenedMenuTakesTheTipAway) {
  std::optional<testing_kit::XServer> x = StartXvfbOrSkip();
  if (!x) return;
  if (::access("/usr/bin/xdotool", X_OK) != 0) {
    if (testing_kit::UnderCi()) FAIL() << "xdotool is missing";
    GTEST_SKIP() << "no xdotool";
  }
  const std::filesystem::path pictures = OWL_SCREENSHOTS;
  std::filesystem::create_directories(pictures);
  testing_kit::TempDir dir("owl-input");
  const std::filesystem::path out = dir.path();
  const std::filesystem::path log = out / "log";
  std::optional<testing_kit::Process> demo =
      testing_kit::Process::Spawn({OWL_DEMO, "--out", out.string(), "--input"},
                                  testing_kit::DisplayEnvironment(*x, OWL_LSAN_SUPPRESSIONS), log.string());
  ASSERT_TRUE(demo);
  ASSERT_TRUE(testing_kit::WaitForFile(out / "input-ready", *demo, std::chrono::seconds(60)))
      << testing_kit::ReadBytes(log);
  POINT print{}, grid{}, new_chart{};
  std::istringstream(testing_kit::ReadBytes(out / "input-ready")) >> print.x >> print.y >> grid.x >> grid.y >>
      new_chart.x >> new_chart.y;
  UserScreen screen(x->display);
  ASSERT_TRUE(screen.open());
  const Window frame = screen.Named("Beam Charts");
  ASSERT_NE(frame, 0u);
  const auto carried_out = [&](const std::string& command) {
    std::istringstream commands(testing_kit::ReadBytes(out / "commands"));
    int count = 0;
    for (std::string line; std::getline(commands, line);) count += line == command;
    return count;
  };
  const auto grids = [&] { return carried_out("frame: grid"); };
  const auto tip_shown = [&] { return screen.ShownBesides(frame).size() == 1; };
  const auto nothing_over = [&] { return screen.ShownBesides(frame).empty(); };

  struct Before {
    const char* what;
    int rounds;
    std::function<void(int round)> act;
  };
  const Before cases[] = {
      {"a tip over Print", 10,
       [&](int round) {
         screen.MoveTo(print);
         ASSERT_TRUE(Within(std::chrono::seconds(5), tip_shown)) << "no tip over Print";
         EXPECT_TRUE(Within(std::chrono::seconds(1), [&] { return screen.Keyboard() == frame; }))
             << "the tip has the keyboard";
         if (round == 1) screen.Photograph(pictures / "bar_tool_tip.png");
       }},
      {"a press on New that a menu took", 3,
       [&](int round) {
         screen.MoveTo(new_chart);
         screen.Run({"mousedown", "1"});
         screen.Run({"keydown", "alt"});
         screen.Run({"key", "v"});
         const bool opened = Within(std::chrono::seconds(5), [&] { return !nothing_over(); });
         screen.Run({"keyup", "alt"});
         if (round == 1) screen.Photograph(pictures / "menu_over_pressed_button.png");
         screen.Run({"mouseup", "1"});
         ASSERT_TRUE(opened) << "Alt+V opened no menu";
         screen.Run({"key", "--delay", "80", "Escape", "Escape"});  // the menu, then the menu bar
         ASSERT_TRUE(Within(std::chrono::seconds(5), nothing_over)) << "the menu stayed open";
       }},
  };
  int toggles = 0;
  for (const Before& before : cases) {
    for (int round = 1; round <= before.rounds; ++round) {
      SCOPED_TRACE(std::string(before.what) + ", round " + std::to_string(round));
      before.act(round);
      if (HasFatalFailure()) return;
      screen.Run({"mousemove", std::to_string(grid.x), std::to_string(grid.y), "click", "1"});
      ++toggles;
      ASSERT_TRUE(Within(std::chrono::seconds(5), [&] { return grids() == toggles; }))
          << "the click did not toggle the grid (" << grids() << " toggles)";
    }
  }
  EXPECT_EQ(carried_out("frame: new"), 0) << "a press a menu took was carried out";
  screen.Photograph(pictures / "bar_clicked.png");

  screen.MoveTo(print);
  ASSERT_TRUE(Within(std::chrono::seconds(5), tip_shown)) << "no tip over Print";
  const Window tip = screen.ShownBesides(frame).front();
  screen.Run({"key", "--delay", "80", "alt"});
  screen.Run({"key", "--delay", "80", "Down"});
  EXPECT_TRUE(Within(std::chrono::seconds(5), [&] {
    const std::vector<Window> others = screen.ShownBesides(frame);
    return others.size() == 1 && others.front() != tip;  // the File menu alone
  })) << "the menu did not open, or the tip stayed over it";
  screen.Photograph(pictures / "menu_over_tool_tip.png");
  screen.Run({"key", "--delay", "80", "Escape", "Escape"});

  // Alt held while the View menu opens by its letter, let go once it shows:
  // the menu stays open, and Enter chooses its Grid (the display's keyboard
  // moving to the menu and back is no Alt pressed again).
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Within(std::chrono::seconds(5), nothing_over));
    screen.Run({"keydown", "alt"});
    screen.Run({"key", "v"});
    const bool opened = Within(std::chrono::seconds(5), [&] { return screen.ShownBesides(frame).size() == 1; });
    screen.Run({"keyup", "alt"});
    ASSERT_TRUE(opened) << "Alt+V opened no menu";
    screen.Run({"key", "Return"});
    EXPECT_TRUE(Within(std::chrono::seconds(5), [&] { return grids() == toggles + round; }))
        << "the menu closed as Alt came up (" << grids() << " toggles)";
  }

  std::ofstream(out / "done") << "done\n";
  const std::optional<int> status = demo->WaitFor(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the demo did not end\n" << testing_kit::ReadBytes(log);
  EXPECT_EQ(*status, 0) << testing_kit::ReadBytes(log);
}

}  // namespace
