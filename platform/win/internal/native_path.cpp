#include "platform/win/internal/native_path.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDriveLetterPath(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char letter = name[0];
  return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
         (name.size() == 2 || IsSeparator(name[2]));
}

}  // namespace

ResolvedPath ResolveName(std::string_view name, Wildcards wildcards) {
  if (name.empty() || IsDriveLetterPath(name)) return {{}, ERROR_PATH_NOT_FOUND};
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') return {{}, ERROR_PATH_NOT_FOUND};

  std::size_t last_start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsSeparator(name[i])) last_start = i + 1;
  }
  std::string path;
  path.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (IsSeparator(c)) {
      path += '/';
      continue;
    }
    const bool in_last = i >= last_start;
    if (IsForbiddenNameChar(c) && !(in_last && wildcards == Wildcards::kInLastComponent)) {
      return {{}, ERROR_BAD_PATHNAME};
    }
    path += c;
  }
  return {std::move(path), ERROR_SUCCESS};
}

DWORD ErrorForPath(const std::string& path, int errno_value) {
  if (errno_value == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  if (errno_value != ENOENT) return ErrorFromErrno(errno_value);
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;  // the current folder exists
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace winlayer::internal
