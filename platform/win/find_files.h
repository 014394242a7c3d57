// Wildcard search of a folder: FindFirstFile, FindNextFile, FindClose.
//
// The last component of the pattern may hold '*' (any run of characters) and
// '?' (one character); names match without regard to case, as on Windows, and
// come back sorted that way. "*.*" matches every name, a pattern ending in
// ".*" also matches the name without an extension, and one ending in '.'
// matches names without an extension. A pattern with no match fails with
// ERROR_FILE_NOT_FOUND, one whose folder is missing with ERROR_PATH_NOT_FOUND,
// one with a forbidden character in a folder with ERROR_BAD_PATHNAME. Other
// forbidden characters in the last component (< > : " |) never match, so the
// answer is ERROR_FILE_NOT_FOUND and the caller's own name check speaks.
#pragma once

#include "platform/win/kernel/windef.h"

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;  // the last status change: Linux keeps no creation time
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];  // always empty: there are no short names
};
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;
static_assert(sizeof(WIN32_FIND_DATA) == 320);

HANDLE FindFirstFile(LPCSTR file_name, LPWIN32_FIND_DATA find_data);
// FALSE with ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFile(HANDLE find_file, LPWIN32_FIND_DATA find_data);
BOOL FindClose(HANDLE find_file);

namespace winlayer {

// Whether `name` matches the wildcard `pattern` as FindFirstFile matches it.
bool MatchesWildcard(const char* pattern, const char* name);

}  // namespace winlayer
