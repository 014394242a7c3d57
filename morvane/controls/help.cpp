#include "morvane/controls/help.h"

#include "platform/win/shell.h"

namespace morvane {

bool ShowHelp(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data) {
  // Help that showed nothing is told by WinHelp itself, once.
  return WinHelp(owner, helpFile.c_str(), command, data) != FALSE;
}

}  // namespace morvane
