// Morvane's help: the help file opened through the layer's help handler
// (WinHelp), which, where nothing could show it, says where the document
// lies, so a Help command never ends in silence.
//
//   morvane::ShowHelp(dialog, config->GetHelpFileName(), HELP_CONTEXT, 13000);
#pragma once

#include <string>

#include "platform/win/kernel/windef.h"

namespace morvane {

// The document that a help file stands for: the file when it exists, else
// its HTML form beside it (m2_help.hlp: m2_help.html) when that exists,
// else the file as named.
std::string HelpDocument(const std::string& helpFile);

// WinHelp(owner, helpFile, command, data); when that showed nothing, the
// layer's box over `owner` names the document. Whether the help was shown.
bool ShowHelp(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data);

// The same box, for help that another road (a manual opened as a document)
// could not show.
void SayWhereHelpIs(HWND owner, const std::string& helpFile);

}  // namespace morvane
