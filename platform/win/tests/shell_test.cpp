// ShellExecute, WinHelp and HtmlHelp: recorded by a handler, and the default
// that opens an existing document with the desktop's viewer.
#include "platform/win/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/windows.h"
#include "testing/scripted_shell.h"
#include "testing/temp_dir.h"

namespace {

std::uintptr_t Result(HINSTANCE instance) { return reinterpret_cast<std::uintptr_t>(instance); }

TEST(Shell, CallsGoToTheHandlerWithWhatTheyAsked) {
  testing_kit::RecordedShell shell;
  EXPECT_GT(
      Result(ShellExecute(nullptr, "open", "C:\\m2\\Zentra Operator's Manual.pdf", nullptr, nullptr, SW_SHOWNORMAL)),
      32u);
  EXPECT_TRUE(WinHelp(nullptr, "help/m2_help.hlp", HELP_CONTEXT, 17000));
  HH_POPUP popup{52, nullptr, 7, nullptr, {300, 200}, 0xFFFFFFFF, 0xFFFFFFFF, {-1, -1, -1, -1}, nullptr};
  EXPECT_EQ(HtmlHelp(nullptr, "app.chm::/popups.txt", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup)),
            nullptr);
  HtmlHelp(nullptr, "app.chm", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>("intro.htm"));
  const std::vector<winlayer::ShellRequest> calls = shell.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, winlayer::ShellRequest::Kind::kShellExecute);
  EXPECT_EQ(calls[0].operation, "open");
  EXPECT_EQ(calls[0].file, "C:\\m2\\Zentra Operator's Manual.pdf");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(calls[1].kind, winlayer::ShellRequest::Kind::kWinHelp);
  EXPECT_EQ(calls[1].command, HELP_CONTEXT);
  EXPECT_EQ(calls[1].data, 17000u);
  EXPECT_EQ(calls[2].command, HH_DISPLAY_TEXT_POPUP);
  EXPECT_EQ(calls[2].data, 7u);
  EXPECT_EQ(calls[2].popup_point.x, 300);
  EXPECT_EQ(calls[3].file, "app.chm::intro.htm");
  shell.Fail();
  EXPECT_FALSE(WinHelp(nullptr, "help/m2_help.hlp", HELP_CONTENTS, 0));
}

// Sets an environment variable for the test's span.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Shell, TheDefaultOpensOnlyExistingDocumentsWithTheViewerOnADesktop) {
  testing_kit::TempDir dir("shell");
  // A viewer of our own stands in for xdg-open: it writes what it was given.
  const std::filesystem::path viewer = dir / "xdg-open";
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir / "opened").string() << "\"\n";
  ::chmod(viewer.c_str(), 0700);
  const std::filesystem::path manual = dir / "manual.pdf";
  std::ofstream(manual) << "%PDF";
  ScopedEnv path("PATH", dir.path().string());
  ScopedEnv display("DISPLAY", ":99");
  ScopedEnv presenter("WIN_LAYER_PRESENTER", "sdl");

  EXPECT_EQ(Result(ShellExecute(nullptr, "open", "missing.pdf", nullptr, dir.path().c_str(), SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_FNF));
  EXPECT_EQ(Result(ShellExecute(nullptr, "print", "manual.pdf", nullptr, dir.path().c_str(), SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_NOASSOC));  // only "open" is carried out
  EXPECT_GT(Result(ShellExecute(nullptr, nullptr, "manual.pdf", "--ignored", dir.path().c_str(), SW_SHOW)), 32u);
  // The viewer runs on its own; wait for what it wrote.
  std::string opened;
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    std::ifstream in(dir / "opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, manual.string());  // the absolute path alone, no parameters
  {
    ScopedEnv headless("WIN_LAYER_PRESENTER", "headless");
    EXPECT_EQ(Result(ShellExecute(nullptr, "open", "manual.pdf", nullptr, dir.path().c_str(), SW_SHOW)),
              static_cast<std::uintptr_t>(SE_ERR_NOASSOC));
  }
  EXPECT_TRUE(WinHelp(nullptr, "nothing.hlp", HELP_QUIT, 0));  // quitting always succeeds
  EXPECT_FALSE(WinHelp(nullptr, "nothing.hlp", HELP_CONTENTS, 0));
  // A help file's HTML form beside it opens in its place.
  std::filesystem::remove(dir / "opened");
  const std::filesystem::path html = dir / "m2_help.html";
  std::ofstream(html) << "<html></html>";
  EXPECT_TRUE(WinHelp(nullptr, (dir / "m2_help.hlp").c_str(), HELP_CONTENTS, 0));
  opened.clear();
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    std::ifstream in(dir / "opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, html.string());
}

}  // namespace
