#include "morvane/controls/help.h"

#include "morvane/persist/file_io.h"
#include "platform/ui/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/shell.h"

namespace morvane {

std::string HelpDocument(const std::string& helpFile) {
  const std::string file = winlayer::NativePath(helpFile);
  if (FileExists(file)) return file;
  // The extension is what follows the last dot of the file's own name.
  const std::size_t name = file.find_last_of('/') + 1;
  const std::size_t dot = file.find_last_of('.');
  const std::string stem = dot != std::string::npos && dot > name ? file.substr(0, dot) : file;
  const std::string html = stem + ".html";
  return FileExists(html) ? html : file;
}

void SayWhereHelpIs(HWND owner, const std::string& helpFile) {
  const std::string document = HelpDocument(helpFile);
  const std::string text = FileExists(document)
                               ? "No viewer could be started to show the help.\n\nThe help is the document\n" + document
                               : "The help document was not found:\n" + document;
  ::MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
}

bool ShowHelp(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data) {
  // Help that showed nothing is told by WinHelp itself, once.
  return WinHelp(owner, helpFile.c_str(), command, data) != FALSE;
}

}  // namespace morvane
