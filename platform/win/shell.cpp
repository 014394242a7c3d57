#include "platform/win/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win/handler_slot.h"
#include "platform/win/help_popups.h"
#include "platform/win/internal/thread_queue.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/paths.h"
#include "platform/win/pump_hook.h"

namespace {

// Why the default handler could not start a program on this thread (an
// errno value; 0 when it did not try), for ShellExecute's failure code.
thread_local int start_error = 0;
// start_error when the program's folder could not be entered.
constexpr int kNoFolder = -1;

winlayer::HandlerSlot<winlayer::ShellHandler>& Slot() {
  static auto* slot = new winlayer::HandlerSlot<winlayer::ShellHandler>;  // lives until exit
  return *slot;
}

std::string Text(LPCSTR text) { return text ? text : ""; }

bool HasDesktop() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* presenter = std::getenv("WIN_LAYER_PRESENTER");
  if (presenter && std::string(presenter) == "headless") return false;
  return (display && *display) || (wayland && *wayland);
}

// The Linux path of a document named relative to `directory` (when given).
std::filesystem::path DocumentPath(const std::string& file, const std::string& directory) {
  std::filesystem::path path(winlayer::NativePath(file));
  if (path.is_relative() && !directory.empty()) path = std::filesystem::path(winlayer::NativePath(directory)) / path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

// The help file of "file::/topic.htm" or "file>window".
std::string HelpFileOf(const std::string& file) {
  std::string name = file.substr(0, file.find("::"));
  return name.substr(0, name.find('>'));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The document a help file stands for: the file when it exists, else its
// HTML form beside it when that exists (no viewer here reads a WinHelp or
// an HTML Help file), else the file as named.
std::filesystem::path HelpDocument(const std::string& help_file) {
  const std::filesystem::path file = DocumentPath(help_file, "");
  if (Exists(file)) return file;
  std::filesystem::path html = file;
  html.replace_extension(".html");
  return Exists(html) ? html : file;
}

// The pop-up file of "help::popups.txt": beside the help document.
std::filesystem::path PopupFileOf(const std::string& file) {
  const std::size_t split = file.find("::");
  std::string name = split == std::string::npos ? std::string() : file.substr(split + 2);
  name.erase(0, name.find_first_not_of("/\\"));
  return HelpDocument(HelpFileOf(file)).parent_path() / winlayer::NativePath(name);
}

// The text of the pop-up asked for; none when its file or topic is missing.
std::optional<std::string> PopupTextOf(const winlayer::ShellRequest& request) {
  std::ifstream in(PopupFileOf(request.file), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(winlayer::kPopupFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return winlayer::PopupText(text, static_cast<unsigned>(request.data));
}

bool IsPopup(const winlayer::ShellRequest& request) {
  return request.kind == winlayer::ShellRequest::Kind::kHtmlHelp && request.command == HH_DISPLAY_TEXT_POPUP;
}

// What a help request shows: the pop-up's file, or the help document.
std::filesystem::path RequestedDocument(const winlayer::ShellRequest& request) {
  if (request.kind == winlayer::ShellRequest::Kind::kWinHelp) return HelpDocument(request.file);
  return IsPopup(request) ? PopupFileOf(request.file) : HelpDocument(HelpFileOf(request.file));
}

std::atomic<winlayer::HelpPopupProc> popup_display{nullptr};
std::atomic<winlayer::HelpNoticeProc> notice_display{nullptr};

// What a help call that showed nothing says: where the document is, or that
// it (or the pop-up's topic) is not there. Empty when it says nothing:
// closing the help shows nothing by its nature.
std::string NotShownText(const winlayer::ShellRequest& request) {
  const bool closing = request.kind == winlayer::ShellRequest::Kind::kWinHelp ? request.command == HELP_QUIT
                                                                              : request.command == HH_CLOSE_ALL;
  if (closing) return "";
  const std::filesystem::path document = RequestedDocument(request);
  if (!Exists(document)) return "The help document was not found:\n" + document.string();
  if (IsPopup(request) && !PopupTextOf(request)) {
    return "The help text " + std::to_string(request.data) + " is not in the document\n" + document.string();
  }
  return "No viewer could be started to show the help.\n\nThe help is the document\n" + document.string();
}

// A help call that showed nothing, told once, on the calling thread.
void SayHelpNotShown(const winlayer::ShellRequest& request) {
  const std::string text = NotShownText(request);
  if (text.empty()) return;
  if (const winlayer::HelpNoticeProc notice = notice_display.load()) {
    notice(request.hwnd, text);
    return;
  }
  std::fprintf(stderr, "Help: %s\n", text.c_str());
}

std::filesystem::path FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
    if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The file URL of an absolute path, bytes outside the unreserved set and
// the slash percent-encoded, with `fragment` after a '#' when not empty.
std::string FileUrl(const std::filesystem::path& path, const std::string& fragment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  if (!fragment.empty()) url += "#" + fragment;
  return url;
}

// Waits for the launcher `child` on a thread of its own, so that the caller
// never does (a launcher may run as long as the viewer it starts). When it
// ends with a failure and `help` is given, that help request is told as not
// shown, on the thread `caller` at its next look at its queue.
void AwaitLauncher(pid_t child, DWORD caller, std::optional<winlayer::ShellRequest> help) {
  const auto wait = [child, caller, help = std::move(help)] {
    int status = 0;
    pid_t ended = 0;
    do {
      ended = ::waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    // Killed (the session ended) is no failure to tell.
    if (ended != child || !help || !WIFEXITED(status) || WEXITSTATUS(status) == 0) return;
    if (!winlayer::RunOnThread(caller, [help] { SayHelpNotShown(*help); })) {
      std::fprintf(stderr, "Help: %s\n", NotShownText(*help).c_str());
    }
  };
  try {
    std::thread(wait).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the launcher is left unread.
  }
}

// Starts `xdg-open <absolute path or file URL>` in a session of its own,
// true once it runs; a help request (`help`) is told later when the launcher
// fails to show it. The argument begins with '/' or "file:", so it can never
// read as an option.
bool Launch(const std::string& argument, std::optional<winlayer::ShellRequest> help) {
  const std::filesystem::path viewer = FindProgram("xdg-open");
  if (viewer.empty()) return false;
  const std::string program = viewer.string();
  // Made before the fork: the report finds the caller's queue.
  if (help) winlayer::internal::CurrentQueue();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  AwaitLauncher(child, GetCurrentThreadId(), std::move(help));
  return true;
}

// An executable regular file: started as a program rather than opened.
bool IsProgram(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Starts `program` detached (a grandchild, so nothing is left to reap) with
// no arguments, in `folder` when it is not empty. Executed directly: no shell
// ever reads the path. True once the program is running; false when the
// folder could not be entered or the program not run (the grandchild
// reports why through a pipe that the exec closes).
bool StartProgram(const std::filesystem::path& program, const std::filesystem::path& folder) {
  // Everything the children use is made before the fork.
  const std::string path = program.string();
  const std::string directory = folder.string();
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    start_error = errno;
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    start_error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    if (::fork() == 0) {
      int error = 0;
      if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
        error = kNoFolder;
      } else {
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execv(path.c_str(), argv);
        error = errno;
      }
      [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  // Nothing to read: the exec closed the pipe.
  if (got == 0) return true;
  start_error = got == static_cast<ssize_t>(sizeof error) && error != 0 ? error : EIO;
  return false;
}

// ShellExecute's result for a request that was not carried out.
int FailureCode(const winlayer::ShellRequest& request) {
  switch (start_error) {
    case 0:
      break;
    case kNoFolder:
      return SE_ERR_PNF;
    case EACCES:
    case EPERM:
      return SE_ERR_ACCESSDENIED;
    case EAGAIN:
    case ENOMEM:
      return 0;  // out of memory or resources
    default:
      return SE_ERR_BADFORMAT;
  }
  return Exists(DocumentPath(request.file, request.directory)) ? SE_ERR_NOASSOC : SE_ERR_FNF;
}

bool Handle(const winlayer::ShellRequest& request) {
  const std::shared_ptr<const winlayer::ShellHandler> handler = Slot().Get();
  return handler ? (*handler)(request) : winlayer::OpenWithDesktop(request);
}

}  // namespace

namespace winlayer {

ShellHandler SetShellHandler(ShellHandler handler) { return Slot().Set(std::move(handler)); }

void SetHelpDisplay(HelpPopupProc popup, HelpNoticeProc notice) {
  popup_display.store(popup);
  notice_display.store(notice);
}

void SayHelpDocumentNotShown(HWND owner, const std::string& file) {
  ShellRequest request;
  request.kind = ShellRequest::Kind::kWinHelp;
  request.hwnd = owner;
  request.file = file;
  request.command = HELP_CONTENTS;
  SayHelpNotShown(request);
}

bool OpenWithDesktop(const ShellRequest& request) {
  std::filesystem::path document;
  std::string topic;  // the anchor a help topic opens at
  switch (request.kind) {
    case ShellRequest::Kind::kShellExecute:
      if (!request.operation.empty() && !internal::EqualsIgnoreCase(request.operation, "open")) return false;
      document = DocumentPath(request.file, request.directory);
      if (IsProgram(document)) {
        // A program needs no desktop (its windows work headless too); a
        // caller's parameters never become its command line.
        if (!request.parameters.empty()) return false;
        const std::filesystem::path folder =
            request.directory.empty() ? std::filesystem::path() : DocumentPath(request.directory, "");
        return StartProgram(document, folder);
      }
      break;
    case ShellRequest::Kind::kWinHelp:
      if (request.command == HELP_QUIT) return true;
      document = RequestedDocument(request);
      // The HTML form's sections carry the context numbers as their anchors.
      if (request.command == HELP_CONTEXT && document.extension() == ".html") topic = std::to_string(request.data);
      break;
    case ShellRequest::Kind::kHtmlHelp:
      if (request.command == HH_CLOSE_ALL) return true;
      if (request.command == HH_DISPLAY_TEXT_POPUP) {
        // A viewer shows no pop-up: the layer's help display does.
        const HelpPopupProc show = popup_display.load();
        const std::optional<std::string> text = PopupTextOf(request);
        return show && text && show(request.hwnd, *text, request.popup_point);
      }
      document = RequestedDocument(request);
      if (request.command == HH_HELP_CONTEXT) topic = std::to_string(request.data);
      break;
  }
  if (!Exists(document) || !HasDesktop()) return false;
  // A document opened for the caller is the caller's to tell.
  std::optional<ShellRequest> help;
  if (request.kind != ShellRequest::Kind::kShellExecute) help = request;
  return Launch(topic.empty() ? document.string() : FileUrl(document, topic), std::move(help));
}

}  // namespace winlayer

HINSTANCE ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       INT show_command) {
  winlayer::ShellRequest request;
  request.hwnd = hwnd;
  request.operation = Text(operation);
  request.file = Text(file);
  request.parameters = Text(parameters);
  request.directory = Text(directory);
  request.show = show_command;
  int result = 42;
  start_error = 0;
  if (!Handle(request)) result = FailureCode(request);
  return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(result));
}

BOOL WinHelp(HWND hwnd, LPCSTR help_file, UINT command, ULONG_PTR data) {
  winlayer::ShellRequest request;
  request.kind = winlayer::ShellRequest::Kind::kWinHelp;
  request.hwnd = hwnd;
  request.file = Text(help_file);
  request.command = command;
  request.data = data;
  if (Handle(request)) return TRUE;
  SayHelpNotShown(request);
  return FALSE;
}

HWND HtmlHelp(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  winlayer::ShellRequest request;
  request.kind = winlayer::ShellRequest::Kind::kHtmlHelp;
  request.hwnd = caller;
  request.file = Text(file);
  request.command = command;
  request.data = data;
  if (command == HH_DISPLAY_TEXT_POPUP && data) {
    const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
    request.data = popup->idString;
    request.popup_point = popup->pt;
  } else if (command == HH_DISPLAY_TOPIC && data) {
    request.data = 0;  // a topic name, folded into the file as "file::topic"
    request.file += std::string("::") + reinterpret_cast<LPCSTR>(data);
  }
  if (!Handle(request)) SayHelpNotShown(request);
  return nullptr;
}
