// Morvane's help: the help file opened through the layer's help handler
// (WinHelp), which, where nothing could show it, says where the document
// lies, so a Help command never ends in silence.
//
//   morvane::ShowHelp(dialog, config->GetHelpFileName(), HELP_CONTEXT, 13000);
#pragma once

#include <string>

#include "platform/win/kernel/windef.h"

namespace morvane {

// WinHelp(owner, helpFile, command, data); when that showed nothing, the
// layer's box over `owner` names the document. Whether the help was shown.
bool ShowHelp(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data);

}  // namespace morvane
