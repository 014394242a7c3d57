// Printing in the program morvane as a user meets it: the real program on the
// simulated bench under an Xvfb of the test's own, driven by synthetic keys
// and clicks (xdotool). After a short M2 run it prints from File > Print...
// and from the print button of the M2 bar, with a fresh home whose system
// profile was never written: the PDF pages land in the user's documents
// folder, and poppler renders them (kept under <build>/screenshots/morvane).
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/shell/main_frame.h"
#include "platform/win/windows.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/morvane/bench_process.h"
#include "testing/picture_test.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace program_print {
namespace {

using Display = testing_kit::PictureTest;

constexpr DWORD kBound = 240000;  // ms for one stage of the run

// Serves this thread's windows until `done` holds, at most `bound` ms.
bool ServeUntil(const std::function<bool()>& done, DWORD bound = kBound) {
  for (DWORD waited = 0; waited < bound; waited += 50) {
    if (testing_kit::PumpUntil(done, 50)) return true;
  }
  return done();
}

std::string Caption(HWND window) {
  char text[512] = "";
  GetWindowText(window, text, sizeof text);
  return text;
}

// The frame number in the main window's caption ("... - [Frame 7]").
int CaptionFrame(HWND frame) {
  const std::string caption = Caption(frame);
  const std::size_t at = caption.rfind("[Frame ");
  return at == std::string::npos ? 0 : std::atoi(caption.c_str() + at + 7);
}

// Serves this thread's windows until `done` holds while the run in `frame`
// goes on: it fails only once the caption's frame number has stood still for
// `kBound` ms, however slow a loaded machine makes each frame. When two more
// frames came and `done` still does not hold, `again` runs (a key the
// program never saw is pressed again).
bool ServeWhileTheRunMoves(HWND frame, const std::function<bool()>& done, const std::function<void()>& again) {
  int last = CaptionFrame(frame);
  int asked_at = last;
  for (DWORD still = 0; still < kBound; still += 50) {
    if (testing_kit::PumpUntil(done, 50)) return true;
    const int now = CaptionFrame(frame);
    if (now != last) {
      last = now;
      still = 0;
    }
    if (now >= asked_at + 2) {
      again();
      asked_at = now;
    }
  }
  return done();
}

// The PDF files in `folder`.
std::vector<std::filesystem::path> Pdfs(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  return files;
}

// A binary PPM (P6) page as pdftoppm writes it.
struct Page {
  int width = 0, height = 0;
  std::string pixels;
};

bool ReadPpm(const std::filesystem::path& path, Page& page) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> page.width >> page.height >> max;
  in.get();
  if (magic != "P6" || max != 255 || page.width <= 0 || page.height <= 0) return false;
  page.pixels.assign(static_cast<std::size_t>(page.width) * page.height * 3, '\0');
  in.read(page.pixels.data(), static_cast<std::streamsize>(page.pixels.size()));
  return static_cast<bool>(in);
}

// Pixels of the page that are neither grey nor white: the false-colour beam.
int ColouredPixels(const Page& page) {
  int coloured = 0;
  for (std::size_t i = 0; i + 2 < page.pixels.size(); i += 3) {
    const int r = static_cast<unsigned char>(page.pixels[i]);
    const int g = static_cast<unsigned char>(page.pixels[i + 1]);
    const int b = static_cast<unsigned char>(page.pixels[i + 2]);
    if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++coloured;
  }
  return coloured;
}

// Dark pixels (text and rules) in the rows from `top` to `bottom` (fractions of the page).
int DarkPixels(const Page& page, double top, double bottom) {
  int dark = 0;
  for (int y = static_cast<int>(top * page.height); y < static_cast<int>(bottom * page.height); ++y) {
    for (int x = 0; x < page.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * page.width + x) * 3;
      if (static_cast<unsigned char>(page.pixels[i]) < 80 && static_cast<unsigned char>(page.pixels[i + 1]) < 80 &&
          static_cast<unsigned char>(page.pixels[i + 2]) < 80)
        ++dark;
    }
  }
  return dark;
}

