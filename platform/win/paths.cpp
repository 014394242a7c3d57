/*
 * Splits and joins drive, folder, name and extension strings, and reads or changes the process's
 * current folder through the Linux calls underneath. The splitter and the joiner share a helper
 * that cuts text to a fixed size, while the folder query reports the size it needs instead of
 * cutting. When a folder call fails, its 0 or FALSE says only that it failed; the reason is in the
 * last error.
 */
#include "platform/win/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/win/internal/native_path.h"
#include "platform/win/kernel/last_error.h"

namespace {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Copies at most `capacity` - 1 bytes of `text` and a NUL; a null `out` is skipped.
void CopyCut(char* out, std::size_t capacity, std::string_view text) {
  if (!out) return;
  const std::size_t length = std::min(text.size(), capacity - 1);
  // An empty view may have a null data pointer, which memcpy must not get even for zero bytes.
  if (length > 0) std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// Copies `text` into a caller's buffer the way the Win32 path queries do:
// the length on success, the size needed (NUL included) when it does not fit.
DWORD CopyOrNeeded(const std::string& text, LPSTR buffer, DWORD size) {
  // For the four characters of "/tmp", a size of 4 returns 5 and copies nothing; a size of 5
  // copies and returns 4.
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string_view rest = path ? path : "";
  std::string_view drive_part;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive_part = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  // For "C:\a/b.tar.gz" the rest is "\a/b.tar.gz" and name_start ends at 3, which gives the folder
  // "\a/".
  std::size_t name_start = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (IsPathSeparator(rest[i])) name_start = i + 1;
  }
  const std::string_view dir_part = rest.substr(0, name_start);
  const std::string_view name = rest.substr(name_start);
  // Searched in the name alone, so a dot in a folder never starts an extension. "b.tar.gz" gives
  // "b.tar" and ".gz"; ".profile" gives an empty name and ".profile" as extension.
  const std::size_t dot = name.find_last_of('.');
  CopyCut(drive, _MAX_DRIVE, drive_part);
  CopyCut(dir, _MAX_DIR, dir_part);
  CopyCut(fname, _MAX_FNAME, name.substr(0, dot));
  CopyCut(ext, _MAX_EXT, dot == std::string_view::npos ? std::string_view() : name.substr(dot));
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  std::string joined;
  if (drive && *drive) {
    joined += drive[0];
    joined += ':';
  }
  if (dir && *dir) {
    const std::string_view folder = dir;
    joined += folder;
    if (!IsPathSeparator(folder.back())) {
      // The folder's last separator is reused: "a\b" becomes "a\b\", and "data" becomes "data/".
      const std::size_t last = folder.find_last_of("/\\");
      joined += last == std::string_view::npos ? '/' : folder[last];
    }
  }
  if (fname) joined += fname;
  if (ext && *ext) {
    if (*ext != '.') joined += '.';
    joined += ext;
  }
  // `path` is written only here, so the parts may point into the same buffer.
  CopyCut(path, _MAX_PATH, joined);
}

DWORD GetCurrentDirectory(DWORD buffer_length, LPSTR buffer) {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error) {
    SetLastError(winlayer::ErrorFromErrno(error.value()));
    return 0;
  }
  return CopyOrNeeded(current.string(), buffer, buffer_length);
}

BOOL SetCurrentDirectory(LPCSTR path_name) {
  const auto resolved = winlayer::internal::ResolveName(path_name ? path_name : "");
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return FALSE;
  }
  // The working folder belongs to the whole process, so relative names change their meaning in
  // every thread.
  if (::chdir(resolved.path.c_str()) != 0) {
    SetLastError(winlayer::internal::ErrorForPath(resolved.path, errno));
    return FALSE;
  }
  return TRUE;
}

namespace winlayer {

std::string NativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace winlayer
