// ShellExecute, WinHelp and HtmlHelp: recorded by a handler, the default
// that opens an existing document with the desktop's viewer (help at its
// topic), text pop-ups from their file, the notice of help that showed
// nothing, and "open" on a program, which starts it.
#include "platform/win/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/help_popups.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/scripted_shell.h"
#include "testing/stand_in_viewer.h"
#include "testing/temp_dir.h"

namespace {

std::uintptr_t Result(HINSTANCE instance) { return reinterpret_cast<std::uintptr_t>(instance); }

// The help display as the user-interface layer installs it, recording what
// it is asked to show instead.
class RecordedHelpDisplay {
 public:
  struct Popup {
    std::string text;
    POINT at;
  };
  RecordedHelpDisplay() {
    popups().clear();
    notices().clear();
    winlayer::SetHelpDisplay(
        [](HWND, const std::string& text, POINT at) {
          popups().push_back({text, at});
          return true;
        },
        [](HWND, const std::string& text) { notices().push_back(text); });
  }
  ~RecordedHelpDisplay() { winlayer::SetHelpDisplay(nullptr, nullptr); }
  RecordedHelpDisplay(const RecordedHelpDisplay&) = delete;
  RecordedHelpDisplay& operator=(const RecordedHelpDisplay&) = delete;

