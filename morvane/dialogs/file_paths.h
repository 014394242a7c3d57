// Pieces of the file dialogs' paths: the folder a file chooser opens in, the
// name it offers, whether a name has an extension, and the check of a typed
// path before a dialog closes. The check never treats the name as a pattern:
// a name part with one of \ / : * ? " < > | is refused before the file system
// is asked, and the exact path is looked up.
//
//   if (dialogs::CheckPath(path) == dialogs::PathCheck::kNoFolder) ...
#pragma once

#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

namespace morvane::dialogs {

// The drive and folder of `path` without a trailing separator ("" for none).
std::string FolderOf(std::string_view path);
// The name and extension of `path`.
std::string NameOf(std::string_view path);
// True when the last part of `path` has a point.
bool HasExtension(std::string_view path);

enum class PathCheck {
  kExists,    // a file or folder of that exact path
  kNew,       // no such file in an existing folder
  kIllegal,   // an illegal character in the name part
  kNoFolder,  // the folder does not exist
  kBadName,   // nothing names the file ("", a folder, ".frg"), or the system calls the path bad
  kOther,     // any other failure; its code in `error`
};
PathCheck CheckPath(const std::string& path, DWORD* error = nullptr);

// What a File dialog tells the user of a path refused for its name or its
// folder; null for the other answers, which each dialog meets in its own way.
const char* PathRefusal(PathCheck check);

}  // namespace morvane::dialogs
