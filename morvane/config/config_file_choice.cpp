#include "morvane/config/config_file_choice.h"

#include "platform/win/files.h"
#include "platform/win/find_files.h"

namespace morvane {
namespace {

// The first name, in the platform's case-insensitive order, of the folder's
// "*.cfg" files that begin with a tilde (`tilde` true) or do not.
std::optional<std::string> FirstConfigName(const std::string& folder, bool tilde) {
  WIN32_FIND_DATA found{};
  const std::string pattern = (folder.empty() ? std::string("./") : folder) + "*.cfg";
  const HANDLE search = FindFirstFile(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> first;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
    if ((found.cFileName[0] == '~') == tilde) first = found.cFileName;
  } while (!first && FindNextFile(search, &found));
  FindClose(search);
  return first;
}

}  // namespace

bool OpensForReading(const std::string& path) {
  if (path.empty()) return false;
  // A pipe or device given as a name would wait for another program.
  const DWORD attributes = GetFileAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    return false;
  }
  const HANDLE file =
      CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::optional<std::string> ChooseStartupConfig(const std::string& registry_name, const std::string& folder) {
  if (OpensForReading(registry_name)) return registry_name;
  std::optional<std::string> name = FirstConfigName(folder, false);
  if (!name) name = FirstConfigName(folder, true);
  if (!name) return std::nullopt;
  const std::string path = folder + *name;
  if (!OpensForReading(path)) return std::nullopt;
  return path;
}

}  // namespace morvane
