#include "platform/win/module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/layer_exports.h"
#include "platform/win/kernel/layer_home.h"

namespace {

constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;

// The executable's link map, the head of the loader's list of modules.
link_map* MainMap() {
  static link_map* const main_map = [] {
    link_map* map = nullptr;
    if (void* self = ::dlopen(nullptr, RTLD_LAZY)) ::dlinfo(self, RTLD_DI_LINKMAP, &map);
    return map;
  }();
  return main_map;
}

struct LoadedModule {
  link_map* map;
  std::string file;  // as the loader keeps it; empty for the executable
};

int CollectModules(dl_phdr_info*, size_t, void* data) {
  auto* modules = static_cast<std::vector<LoadedModule>*>(data);
  for (link_map* map = MainMap(); map; map = map->l_next) modules->push_back({map, map->l_name ? map->l_name : ""});
  return 1;  // the walk above covered the whole list
}

// The modules loaded now. dl_iterate_phdr holds the lock under which the
// loader links and unlinks modules, so the walk never meets a half-removed one.
std::vector<LoadedModule> LoadedModules() {
  MainMap();  // resolved outside the loader's lock
  std::vector<LoadedModule> modules;
  ::dl_iterate_phdr(CollectModules, &modules);
  return modules;
}

// The module's link map when the loader lists it, else null.
link_map* FindLoaded(HMODULE module) {
  if (!module) return nullptr;
  for (const LoadedModule& loaded : LoadedModules()) {
    if (reinterpret_cast<HMODULE>(loaded.map) == module) return loaded.map;
  }
  return nullptr;
}

bool IsPath(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

HMODULE ToModule(void* handle) {
  link_map* map = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return static_cast<HMODULE>(handle);
  return reinterpret_cast<HMODULE>(map);
}

HMODULE FailModule(DWORD code) {
  SetLastError(code);
  return nullptr;
}

std::filesystem::path ExecutablePath() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe;
}

}  // namespace

namespace winlayer {

std::string MapModuleName(std::string_view name) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (IsPath(text)) return text;
  const bool linux_name = text.ends_with(".so") || text.find(".so.") != std::string::npos;
  if (linux_name || text.empty()) return text;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (text.ends_with(".dll")) text.resize(text.size() - 4);
  return "lib" + text + ".so";
}

std::optional<std::filesystem::path> ModulePath(HMODULE module) {
  if (!module || reinterpret_cast<link_map*>(module) == MainMap()) return ExecutablePath();
  link_map* map = FindLoaded(module);
  if (!map || !map->l_name || !*map->l_name) return std::nullopt;
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(map->l_name, error);
  return error ? std::filesystem::path(map->l_name) : path;
}

}  // namespace winlayer

namespace {

// The module's own definition of `name`, or null.
void* OwnSymbol(link_map* map, const char* name) {
  void* address = ::dlsym(map, name);
  Dl_info info{};
  link_map* owner = nullptr;
  const bool own =
      address && ::dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 && owner == map;
  return own ? address : nullptr;
}

FARPROC FindOrdinal(link_map* map, WORD ordinal) {
  // Bounded walk: a table without its end entry stops here rather than running on.
  constexpr int kMostOrdinals = 0x10000;
  const auto* table = static_cast<const WinLayerOrdinal*>(OwnSymbol(map, kWinLayerOrdinalsName));
  for (int i = 0; ordinal != 0 && table && i < kMostOrdinals && table[i].ordinal != 0; ++i) {
    if (table[i].ordinal == ordinal && table[i].proc) return table[i].proc;
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(LPCSTR name) {
  if (!name || !*name) return FailModule(ERROR_MOD_NOT_FOUND);
  const std::string file = winlayer::MapModuleName(name);
  void* handle = nullptr;
  if (IsPath(file)) {
    handle = ::dlopen(file.c_str(), kOpenFlags);
  } else {
    // The program folder first, as Windows searches the application's folder
    // before any other; the first file found is the one loaded.
    std::error_code error;
    const std::filesystem::path beside = winlayer::ProgramDir() / file;
    const bool in_program_dir = std::filesystem::is_regular_file(beside, error);
    handle = ::dlopen(in_program_dir ? beside.c_str() : file.c_str(), kOpenFlags);
  }
  if (!handle) return FailModule(ERROR_MOD_NOT_FOUND);
  const HMODULE module = ToModule(handle);
  winlayer::internal::AttachLayerLibrary(module);
  return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  link_map* map = FindLoaded(module);
  if (!map) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // A "name" below 0x10000 is an ordinal, looked up in the module's own table.
  const std::uintptr_t ordinal = reinterpret_cast<std::uintptr_t>(name);
  if (ordinal <= 0xFFFF) return FindOrdinal(map, static_cast<WORD>(ordinal));
  void* address = OwnSymbol(map, name);
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

BOOL FreeLibrary(HMODULE module) {
  link_map* map = FindLoaded(module);
  if (!map) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (::dlclose(map) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(MainMap());
  if (!*name) return FailModule(ERROR_MOD_NOT_FOUND);
  const std::string file = winlayer::MapModuleName(name);
  const bool path = IsPath(file);
  for (const LoadedModule& loaded : LoadedModules()) {
    if (loaded.file.empty()) continue;
    std::error_code error;
    const bool same = path ? std::filesystem::equivalent(loaded.file, file, error)
                           : std::filesystem::path(loaded.file).filename() == file;
    if (same) return reinterpret_cast<HMODULE>(loaded.map);
  }
  return FailModule(ERROR_MOD_NOT_FOUND);
}

// Another part of the layer answers for the executable too; this one knows
// library handles as well (the two meet here when merged).
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  const std::optional<std::filesystem::path> path = winlayer::ModulePath(module);
  if (!path || path->empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::string text = path->string();
  if (text.size() < size) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
  }
  if (size > 0) {
    std::memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = '\0';
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