  static std::vector<Popup>& popups() {
    static std::vector<Popup> shown;
    return shown;
  }
  static std::vector<std::string>& notices() {
    static std::vector<std::string> told;
    return told;
  }
};

std::string NoViewer(const std::filesystem::path& document) {
  return "No viewer could be started to show the help.\n\nThe help is the document\n" + document.string();
}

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
  // Help that the handler did not show is told once, by the layer.
  RecordedHelpDisplay display;
  shell.Fail();
  EXPECT_FALSE(WinHelp(nullptr, "help/m2_help.hlp", HELP_QUIT, 0));  // closing shows nothing anyway
  HtmlHelp(nullptr, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_FALSE(WinHelp(nullptr, "help/m2_help.hlp", HELP_CONTENTS, 0));
  EXPECT_EQ(Result(ShellExecute(nullptr, "open", "manual.pdf", nullptr, nullptr, SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_FNF));  // a document is the caller's to tell
  ASSERT_EQ(display.notices().size(), 1u);
  EXPECT_EQ(display.notices()[0],
            "The help document was not found:\n" + (std::filesystem::current_path() / "help/m2_help.hlp").string());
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
  const std::filesystem::path manual = dir / "manual.pdf";
  std::ofstream(manual) << "%PDF";
  testing_kit::StandInViewer viewer;
  RecordedHelpDisplay help;

  EXPECT_EQ(Result(ShellExecute(nullptr, "open", "missing.pdf", nullptr, dir.path().c_str(), SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_FNF));
  EXPECT_EQ(Result(ShellExecute(nullptr, "print", "manual.pdf", nullptr, dir.path().c_str(), SW_SHOW)),
            static_cast<std::uintptr_t>(SE_ERR_NOASSOC));  // only "open" is carried out
  EXPECT_GT(Result(ShellExecute(nullptr, nullptr, "manual.pdf", "--ignored", dir.path().c_str(), SW_SHOW)), 32u);
  EXPECT_EQ(viewer.Opened(), manual.string());  // the absolute path alone, no parameters
  {
    ScopedEnv headless("WIN_LAYER_PRESENTER", "headless");
    EXPECT_EQ(Result(ShellExecute(nullptr, "open", "manual.pdf", nullptr, dir.path().c_str(), SW_SHOW)),
              static_cast<std::uintptr_t>(SE_ERR_NOASSOC));
  }
  EXPECT_TRUE(help.notices().empty());                         // a document is the caller's to tell
  EXPECT_TRUE(WinHelp(nullptr, "nothing.hlp", HELP_QUIT, 0));  // quitting always succeeds
  EXPECT_FALSE(WinHelp(nullptr, "nothing.hlp", HELP_CONTENTS, 0));
  EXPECT_EQ(help.notices().size(), 1u);
  // A help file's HTML form beside it opens in its place.
  const std::filesystem::path html = dir / "m2_help.html";
  std::ofstream(html) << "<html></html>";
  EXPECT_TRUE(WinHelp(nullptr, (dir / "m2_help.hlp").c_str(), HELP_CONTENTS, 0));
  EXPECT_EQ(viewer.Opened(), html.string());
  // A topic opens the document at the section of that number, an HTML Help
  // context too, of the file or of its HTML form.
  const std::filesystem::path spaced = dir / "my help";
  std::filesystem::create_directory(spaced);
  std::ofstream(spaced / "m2_help.html") << "<html></html>";
  EXPECT_TRUE(WinHelp(nullptr, (spaced / "m2_help.hlp").c_str(), HELP_CONTEXT, 17000));
  EXPECT_EQ(viewer.Opened(), "file://" + dir.path().string() + "/my%20help/m2_help.html#17000");
  for (const char* file : {"m2_help.html", "m2_help.chm"}) {
    SCOPED_TRACE(file);
    HtmlHelp(nullptr, (spaced / file).c_str(), HH_HELP_CONTEXT, 5);
    EXPECT_EQ(viewer.Opened(), "file://" + dir.path().string() + "/my%20help/m2_help.html#5");
  }
  EXPECT_EQ(help.notices().size(), 1u);
  // No desktop: the help is not shown, and the layer says where it is.
  ScopedEnv headless("WIN_LAYER_PRESENTER", "headless");
  EXPECT_FALSE(WinHelp(nullptr, (dir / "m2_help.hlp").c_str(), HELP_CONTEXT, 3));
  HtmlHelp(nullptr, (spaced / "m2_help.chm").c_str(), HH_HELP_CONTEXT, 5);
  ASSERT_EQ(help.notices().size(), 3u);
  EXPECT_EQ(help.notices()[1], NoViewer(html));
  EXPECT_EQ(help.notices()[2], NoViewer(spaced / "m2_help.html"));
}

// A viewer that starts but cannot show the document (its launcher ends with
// a failure) is told once, with the document's path, on the calling thread
// once it looks at its queue; the call itself said it started. A document
// opened by ShellExecute is the caller's to tell.
TEST(Shell, AViewerThatStartsButFailsIsToldOnce) {
  testing_kit::TempDir dir("shell");
  const std::filesystem::path html = dir / "m2_help.html";
  std::ofstream(html) << "<html></html>";
  std::ofstream(dir / "manual.pdf") << "%PDF";
  testing_kit::StandInViewer viewer(3);
  RecordedHelpDisplay help;
  const auto told = [&] { return !help.notices().empty(); };

  EXPECT_TRUE(WinHelp(nullptr, (dir / "m2_help.hlp").c_str(), HELP_CONTEXT, 17000));
  EXPECT_EQ(viewer.Opened(), "file://" + html.string() + "#17000");
  ASSERT_TRUE(testing_kit::PumpUntil(told, 10000));
  EXPECT_EQ(help.notices(), (std::vector<std::string>{NoViewer(html)}));
  HtmlHelp(nullptr, (dir / "m2_help.chm").c_str(), HH_HELP_CONTEXT, 5);
  EXPECT_EQ(viewer.Opened(), "file://" + html.string() + "#5");
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return help.notices().size() == 2; }, 10000));
  EXPECT_EQ(help.notices()[1], NoViewer(html));

  EXPECT_GT(Result(ShellExecute(nullptr, "open", "manual.pdf", nullptr, dir.path().c_str(), SW_SHOW)), 32u);
  EXPECT_EQ(viewer.Opened(), (dir / "manual.pdf").string());
  // The launcher's end is read by now, and each told once only.
  EXPECT_FALSE(testing_kit::PumpUntil([&] { return help.notices().size() > 2; }, 1000));
}

