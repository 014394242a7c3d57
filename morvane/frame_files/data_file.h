// Pieces of file names and error texts shared by the data-file checks and the
// loading and saving of frame sets.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

namespace morvane {

// The file's name without its folder and extension ("run" of "d:\x\run.dat").
std::string_view NamePart(std::string_view file);
// The extension with its point (".dat"), or empty.
std::string_view ExtensionPart(std::string_view file);
// True when the name part holds one of \ / : * ? " < > |.
bool HasIllegalNameCharacter(std::string_view file);
// True when nothing names the file itself: the part after the last folder
// separator is empty, or its only point is its first character (".BP3").
// Such a path would only make a hidden file of no name in some folder.
bool HasNoName(std::string_view file);

// The system's message text for an error code, as FormatMessage gives it;
// "Error <code>" for a code without one.
std::string SystemErrorText(DWORD code);

}  // namespace morvane