class Xdo {
 public:
  explicit Xdo(std::string display) : display_(std::move(display)) {}
  // Runs xdotool with `args` on the test's display.
  bool operator()(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/env", "DISPLAY=" + display_, "/usr/bin/xdotool"});
    return testing_kit::RunChild(args).exit_code == 0;
  }
  // The X geometry of the top-level window named exactly `name`: x, y.
  std::optional<std::pair<int, int>> Place(const std::string& name) const {
    std::string pattern = "^";
    for (const char c : name) {
      if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
      pattern += c;
    }
    const testing_kit::ChildResult found = testing_kit::RunChild(
        {"/usr/bin/env", "DISPLAY=" + display_, "/usr/bin/xdotool", "search", "--name", pattern + "$"});
    if (found.exit_code != 0 || found.out.empty()) return std::nullopt;
    const std::string id = found.out.substr(0, found.out.find('\n'));
    const testing_kit::ChildResult geometry = testing_kit::RunChild(
        {"/usr/bin/env", "DISPLAY=" + display_, "/usr/bin/xdotool", "getwindowgeometry", "--shell", id});
    const std::size_t x = geometry.out.find("X="), y = geometry.out.find("Y=");
    if (x == std::string::npos || y == std::string::npos) return std::nullopt;
    return std::make_pair(std::atoi(geometry.out.c_str() + x + 2), std::atoi(geometry.out.c_str() + y + 2));
  }

 private:
  std::string display_;
};

