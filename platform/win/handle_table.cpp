/*
 * Maps handle values to shared kernel objects in one process-wide table guarded by a mutex.
 * InsertHandle gives the table a reference, LookupHandle hands out another, and CloseHandle drops
 * the table's own.
 */
#include "platform/win/handle_table.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/win/last_error.h"

namespace winlayer {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t next = 4;  // multiples of four, as Windows hands them out
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // lives until exit: handles may close during static teardown
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  // Values start at 4 and only grow, so a new handle is not null and a closed one is not soon
  // taken for a newer object.
  const std::uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  // The caller's reference keeps the object alive even if another thread closes the handle
  // meanwhile.
  return it == table.objects.end() ? nullptr : it->second;
}

}  // namespace winlayer

BOOL CloseHandle(HANDLE handle) {
  auto& table = winlayer::Table();
  std::shared_ptr<winlayer::KernelObject> dropped;  // destroyed outside the lock
  {
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Erasing the entry directly could run the object's destructor under the mutex, and a
    // destructor that closes another handle would then lock it twice.
    dropped = std::move(it->second);
    table.objects.erase(it);
  }
  return TRUE;
}
