#include "morvane/controls/help.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/shell.h"

namespace morvane {

std::string HelpDocument(const std::string& helpFile) {
  std::error_code error;
  const std::filesystem::path file(winlayer::NativePath(helpFile));
  if (std::filesystem::exists(file, error)) return file.string();
  std::filesystem::path html = file;
  html.replace_extension(".html");
  return std::filesystem::exists(html, error) ? html.string() : file.string();
}

void SayWhereHelpIs(HWND owner, const std::string& helpFile) {
  const std::string document = HelpDocument(helpFile);
  std::error_code error;
  const std::string text = std::filesystem::exists(document, error)
                               ? "No viewer could be started to show the help.\n\nThe help is the document\n" + document
                               : "The help document was not found:\n" + document;
  ::MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
}

bool ShowHelp(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data) {
  // Help that showed nothing is told by WinHelp itself, once.
  return WinHelp(owner, helpFile.c_str(), command, data) != FALSE;
}

}  // namespace morvane
