// The program morvane as a user starts it: a second start brings the running
// copy forward and ends, companion copies run beside it, no display is said
// and refused, and the README's run command shows Morvane on the simulated
// bench under an Xvfb of the test's own, photographed into
// <build>/screenshots/morvane, and ends the bench with it.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "morvane/shell/main_frame.h"
#include "morvane/shell/start_rules.h"
#include "platform/win/windows.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/morvane/bench_process.h"
#include "testing/temp_dir.h"
#include "testing/picture_test.h"
#include "testing/x_server.h"

namespace {

using Display = testing_kit::PictureTest;

constexpr DWORD kBound = 120000;  // ms; each start takes a few seconds at most

// Sets (or, with null, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

LRESULT PlainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A top-level window of a class that a second start looks for.
HWND MakeWindow(const char* class_name, DWORD style, HWND owner = nullptr) {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = PlainProcedure;
  window_class.lpszClassName = class_name;
  RegisterClass(&window_class);  // once per class; later calls fail harmlessly
  return CreateWindow(class_name, class_name, style, 10, 10, 300, 200, owner, nullptr, nullptr, nullptr);
}

// Starts morvane without a display; killed when the object goes.
std::optional<testing_kit::Process> StartHeadless(std::vector<std::string> args, const std::string& log) {
  args.insert(args.begin(), MORVANE_PROGRAM);
  return testing_kit::Process::Spawn(args, testing_kit::HeadlessEnvironment(), log);
}

// Serves this thread's windows until `done` holds (asked at least every
// 50 ms: another process's progress wakes nothing here), at most `bound` ms.
bool ServeUntil(const std::function<bool()>& done, DWORD bound = kBound) {
  for (DWORD waited = 0; waited < bound; waited += 50) {
    if (testing_kit::PumpUntil(done, 50)) return true;
  }
  return done();
}

// Serves this thread's windows until the process ends; its exit status.
std::optional<int> ServeUntilEnded(testing_kit::Process& process) {
  if (!ServeUntil([&] { return !process.Running(); })) return std::nullopt;
  return process.WaitFor(std::chrono::milliseconds(0));
}

std::optional<int> RunHeadless(std::vector<std::string> args) {
  testing_kit::TempDir logs("morvane");
  std::optional<testing_kit::Process> process = StartHeadless(std::move(args), (logs / "log").string());
  if (!process) return std::nullopt;
  const std::optional<int> status = ServeUntilEnded(*process);
  if (status != 0) ADD_FAILURE() << testing_kit::ReadBytes(logs / "log");
  return status;
}

TEST(Program, ASecondStartBringsTheRunningCopysActivePopupForwardAndEnds) {
  const HWND frame = MakeWindow(kFrameClassName, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND dialog = MakeWindow("SettingsDialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, frame);
  ASSERT_TRUE(frame && dialog);
  SetActiveWindow(dialog);
  ShowWindow(dialog, SW_MINIMIZE);
  SetActiveWindow(frame);
  ASSERT_TRUE(IsIconic(dialog));
  ASSERT_EQ(GetLastActivePopup(frame), dialog);
  EXPECT_EQ(RunHeadless({}), 0);
  EXPECT_FALSE(IsIconic(dialog)) << "restored";
  EXPECT_TRUE(IsWindowVisible(dialog));
  DestroyWindow(dialog);
  DestroyWindow(frame);
}

TEST(Program, AStartingCopysSplashOrTheMutexEndsASecondStart) {
  const HWND splash = MakeWindow(kStartupClassName, WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(splash);
  EXPECT_EQ(RunHeadless({}), 0);
  DestroyWindow(splash);
  const HANDLE mutex = CreateMutex(nullptr, FALSE, morvane::shell::kInstanceMutexName);
  ASSERT_TRUE(mutex);
  EXPECT_EQ(RunHeadless({}), 0);
  CloseHandle(mutex);
}

TEST(Program, CompanionCopiesRunBesideARunningOneWithTheirSerialAndNoMutex) {
  // An ordinary copy "runs": its mutex exists.
  const HANDLE mutex = CreateMutex(nullptr, FALSE, morvane::shell::kInstanceMutexName);
  ASSERT_TRUE(mutex);
  testing_kit::TempDir logs("companion");
  std::optional<testing_kit::Process> child = StartHeadless({"/heliVEX", "#0042"}, (logs / "log").string());
  ASSERT_TRUE(child);
  HWND frame = nullptr;
  const bool shown = ServeUntil([&] {
    frame = FindWindow(kFrameClassName, nullptr);
    return !child->Running() || (frame && IsWindowVisible(frame));
  });
  ASSERT_TRUE(shown && child->Running()) << testing_kit::ReadBytes(logs / "log");
  char caption[256] = "";
  GetWindowText(frame, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find(" Camera serial # 42    "), std::string::npos) << caption;
  CloseHandle(mutex);
  const HANDLE taken = OpenMutex(MUTEX_ALL_ACCESS, FALSE, morvane::shell::kInstanceMutexName);
  EXPECT_EQ(taken, nullptr) << "a companion copy makes no mutex";
  if (taken) CloseHandle(taken);
  PostMessage(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(ServeUntilEnded(*child), 0) << testing_kit::ReadBytes(logs / "log");
}

TEST(Program, AFloatingPointErrorSignalReachesTheProgramsHandler) {
  testing_kit::TempDir logs("fpe");
  std::optional<testing_kit::Process> child = StartHeadless({}, (logs / "log").string());
  ASSERT_TRUE(child);
  const bool shown = ServeUntil([&] {
    const HWND frame = FindWindow(kFrameClassName, nullptr);
    return !child->Running() || (frame && IsWindowVisible(frame));
  });
  ASSERT_TRUE(shown && child->Running()) << testing_kit::ReadBytes(logs / "log");
  ASSERT_EQ(::kill(child->Pid(), SIGFPE), 0);
  ASSERT_TRUE(ServeUntil([&] { return !child->Running(); }));
  EXPECT_NE(testing_kit::ReadBytes(logs / "log").find("Morvane: arithmetic fault"), std::string::npos)
      << testing_kit::ReadBytes(logs / "log");
}

TEST(Program, AFileOnTheCommandLineThatCannotBeReadGetsTheFileChecksMessage) {
  testing_kit::TempDir logs("unreadable");
  const std::string file = (logs / "notes.dat").string();
  testing_kit::WriteBytes(logs / "notes.dat", "just some text, no frames\n");
  std::optional<testing_kit::Process> child = StartHeadless({file}, (logs / "log").string());
  ASSERT_TRUE(child);
  // Without a display the program writes its message boxes to its log: the
  // check's box, captioned with the file's name.
  const std::string expected = file + ": This is not a valid Zentra data file.";
  const bool told = ServeUntil(
      [&] { return !child->Running() || testing_kit::ReadBytes(logs / "log").find(expected) != std::string::npos; });
  EXPECT_TRUE(told && child->Running()) << testing_kit::ReadBytes(logs / "log");
}

TEST(Program, WithoutADisplayTheProgramAndTheRunCommandSaySoAndFail) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv presenter("WIN_LAYER_PRESENTER", nullptr);
  const testing_kit::ChildResult program = testing_kit::RunChild({MORVANE_PROGRAM});
  EXPECT_EQ(program.exit_code, 2);
  EXPECT_NE(program.err.find("no display"), std::string::npos) << program.err;
  ScopedEnv build("MORVANE_BUILD", "skip");
  const testing_kit::ChildResult command = testing_kit::RunChild({MORVANE_RUN_COMMAND});
  EXPECT_EQ(command.exit_code, 2);
  EXPECT_NE(command.err.find("no display"), std::string::npos) << command.err;
}

TEST_F(Display, TheRunCommandShowsMorvaneOnTheBenchAndEndsTheBenchWithIt) {
  std::optional<testing_kit::XServer> x = StartXvfbOrSkip();
  if (!x) return;
  // The motors start with the bar, on the bench's table: without the run to
  // the far limit switch (FastStart), so the start takes seconds.
  testing_kit::SetMorvaneFastStart();
  const std::filesystem::path out = MORVANE_SCREENSHOTS;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  testing_kit::TempDir logs("run-morvane");
  std::vector<std::string> env = testing_kit::DisplayEnvironment(*x, MORVANE_LSAN_SUPPRESSIONS);
  env.push_back("MORVANE_BUILD=skip");
  env.push_back(std::string("BUILD_DIR=") + MORVANE_BUILD_DIR);
  std::optional<testing_kit::Process> run =
      testing_kit::Process::Spawn({MORVANE_RUN_COMMAND}, env, (logs / "log").string());
  ASSERT_TRUE(run);
  HWND frame = nullptr;
  const bool shown = ServeUntil([&] {
    frame = FindWindow(kFrameClassName, nullptr);
    return !run->Running() || (frame && IsWindowVisible(frame) && !FindWindow(kStartupClassName, nullptr));
  });
  ASSERT_TRUE(shown && run->Running()) << testing_kit::ReadBytes(logs / "log");
  char caption[256] = "";
  GetWindowText(frame, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find(" - "), std::string::npos) << caption;
  // Let the display catch up with the first paint, then photograph the screen.
  testing_kit::PumpUntil([] { return false; }, 1500);
  const std::string picture = (out / "main.png").string();
  const testing_kit::ChildResult shot =
      testing_kit::RunChild({"/usr/bin/import", "-display", x->display, "-window", "root", picture});
  EXPECT_EQ(shot.exit_code, 0) << shot.err;
  std::uint32_t w = 0, h = 0;
  EXPECT_TRUE(testing_kit::PngSize(picture, w, h));
  EXPECT_EQ(w, 1280u);
  EXPECT_EQ(h, 1024u);

  PostMessage(frame, WM_CLOSE, 0, 0);
  const std::optional<int> status = run->WaitFor(std::chrono::seconds(120));
  ASSERT_TRUE(status.has_value()) << "the run command did not end";
  const std::string log = testing_kit::ReadBytes(logs / "log");
  EXPECT_EQ(*status, 0) << log;
  // The bench it started is gone.
  const std::size_t at = log.find("bench started (pid ");
  ASSERT_NE(at, std::string::npos) << log;
  const pid_t bench = static_cast<pid_t>(std::atol(log.c_str() + at + 19));
  ASSERT_GT(bench, 0);
  EXPECT_EQ(::kill(bench, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_NE(log.find("bench stopped"), std::string::npos) << log;

  // The splash window, gone too soon to catch above, on its own.
  std::optional<testing_kit::Process> splash = testing_kit::Process::Spawn(
      {SPLASH_DISPLAY, "--out", out.string()}, testing_kit::DisplayEnvironment(*x, MORVANE_LSAN_SUPPRESSIONS),
      (logs / "splash").string());
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->WaitFor(std::chrono::seconds(120)), 0) << testing_kit::ReadBytes(logs / "splash");
  EXPECT_EQ(testing_kit::ReadBytes(out / "ready"), "sdl\n");
  ASSERT_TRUE(testing_kit::PngSize(out / "splash.png", w, h));
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(h, 196u);
}

}  // namespace
