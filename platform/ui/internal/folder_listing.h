// Listing folders for the file and folder dialogs: subfolders and the files
// that match a filter's patterns, in the order Windows lists them (names
// compared without regard to case), and the folder list both dialogs show.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/windef.h"

namespace ui::internal {

// "*.cfg;*.gai" as its patterns.
std::vector<std::string> SplitPatterns(std::string_view patterns);
bool HasWildcard(std::string_view text);

// Subfolders (not those whose name starts with a dot) and matching files.
std::vector<std::string> SubfolderNames(const std::filesystem::path& folder);
std::vector<std::string> MatchingFiles(const std::filesystem::path& folder, const std::vector<std::string>& patterns);

// Fills a list box with "../" (unless at the root) and "name/" for each
// subfolder, and the static with the folder's path.
void ShowFolder(HWND folder_list, HWND folder_label, const std::filesystem::path& folder);
// Moves `folder` to where the folder list's chosen entry leads; false when
// no entry is chosen.
bool EnterChosenFolder(HWND folder_list, std::filesystem::path& folder);

// The process's current folder.
std::filesystem::path CurrentFolder();
// `text` as a path from `folder` ('\' separates folders too).
std::filesystem::path Resolve(const std::filesystem::path& folder, std::string_view text);

}  // namespace ui::internal
