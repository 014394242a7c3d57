/*
 * Lists a folder's entries that match a Windows wildcard, through a search handle. FindFirstFile
 * does all the reading: it splits the name into folder and pattern, collects and sorts every
 * match, and returns the first. The rest wait in a FindObject behind the handle, and FindNextFile
 * hands them out one by one without going back to the disk. A search is therefore a snapshot, and
 * files created or deleted later do not change it. FindClose ends it.
 */
#include "platform/win/find_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/handle_table.h"
#include "platform/win/internal/file_info.h"
#include "platform/win/internal/native_path.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/kernel/last_error.h"

namespace {

using winlayer::internal::FoldCase;

// Iterative glob with one backtrack point per '*', case folded.
bool Glob(std::string_view pattern, std::string_view name) {
  // `star` is the last '*' met and `resume` the place in the name where the text after it is tried
  // next. With "a*c" and "abcc", the 'c' fails on 'b', matches at index 2 with a character left
  // over, and is retried at index 3, where both end together.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and tries the rest of the pattern again. Earlier
      // stars need no second try, so there is no recursion.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so whatever is left of the pattern may only be stars, which match
  // nothing at all.
  return p == pattern.size();
}

// Holds the finished result list and the position of the next entry. Its type is also what tells a
// search handle from other handles in FindNextFile and FindClose.
class FindObject final : public winlayer::KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATA> matches) : matches_(std::move(matches)) {}
  bool Next(WIN32_FIND_DATA* data) {
    if (next_ >= matches_.size()) return false;
    *data = matches_[next_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATA> matches_;
  std::size_t next_ = 0;
};

WIN32_FIND_DATA DescribeEntry(const std::string& name, const struct stat& info) {
  WIN32_FIND_DATA data{};
  data.dwFileAttributes = winlayer::internal::AttributesOf(info);
  data.ftCreationTime = winlayer::internal::FileTimeOf(info.st_ctim);
  data.ftLastAccessTime = winlayer::internal::FileTimeOf(info.st_atim);
  data.ftLastWriteTime = winlayer::internal::FileTimeOf(info.st_mtim);
  // Folders report size 0. A size is split into two halves: 5 GiB (5368709120) gives 1 in the high
  // part and 1073741824 in the low one.
  const auto size = static_cast<std::uint64_t>(S_ISDIR(info.st_mode) ? 0 : info.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  // Copies the terminating null too. The caller passes only names shorter than MAX_PATH, so at
  // most MAX_PATH bytes are written.
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
  return data;
}

HANDLE FailFind(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

namespace winlayer {

// Adds the Windows rules for dots to the plain glob: "*.*" takes names without a dot as well, and
// the endings ".*" and "." may stand for no extension.
bool MatchesWildcard(const char* pattern_text, const char* name_text) {
  const std::string_view pattern = pattern_text;
  const std::string_view name = name_text;
  if (pattern == "*.*" || pattern == "*") return true;
  if (Glob(pattern, name)) return true;
  // Lets "report.*" find "report": the glob fails for want of a dot, and the pattern is tried
  // again as "report".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  }
  // A final dot asks for a name without an extension, so "*." finds "README" but not "notes.txt".
  if (pattern.size() >= 2 && pattern.back() == '.' && name.find('.') == std::string_view::npos) {
    return Glob(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

}  // namespace winlayer

HANDLE FindFirstFile(LPCSTR file_name, LPWIN32_FIND_DATA find_data) {
  if (!find_data) return FailFind(ERROR_INVALID_PARAMETER);
  const auto resolved =
      winlayer::internal::ResolveName(file_name ? file_name : "", winlayer::internal::Wildcards::kInLastComponent);
  if (resolved.error != ERROR_SUCCESS) return FailFind(resolved.error);
  const std::size_t slash = resolved.path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : resolved.path.substr(0, slash == 0 ? 1 : slash);
  const std::string pattern = slash == std::string::npos ? resolved.path : resolved.path.substr(slash + 1);

  struct stat folder_info {};
  if (::stat(folder.c_str(), &folder_info) != 0 || !S_ISDIR(folder_info.st_mode)) {
    return FailFind(ERROR_PATH_NOT_FOUND);
  }
  // No file can match an empty pattern or one with a forbidden character, so the folder is not
  // read. The two wildcards are exempt from the test.
  const bool impossible = pattern.empty() || std::any_of(pattern.begin(), pattern.end(), [](char c) {
                            return c != '*' && c != '?' && winlayer::internal::IsForbiddenNameChar(c);
                          });
  if (impossible) return FailFind(ERROR_FILE_NOT_FOUND);

  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return FailFind(winlayer::ErrorFromErrno(errno));
  std::vector<WIN32_FIND_DATA> matches;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.size() >= MAX_PATH || !winlayer::MatchesWildcard(pattern.c_str(), name.c_str())) continue;
    struct stat info {};
    // Looks the name up relative to the open folder and follows links, so a link is listed with
    // the attributes, size and times of its target.
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &info, 0) != 0) continue;  // vanished or a dangling link
    matches.push_back(DescribeEntry(name, info));
  }
  if (matches.empty()) return FailFind(ERROR_FILE_NOT_FOUND);
  // readdir returns entries in no useful order. Sorting on folded names makes the order
  // independent of case.
  std::sort(matches.begin(), matches.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
    return winlayer::internal::FoldedCopy(a.cFileName) < winlayer::internal::FoldedCopy(b.cFileName);
  });
  auto search = std::make_shared<FindObject>(std::move(matches));
  // Cannot fail, since an empty list has returned above. It moves the position on, so the first
  // FindNextFile gives the second match.
  search->Next(find_data);
  HANDLE handle = winlayer::InsertHandle(std::move(search));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL FindNextFile(HANDLE find_file, LPWIN32_FIND_DATA find_data) {
  // Gives null for a handle that is not a search. When both arguments are bad, the handle's error
  // wins.
  auto search = winlayer::LookupHandleAs<FindObject>(find_file);
  if (!search || !find_data) {
    SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!search->Next(find_data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find_file) {
  // CloseHandle takes other kinds of handle too, so the type is checked first to keep FindClose
  // from closing, say, an open file.
  if (!winlayer::LookupHandleAs<FindObject>(find_file)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find_file);
}