TEST_F(Display, PrintFromTheMenuAndTheBarPutsRenderablePagesInTheDocumentsFolder) {
  std::optional<testing_kit::XServer> x = StartXvfbOrSkip();
  if (!x) return;
  if (::access("/usr/bin/xdotool", X_OK) != 0 || ::access("/usr/bin/pdftoppm", X_OK) != 0) {
    if (testing_kit::UnderCi()) FAIL() << "xdotool and pdftoppm are needed";
    GTEST_SKIP() << "no xdotool or pdftoppm";
  }
  testing_kit::SetMorvaneFastStart();
  testing_kit::TempDir logs("print");
  // A user's home with a documents folder; no printer was ever set up.
  const std::filesystem::path home = logs / "home";
  const std::filesystem::path documents = home / "Documents";
  std::filesystem::create_directories(documents);
  std::vector<std::string> env;
  for (const std::string& entry : testing_kit::DisplayEnvironment(*x, MORVANE_LSAN_SUPPRESSIONS)) {
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0) env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());

  std::ofstream(logs / "beam-sim.ini") << "[Camera]\nReadNoise=0\n" << testing_kit::kFastMotors;
  std::optional<testing_kit::Process> bench =
      testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, logs / "beam-sim.ini", logs / "bench.log");
  ASSERT_TRUE(bench) << testing_kit::ReadBytes(logs / "bench.log");
  std::optional<testing_kit::Process> program =
      testing_kit::Process::Spawn({MORVANE_PROGRAM}, env, (logs / "log").string());
  ASSERT_TRUE(program);
  const auto log = [&] { return testing_kit::ReadBytes(logs / "log"); };
  HWND frame = nullptr;
  ASSERT_TRUE(ServeUntil([&] {
    frame = FindWindow(kFrameClassName, nullptr);
    return !program->Running() || (frame && IsWindowVisible(frame) && !FindWindow(kStartupClassName, nullptr));
  }));
  ASSERT_TRUE(program->Running()) << log();
  const Xdo xdo(x->display);
  // The X window may be named a moment after the layer shows it, and the
  // caption may change meanwhile: asked until the two agree.
  std::optional<std::pair<int, int>> main_place;
  ASSERT_TRUE(ServeUntil([&] { return (main_place = xdo.Place(Caption(frame))).has_value(); })) << Caption(frame);
  const auto [left, top] = *main_place;
  // Keys go to the window under the pointer.
  ASSERT_TRUE(xdo({"mousemove", std::to_string(left + 600), std::to_string(top + 400)}));

  const auto click = [&](std::pair<int, int> at, std::pair<int, int> offset) {
    return xdo({"mousemove", std::to_string(at.first + offset.first), std::to_string(at.second + offset.second),
                "click", "1"});
  };

  // "S&tart!" once the motors are up (until then it is refused), and
  // "S&top!" with "End" once the run has frames enough for a fit.
  ASSERT_TRUE(ServeUntil([&] {
    if (CaptionFrame(frame) > 0) return true;
    xdo({"key", "alt+t"});
    testing_kit::PumpUntil([&] { return CaptionFrame(frame) > 0; }, 3000);
    return CaptionFrame(frame) > 0;
  })) << log();
  ASSERT_TRUE(ServeUntil([&] { return CaptionFrame(frame) >= 9; })) << Caption(frame);
  // "S&top!" asks once the run's loop takes the command, between its frames.
  const auto stop = [&] { xdo({"key", "alt+t"}); };
  stop();
  ASSERT_TRUE(ServeWhileTheRunMoves(
      frame, [] { return FindWindow(nullptr, "Abort, End") != nullptr; }, stop))
      << log();
  testing_kit::PumpUntil([] { return false; }, 1000);
  const std::optional<std::pair<int, int>> stop_place = xdo.Place("Abort, End");
  ASSERT_TRUE(stop_place);
  ASSERT_TRUE(click(*stop_place, {307, 111}));  // "End"
  ASSERT_TRUE(ServeUntil([] { return FindWindow(nullptr, "Abort, End") == nullptr; }));

  // File > Print...: results, beam image, the current frame only; OK.
  HWND dialog = nullptr;
  ASSERT_TRUE(ServeUntil([&] {
    xdo({"key", "alt+f", "p"});
    testing_kit::PumpUntil([&] { return (dialog = FindWindow(nullptr, "PRINT")) != nullptr; }, 3000);
    if (!dialog) xdo({"key", "Escape", "Escape"});
    return dialog != nullptr;
  })) << log();
  testing_kit::PumpUntil([] { return false; }, 1000);
  const std::optional<std::pair<int, int>> dialog_place = xdo.Place("PRINT");
  ASSERT_TRUE(dialog_place);
  // "Results", "Beam Image(s)", "Current Frame Only", then "OK".
  for (const std::pair<int, int>& offset : {std::pair{50, 169}, std::pair{50, 193}, std::pair{50, 216}})
    ASSERT_TRUE(click(*dialog_place, offset));
  testing_kit::PumpUntil([] { return false; }, 500);
  const std::string ticked = (std::filesystem::path(MORVANE_SCREENSHOTS) / "print_dialog_ticked.png").string();
  std::filesystem::create_directories(MORVANE_SCREENSHOTS);
  testing_kit::RunChild({"/usr/bin/import", "-display", x->display, "-window", "root", ticked});
  ASSERT_TRUE(click(*dialog_place, {347, 59}));
  ASSERT_TRUE(ServeUntil([&] { return !Pdfs(documents).empty() || !program->Running(); }))
      << "no page from the menu's print\n"
      << log();
  ASSERT_TRUE(ServeUntil([&] { return FindWindow(nullptr, "Printing") == nullptr; }));

  // The print button of the M2 bar (beside the frame buttons) prints the same.
  testing_kit::PumpUntil([] { return false; }, 1000);
  ASSERT_TRUE(click({left, top}, {569, 56}));
  ASSERT_TRUE(ServeUntil([&] { return Pdfs(documents).size() >= 2 || !program->Running(); }))
      << "no page from the bar's print button\n"
      << log();
  ASSERT_TRUE(ServeUntil([&] { return FindWindow(nullptr, "Printing") == nullptr; }));
  PostMessage(frame, WM_CLOSE, 0, 0);
  // Leaving asks whether to keep the settings or the run: whatever it asks, no.
  ServeUntil(
      [&] {
        if (!program->Running()) return true;
        xdo({"key", "n"});
        return testing_kit::PumpUntil([&] { return !program->Running(); }, 2000);
      },
      60000);

  // Each page renders and shows the frame's picture in colour and the results below it.
  const std::filesystem::path out = MORVANE_SCREENSHOTS;
  std::filesystem::create_directories(out);
  int index = 0;
  for (const std::filesystem::path& pdf : Pdfs(documents)) {
    SCOPED_TRACE(pdf.string());
    const std::string base = (out / ("printed_" + std::to_string(++index))).string();
    const testing_kit::ChildResult png =
        testing_kit::RunChild({"/usr/bin/pdftoppm", "-r", "60", "-png", "-singlefile", pdf.string(), base});
    EXPECT_EQ(png.exit_code, 0) << png.err;
    const testing_kit::ChildResult ppm =
        testing_kit::RunChild({"/usr/bin/pdftoppm", "-r", "30", "-singlefile", pdf.string(), (logs / "page").string()});
    ASSERT_EQ(ppm.exit_code, 0) << ppm.err;
    Page page;
    ASSERT_TRUE(ReadPpm(logs / "page.ppm", page));
    EXPECT_GT(ColouredPixels(page), 50) << "the beam picture";
    EXPECT_GT(DarkPixels(page, 0.45, 0.9), 30) << "the results table";
  }
  EXPECT_EQ(index, 2);
}