// A text pop-up is its topic of the pop-up file beside the help document,
// shown by the layer's help display where the caller asked; one that cannot
// be had is told with the file it was looked for in.
TEST(Shell, APopupShowsItsTopicOfTheFileBesideTheHelp) {
  testing_kit::TempDir dir("shell");
  std::ofstream(dir / "app.html") << "<html></html>";
  std::ofstream(dir / "popups.txt")
      << ".topic 7\r\nThe camera's exposure,\r\nin milliseconds.\r\n\r\n.topic 8\r\nGain.\r\n";
  RecordedHelpDisplay help;
  auto popup = [&](const std::string& file, UINT topic) {
    HH_POPUP record{52, nullptr, topic, nullptr, {300, 200}, 0xFFFFFFFF, 0xFFFFFFFF, {-1, -1, -1, -1}, nullptr};
    HtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&record));
  };
  popup((dir / "app.chm").string() + "::/popups.txt", 7);  // the help file by its HTML form
  popup((dir / "app.html").string() + "::popups.txt", 8);
  ASSERT_EQ(help.popups().size(), 2u);
  EXPECT_EQ(help.popups()[0].text, "The camera's exposure,\nin milliseconds.");
  EXPECT_EQ(help.popups()[0].at.x, 300);
  EXPECT_EQ(help.popups()[0].at.y, 200);
  EXPECT_EQ(help.popups()[1].text, "Gain.");
  EXPECT_TRUE(help.notices().empty());

  popup((dir / "app.html").string() + "::popups.txt", 9);
  popup((dir / "app.html").string() + "::missing.txt", 7);
  EXPECT_EQ(help.popups().size(), 2u);
  ASSERT_EQ(help.notices().size(), 2u);
  EXPECT_EQ(help.notices()[0], "The help text 9 is not in the document\n" + (dir / "popups.txt").string());
  EXPECT_EQ(help.notices()[1], "The help document was not found:\n" + (dir / "missing.txt").string());
}

TEST(Shell, PopupTextIsTheTopicsLinesWithoutTheBlankOnesAround) {
  const struct {
    const char* file;
    unsigned topic;
    const char* text;  // null: no such topic
  } kCases[] = {
      {".topic 1\nOne.\n.topic 2\nTwo.\n", 2, "Two."},
      {".topic 1\n\n  \nFirst line.\n\nSecond.\n\n\n.topic 2\n", 1, "First line.\n\nSecond."},
      {".topic 1\r\nA\r\nB", 1, "A\nB"},  // CR LF, and no line end at the file's end
      {".topic 3\n", 3, ""},              // a topic without text
      {".topic 1\nOne.\n.topic 1\nAgain.\n", 1, "One."},
      {".topic IDH_GAIN\nNamed.\n.topic 4\nFour.\n", 4, "Four."},  // named topics are skipped
      {".topic 4 5\nTwo numbers.\n", 4, nullptr},
      {".topics 4\nNot a topic line.\n", 4, nullptr},
      {"Text before any topic.\n.topic 4\nFour.\n", 4, "Four."},
      {".topic 99999999999\nBeyond.\n", 4, nullptr},
      {"", 1, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::optional<std::string> text = winlayer::PopupText(c.file, c.topic);
    ASSERT_EQ(text.has_value(), c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(*text, c.text);
    }
  }
}

TEST(Shell, PopupTextCutAtItsBoundEndsInText) {
  constexpr std::size_t kBound = winlayer::kPopupTextBytes;
  const std::string a_line(kBound - 2, 'a');
  const struct {
    std::string topic;  // what follows ".topic 1"
    std::string text;
  } kCases[] = {
      {std::string(kBound + 10, 'x'), std::string(kBound, 'x')},
      // The cut falls among the line ends held back before "More.".
      {"Top.\n" + std::string(kBound, '\n') + "More.\n", "Top."},
      // Right after a paragraph break.
      {a_line + "\n\nNext.\n", a_line},
      // Inside the next line's leading blanks.
      {a_line + "\n" + std::string(10, ' ') + "Indented.\n", a_line},
      // Inside the first line's leading blanks: nothing left to show.
      {std::string(kBound + 10, ' ') + "Far.\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.topic.substr(0, 8));
    EXPECT_EQ(winlayer::PopupText(".topic 1\n" + c.topic, 1), c.text);
  }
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
