/*
 * Works out the layer's folders from environment variables and creates them on demand. LayerDir
 * builds on LayerHome, so asking for a subfolder also makes the root; ProgramDir is independent
 * and creates nothing.
 */
#include "platform/win/kernel/layer_home.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

namespace winlayer {
namespace {

std::filesystem::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset; otherwise "" would turn into a relative
  // path.
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// Creates the folder and any missing parents; our own folders get mode 0700 so
// other users cannot reach what the layer keeps there.
void MakePrivateFolder(const std::filesystem::path& path) {
  // Errors are dropped here and the callers return the path regardless, so a folder that could not
  // be made shows up when it is first used.
  std::error_code ignored;
  // A folder that already exists keeps the mode it has.
  if (std::filesystem::is_directory(path, ignored)) return;
  std::filesystem::create_directories(path, ignored);
  ::chmod(path.c_str(), 0700);
}

}  // namespace

std::filesystem::path LayerHome() {
  std::filesystem::path root = EnvPath("WIN_LAYER_HOME");
  if (root.empty()) {
    std::filesystem::path state = EnvPath("XDG_STATE_HOME");
    if (state.empty()) {
      std::filesystem::path home = EnvPath("HOME");
      if (home.empty()) home = "/tmp";
      state = home / ".local" / "state";
    }
    root = state / "winlayer";
  }
  MakePrivateFolder(root);
  return root;
}

std::filesystem::path LayerDir(std::string_view name) {
  std::filesystem::path dir = LayerHome() / std::filesystem::path(name);
  MakePrivateFolder(dir);
  return dir;
}

std::filesystem::path ProgramDir() {
  std::filesystem::path dir = EnvPath("WIN_LAYER_PROGRAM_DIR");
  if (!dir.empty()) return dir;
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link, the current folder stands in.
  return error ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace winlayer
