#include "platform/win/kernel/handle_table.h"

#include <cstdint>

#include "platform/win/kernel/handle_registry.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer {
namespace {

HandleRegistry<KernelObject>& Table() {
  // Multiples of four, as Windows hands them out. Lives until exit: handles
  // may close during static teardown.
  static auto* table = new HandleRegistry<KernelObject>(4);
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  return reinterpret_cast<HANDLE>(Table().Insert(std::move(object)));
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  return Table().Find(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace winlayer

BOOL CloseHandle(HANDLE handle) {
  if (!winlayer::Table().Erase(reinterpret_cast<std::uintptr_t>(handle))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
