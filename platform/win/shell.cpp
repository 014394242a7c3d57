#include "platform/win/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/win/handler_slot.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/paths.h"

namespace {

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

// Starts `xdg-open <absolute path>` detached (a grandchild, so nothing is left
// to reap). The path is absolute, so it can never read as an option.
bool Launch(const std::filesystem::path& document) {
  const std::filesystem::path viewer = FindProgram("xdg-open");
  if (viewer.empty()) return false;
  const std::string program = viewer.string();
  const std::string argument = document.string();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
      ::execv(program.c_str(), argv);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return true;
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool Handle(const winlayer::ShellRequest& request) {
  const std::shared_ptr<const winlayer::ShellHandler> handler = Slot().Get();
  return handler ? (*handler)(request) : winlayer::OpenWithDesktop(request);
}

}  // namespace

namespace winlayer {

ShellHandler SetShellHandler(ShellHandler handler) { return Slot().Set(std::move(handler)); }

bool OpenWithDesktop(const ShellRequest& request) {
  std::filesystem::path document;
  switch (request.kind) {
    case ShellRequest::Kind::kShellExecute:
      if (!request.operation.empty() && !internal::EqualsIgnoreCase(request.operation, "open")) return false;
      document = DocumentPath(request.file, request.directory);
      break;
    case ShellRequest::Kind::kWinHelp:
      if (request.command == HELP_QUIT) return true;
      document = DocumentPath(request.file, "");
      // No viewer here reads a WinHelp file: its HTML form beside it serves.
      if (!Exists(document)) document.replace_extension(".html");
      break;
    case ShellRequest::Kind::kHtmlHelp:
      if (request.command == HH_CLOSE_ALL) return true;
      if (request.command == HH_DISPLAY_TEXT_POPUP) return false;  // a viewer cannot show a popup
      document = DocumentPath(HelpFileOf(request.file), "");
      break;
  }
  return Exists(document) && HasDesktop() && Launch(document);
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
  if (!Handle(request)) result = Exists(DocumentPath(request.file, request.directory)) ? SE_ERR_NOASSOC : SE_ERR_FNF;
  return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(result));
}

BOOL WinHelp(HWND hwnd, LPCSTR help_file, UINT command, ULONG_PTR data) {
  winlayer::ShellRequest request;
  request.kind = winlayer::ShellRequest::Kind::kWinHelp;
  request.hwnd = hwnd;
  request.file = Text(help_file);
  request.command = command;
  request.data = data;
  return Handle(request) ? TRUE : FALSE;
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
  Handle(request);
  return nullptr;
}
