#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/internal/objects.h"

namespace gdi::internal {
namespace {

struct ObjectTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
  // Multiples of four from a base of their own, so a GDI handle is never
  // mistaken for a small integer such as a system-colour brush.
  std::uintptr_t next = 0x10000;
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable;  // lives until exit: objects may go during static teardown
  return *table;
}

}  // namespace

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  const std::uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<GdiObject> FindObject(const void* handle) {
  ObjectTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool EraseObject(const void* handle) {
  ObjectTable& table = Table();
  std::shared_ptr<GdiObject> dropped;  // destroyed outside the lock
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == table.objects.end()) return false;
  dropped = std::move(it->second);
  table.objects.erase(it);
  return true;
}

}  // namespace gdi::internal
