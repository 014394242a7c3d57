// ShellExecute, WinHelp and HtmlHelp: recorded by a handler, the default
// that opens an existing document with the desktop's viewer, and "open" on a
// program, which starts it.
#include "platform/win/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // A topic opens the document at the section of that number.
  std::filesystem::remove(dir / "opened");
  const std::filesystem::path spaced = dir / "my help";
  std::filesystem::create_directory(spaced);
  std::ofstream(spaced / "m2_help.html") << "<html></html>";
  EXPECT_TRUE(WinHelp(nullptr, (spaced / "m2_help.hlp").c_str(), HELP_CONTEXT, 17000));
  opened.clear();
  for (int i = 0; i < 500 && opened.empty(); ++i) {
    std::ifstream in(dir / "opened");
    std::getline(in, opened);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(opened, "file://" + dir.path().string() + "/my%20help/m2_help.html#17000");
}

// A pipe that the programs started write their line into; the test holds
// both ends, so a read never sees an end of file.
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    ::mkfifo(path_.c_str(), 0600);
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK);
  }
  ~Fifo() { ::close(fd_); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  const std::filesystem::path& path() const { return path_; }

  // What arrived within `ms` (the programs run on their own).
  std::string Read(int ms) {
    std::string text;
    pollfd wait{fd_, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&wait, 1, text.empty() ? ms : 1000) == 1) {
      char buffer[256];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

TEST(Shell, OpenStartsAProgramDirectlyInItsFolderWithoutArguments) {
  testing_kit::TempDir dir("shell");
  const std::filesystem::path home = std::filesystem::canonical(dir.path());
  std::filesystem::create_directory(home / "work");
  Fifo fifo(home / "said");
  // A name a shell would read as two commands: started as it is, it says
  // where it runs and how many arguments it got.
  const std::string name = "console; touch pwned";
  const std::filesystem::path program = home / name;
  std::ofstream(program) << "#!/bin/sh\nprintf '%s %s\\n' \"$(pwd -P)\" \"$#\" > \"" << fifo.path().string() << "\"\n";
  ::chmod(program.c_str(), 0700);
  // Programs start without a desktop: their windows work headless.
  ScopedEnv presenter("WIN_LAYER_PRESENTER", "headless");

  EXPECT_GT(Result(ShellExecute(nullptr, "open", program.c_str(), nullptr, nullptr, SW_SHOWMINIMIZED)), 32u);
  EXPECT_EQ(fifo.Read(10000), std::filesystem::canonical(std::filesystem::current_path()).string() + " 0\n");
  // Relative to the folder given, and run in it; Windows' separators too.
  EXPECT_GT(Result(ShellExecute(nullptr, nullptr, ("..\\" + name).c_str(), "", (home / "work").c_str(), SW_SHOW)), 32u);
  EXPECT_EQ(fifo.Read(10000), (home / "work").string() + " 0\n");
  EXPECT_FALSE(std::filesystem::exists(home / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(home / "work" / "pwned"));

  // Parameters are refused, not dropped; a folder that is not there fails
  // before the program runs.
  EXPECT_EQ(Result(ShellExecute(nullptr, "open", program.c_str(), "/quiet", nullptr, SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_NOASSOC));
  EXPECT_EQ(Result(ShellExecute(nullptr, "open", program.c_str(), nullptr, (home / "gone").c_str(), SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_PNF));
  EXPECT_EQ(fifo.Read(0), "");
}

TEST(Shell, WhatIsNotARunnableProgramFailsWithItsCode) {
  testing_kit::TempDir dir("shell");
  ScopedEnv presenter("WIN_LAYER_PRESENTER", "headless");
  std::ofstream(dir / "garbage.exe") << "MZ\x90";
  ::chmod((dir / "garbage.exe").c_str(), 0700);
  std::ofstream(dir / "plain.exe") << "#!/bin/sh\n";
  ::chmod((dir / "plain.exe").c_str(), 0600);
  std::filesystem::create_directory(dir / "folder.exe");
  ::chmod((dir / "folder.exe").c_str(), 0700);
  const struct {
    const char* file;
    int result;
  } kCases[] = {
      {"garbage.exe", SE_ERR_BADFORMAT},  // executable, but no program
      // Not executable regular files: documents, as before (no desktop here).
      {"plain.exe", SE_ERR_NOASSOC},
      {"folder.exe", SE_ERR_NOASSOC},
      {"missing.exe", SE_ERR_FNF},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Result(ShellExecute(nullptr, "open", c.file, nullptr, dir.path().c_str(), SW_SHOW)),
              static_cast<std::uintptr_t>(c.result));
  }
}

}  // namespace
