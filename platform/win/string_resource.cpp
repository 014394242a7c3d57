/*
 * Keeps one process-wide map from module handle to string table, guarded by a mutex. Registering
 * and loading both normalise the handle first, so null finds what the program's own handle
 * registered. The map holds spans, not copies of the strings.
 */
#include "platform/win/string_resource.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

struct Tables {
  std::mutex mutex;
  std::map<HINSTANCE, std::span<const winlayer::StringResource>> by_module;
};

Tables& AllTables() {
  static Tables tables;
  return tables;
}

// Null and the program's own handle name the same module.
HINSTANCE Normalise(HINSTANCE module) { return module ? module : GetModuleHandle(nullptr); }

}  // namespace

namespace winlayer {

void RegisterStringTable(HINSTANCE module, std::span<const StringResource> table) {
  Tables& tables = AllTables();
  std::lock_guard lock(tables.mutex);
  tables.by_module[Normalise(module)] = table;
}

}  // namespace winlayer

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = '\0';
  const char* text = nullptr;
  {
    Tables& tables = AllTables();
    std::lock_guard lock(tables.mutex);
    auto it = tables.by_module.find(Normalise(instance));
    if (it != tables.by_module.end()) {
      // A linear search: the first entry wins when an id is repeated.
      for (const winlayer::StringResource& entry : it->second) {
        if (entry.id == id) {
          text = entry.text;
          break;
        }
      }
    }
  }
  // The lock is released by now; `text` points into the registered table, which must therefore
  // outlive this call.
  if (!text) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // One byte is kept for the terminator: with size 4, "S&top!" becomes "S&t" and 3 is returned.
  const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
