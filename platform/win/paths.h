// Path helpers of the C runtime and the process's own paths.
//
// Names may use '\' or '/' between folders; _splitpath takes both, and
// _makepath joins with the separator the folder already uses ('/' when it has
// none), so a Windows-style folder from a settings file stays Windows-style and
// a Linux folder stays usable by the C library. winlayer::NativePath turns such
// a name into the Linux path for code that calls the C library directly.
// GetModuleFileName is in module.h; the program folder is winlayer::ProgramDir().
#pragma once

#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

inline constexpr int _MAX_PATH = 260;
inline constexpr int _MAX_DRIVE = 3;
inline constexpr int _MAX_DIR = 256;
inline constexpr int _MAX_FNAME = 256;
inline constexpr int _MAX_EXT = 256;

// Splits a path into drive ("C:" or empty), folder (with its trailing
// separator), name and extension (with its dot). Any output may be null; each
// is cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Joins the parts: "X:" for a drive letter, the folder followed by a separator
// when it lacks one, the name, and the extension with a dot put in front when
// it lacks one. `path` must hold _MAX_PATH bytes; a longer result is cut.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

// The current folder without a trailing separator. Returns its length, or the
// size needed (with the NUL) when the buffer is too small.
DWORD GetCurrentDirectory(DWORD buffer_length, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path_name);

namespace winlayer {

// `path` with every '\' turned into '/'; nothing else changes.
std::string NativePath(std::string_view path);

}  // namespace winlayer
