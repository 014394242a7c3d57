/*
 * Splits paths at the last separator and sorts typed ones into cases a dialog can act on.
 * FolderOf, NameOf and HasExtension share one scan for the start of the name, so they agree on the
 * boundary. CheckPath judges the text before the disk, and PathRefusal words some of its answers.
 */
#include "morvane/dialogs/file_paths.h"

#include "morvane/frame_files/data_file.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

namespace morvane::dialogs {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Walks back from the end: "C:\data\run" gives 8, and a path ending in a separator gives its size,
// so the name is empty.
std::size_t NameStart(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

}  // namespace

std::string FolderOf(std::string_view path) {
  std::string folder(path.substr(0, NameStart(path)));
  // A lone "\" stays, since dropping it would leave no folder at all.
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

std::string NameOf(std::string_view path) { return std::string(path.substr(NameStart(path))); }

// Searching from the name keeps the point in "v1.2\run" from counting.
bool HasExtension(std::string_view path) { return path.find('.', NameStart(path)) != std::string_view::npos; }

PathCheck CheckPath(const std::string& path, DWORD* error) {
  if (HasIllegalNameCharacter(path)) return PathCheck::kIllegal;
  if (HasNoName(path)) return PathCheck::kBadName;
  if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) return PathCheck::kExists;
  // Read at once, before another call can replace the code. The earlier returns leave `error`
  // untouched.
  const DWORD code = GetLastError();
  if (error) *error = code;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return PathCheck::kNew;
    case ERROR_PATH_NOT_FOUND:
      return PathCheck::kNoFolder;
    case ERROR_BAD_PATHNAME:
      return PathCheck::kBadName;
    default:
      return PathCheck::kOther;
  }
}

const char* PathRefusal(PathCheck check) {
  switch (check) {
    case PathCheck::kIllegal:
      return "File name contains illegal characters.";
    case PathCheck::kNoFolder:
      return "Directory path does not exist.";
    case PathCheck::kBadName:
      return "Error in directory path or file name.";
    case PathCheck::kExists:
    case PathCheck::kNew:
    case PathCheck::kOther:
      break;
  }
  return nullptr;
}

}  // namespace morvane::dialogs
