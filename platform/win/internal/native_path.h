// Turning the Windows-style names that callers pass (either separator,
// settings written on Windows) into Linux paths, and the Windows error codes
// for names that cannot name anything here.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

// Whether '*' and '?' may stand in the last component (a search pattern).
enum class Wildcards { kRefused, kInLastComponent };

struct ResolvedPath {
  std::string path;  // Linux form; empty when `error` is set
  DWORD error;       // ERROR_SUCCESS, or why the name is refused
};

// A name is refused with ERROR_BAD_PATHNAME when a component holds a character
// Windows forbids in names (< > : " | ? * or a control character; with
// kInLastComponent the wildcards and the other forbidden characters of the
// last component are left to the caller), and with ERROR_PATH_NOT_FOUND when
// it is empty, names a drive ("C:\data") or a network share ("\\server\x"):
// there are no drives or shares here. Where no file or folder has a
// component's exact name, one whose name differs only in case stands for it,
// as on Windows.
ResolvedPath ResolveName(std::string_view name, Wildcards wildcards = Wildcards::kRefused);

// The Windows code for a failed open or stat of `path`: a missing file in an
// existing folder is ERROR_FILE_NOT_FOUND, a missing folder on the way
// ERROR_PATH_NOT_FOUND; other errno values map as usual.
DWORD ErrorForPath(const std::string& path, int errno_value);

// True for a character Windows refuses in a file name.
constexpr bool IsForbiddenNameChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x20) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

}  // namespace winlayer::internal
