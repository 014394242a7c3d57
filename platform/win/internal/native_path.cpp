#include "platform/win/internal/native_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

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

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameButCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// The entry of `folder` whose name is `name` but for case; of several, the
// first in byte order, so the choice does not depend on the directory's order.
std::optional<std::string> EntryButCase(const std::string& folder, std::string_view name) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view entry_name(entry->d_name);
    if (SameButCase(entry_name, name) && (!found || entry_name < *found)) found = std::string(entry_name);
  }
  return found;
}

// Names are matched as Windows matches them: where no entry has a component's
// exact name, an entry whose name differs only in case stands for it (files
// that settings name in one case and the build ships in another). Beneath a
// component that matches nothing the rest stays as given; a last component
// that is a search pattern is left to the search.
std::string MatchCase(const std::string& path, Wildcards wildcards) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return path;
  std::string out;
  out.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      out += path[i++];
      continue;
    }
    const std::size_t end = std::min(path.find('/', i), path.size());
    const std::string_view part = std::string_view(path).substr(i, end - i);
    const bool last = end == path.size();
    const std::string folder = out;
    out += part;
    i = end;
    if (part == "." || part == ".." || (last && wildcards == Wildcards::kInLastComponent)) continue;
    if (::lstat(out.c_str(), &info) == 0) continue;
    const std::optional<std::string> entry = errno == ENOENT ? EntryButCase(folder, part) : std::nullopt;
    if (!entry) {
      out += path.substr(i);  // nothing can lie beneath a missing name
      break;
    }
    out.replace(folder.size(), part.size(), *entry);
  }
  return out;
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
  return {MatchCase(path, wildcards), ERROR_SUCCESS};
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
