/*
 * Reads folders from disk for a list box and turns a chosen entry or a text back into a path.
 * ShowFolder writes "../" and names ending in '/', and EnterChosenFolder relies on those forms
 * when it reads the selection. It changes only the path it is given, so the list has to be filled
 * again to match. A folder that cannot be read gives a short or empty list, not an error.
 */
#include "platform/ui/internal/folder_listing.h"

#include <algorithm>

#include "platform/ui/internal/item_list.h"
#include "platform/ui/list_box.h"
#include "platform/win/find_files.h"
#include "platform/win/paths.h"
#include "platform/win/send.h"
#include "platform/win/window.h"

namespace ui::internal {
namespace {

void SortNoCase(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
}

}  // namespace

std::vector<std::string> SplitPatterns(std::string_view patterns) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= patterns.size()) {
    // The last piece has no ';' after it, so npos is cut to the length; start then becomes length
    // + 1 and ends the loop.
    const std::size_t end = std::min(patterns.find(';', start), patterns.size());
    std::string one(patterns.substr(start, end - start));
    // A piece of blanks only finds npos and is erased whole, so it is dropped below.
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (!one.empty()) out.push_back(one);
    start = end + 1;
  }
  if (out.empty()) out.push_back("*.*");
  return out;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

std::vector<std::string> SubfolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Kept apart from the loop's own error, so one entry whose kind can't be read doesn't end the
    // listing.
    std::error_code kind_error;
    if (it->is_directory(kind_error)) names.push_back(name);
  }
  SortNoCase(names);
  return names;
}

std::vector<std::string> MatchingFiles(const std::filesystem::path& folder, const std::vector<std::string>& patterns) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code kind_error;
    if (name.empty() || name[0] == '.' || it->is_directory(kind_error)) continue;
    for (const std::string& pattern : patterns) {
      if (winlayer::MatchesWildcard(pattern.c_str(), name.c_str())) {
        names.push_back(name);
        // A file that fits several patterns is listed once.
        break;
      }
    }
  }
  SortNoCase(names);
  return names;
}

void ShowFolder(HWND folder_list, HWND folder_label, const std::filesystem::path& folder) {
  if (folder_label) SetWindowText(folder_label, folder.string().c_str());
  if (!folder_list) return;
  SendMessage(folder_list, LB_RESETCONTENT, 0, 0);
  // The root has no relative part, so it gets no "../" entry.
  if (folder.has_relative_path())
    SendMessage(folder_list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("../"));
  for (const std::string& name : SubfolderNames(folder)) {
    const std::string entry = name + "/";
    SendMessage(folder_list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
  }
}

bool EnterChosenFolder(HWND folder_list, std::filesystem::path& folder) {
  const LRESULT index = SendMessage(folder_list, LB_GETCURSEL, 0, 0);
  if (index < 0) return false;
  char entry[512] = "";
  // The length leaves out the terminating null, so 511 characters still fit the buffer and 512 are
  // refused.
  if (SendMessage(folder_list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof entry))
    return false;
  SendMessage(folder_list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry));
  std::string name = entry;
  if (name == "../") {
    folder = folder.parent_path();
    return true;
  }
  if (!name.empty() && name.back() == '/') name.pop_back();
  folder /= name;
  return true;
}

std::filesystem::path CurrentFolder() {
  char buffer[4096];
  const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
  // The call returns 0 on failure and the size it needs when the buffer is too small; both fall
  // back to the root.
  if (length == 0 || length >= sizeof buffer) return std::filesystem::path("/");
  return std::filesystem::path(buffer);
}

std::filesystem::path Resolve(const std::filesystem::path& folder, std::string_view text) {
  const std::filesystem::path given(winlayer::NativePath(text));
  std::filesystem::path path = (given.is_absolute() ? given : folder / given).lexically_normal();
  // Normalizing ".." from "/a/b" gives "/a/", which becomes "/a" here. The root has no relative
  // part and keeps its '/'.
  if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();  // no trailing '/'
  return path;
}

}  // namespace ui::internal
