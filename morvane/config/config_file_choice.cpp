#include "morvane/config/config_file_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace morvane {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first name in sort order of the folder's "*.cfg" files that begin with a
// tilde (`tilde` true) or do not.
std::optional<std::string> FirstConfigName(const std::string& folder, bool tilde) {
  std::optional<std::string> kept;
  std::string kept_key;
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    const std::string name = it->path().filename().string();
    const std::string key = Lower(name);
    if (key.size() < 4 || key.compare(key.size() - 4, 4, ".cfg") != 0) continue;
    if ((key[0] == '~') != tilde) continue;
    if (!kept || key < kept_key) {
      kept = name;
      kept_key = key;
    }
  }
  return kept;
}

}  // namespace

bool OpensForReading(const std::string& path) {
  if (path.empty()) return false;
  // Not blocking: a FIFO given as a name must not hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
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