// Help > Contents opens the shipped help document with the desktop's viewer
// (a stand-in xdg-open that notes what it was given); with no viewer to
// start, a box says where the document is (help_no_viewer.png).
TEST_F(Display, HelpOpensTheHelpDocumentOrSaysWhereItIs) {
  std::optional<testing_kit::XServer> x = StartXvfbOrSkip();
  if (!x) return;
  if (::access("/usr/bin/xdotool", X_OK) != 0) {
    if (testing_kit::UnderCi()) FAIL() << "xdotool is needed";
    GTEST_SKIP() << "no xdotool";
  }
  testing_kit::SetMorvaneFastStart();
  testing_kit::TempDir logs("help");
  const std::filesystem::path viewer = logs / "bin" / "xdg-open";
  std::filesystem::create_directories(viewer.parent_path());
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << (logs / "opened").string() << "\"\n";
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  std::vector<std::string> env;
  for (const std::string& entry : testing_kit::DisplayEnvironment(*x, MORVANE_LSAN_SUPPRESSIONS)) {
    if (entry.rfind("PATH=", 0) != 0) env.push_back(entry);
  }
  env.push_back("PATH=" + viewer.parent_path().string() + ":/usr/bin:/bin");

  std::ofstream(logs / "beam-sim.ini") << "[Camera]\nReadNoise=0\n" << testing_kit::kFastMotors;
  std::optional<testing_kit::Process> bench =
      testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, logs / "beam-sim.ini", logs / "bench.log");
  ASSERT_TRUE(bench) << testing_kit::ReadBytes(logs / "bench.log");
  std::optional<testing_kit::Process> program =
      testing_kit::Process::Spawn({MORVANE_PROGRAM}, env, (logs / "log").string());
  ASSERT_TRUE(program);
  const auto log = [&] { return testing_kit::ReadBytes(logs / "log"); };
  HWND frame = nullptr;
  ASSERT_TRUE(ServeUntil([&] {
    frame = FindWindow(kFrameClassName, nullptr);
    return !program->Running() || (frame && IsWindowVisible(frame) && !FindWindow(kStartupClassName, nullptr));
  }));
  ASSERT_TRUE(program->Running()) << log();
  const Xdo xdo(x->display);
  // The X window may be named a moment after the layer shows it, and the
  // caption may change meanwhile: asked until the two agree.
  std::optional<std::pair<int, int>> main_place;
  ASSERT_TRUE(ServeUntil([&] { return (main_place = xdo.Place(Caption(frame))).has_value(); }, 30000))
      << Caption(frame);
  ASSERT_TRUE(xdo({"mousemove", std::to_string(main_place->first + 600), std::to_string(main_place->second + 400)}));
  // Menu commands are refused while the motors start: asked until it opens.
  const std::string document = (std::filesystem::path(MORVANE_PROGRAM_DIR) / "help" / "m2_help.html").string();
  ASSERT_TRUE(ServeUntil([&] {
    xdo({"key", "alt+h", "c"});
    testing_kit::PumpUntil([&] { return !testing_kit::ReadBytes(logs / "opened").empty(); }, 3000);
    if (testing_kit::ReadBytes(logs / "opened").empty()) xdo({"key", "Escape", "Escape"});
    return !testing_kit::ReadBytes(logs / "opened").empty();
  })) << log();
  EXPECT_EQ(testing_kit::ReadBytes(logs / "opened"), document + "\n");

  // No viewer now: the box names the document.
  std::filesystem::remove(viewer);
  HWND box = nullptr;
  const bool told = ServeUntil(
      [&] {
        xdo({"key", "alt+h", "c"});
        testing_kit::PumpUntil([&] { return (box = FindWindow(nullptr, "Help")) != nullptr; }, 3000);
        return box != nullptr;
      },
      30000);
  testing_kit::PumpUntil([] { return false; }, 1000);
  const std::filesystem::path out = MORVANE_SCREENSHOTS;
  std::filesystem::create_directories(out);
  const testing_kit::ChildResult shot = testing_kit::RunChild(
      {"/usr/bin/import", "-display", x->display, "-window", "root", (out / "help_no_viewer.png").string()});
  EXPECT_EQ(shot.exit_code, 0) << shot.err;
  ASSERT_TRUE(told) << log();
  xdo({"key", "Return"});
  ASSERT_TRUE(ServeUntil([] { return FindWindow(nullptr, "Help") == nullptr; }, 30000));
}

}  // namespace
}  // namespace program_print
