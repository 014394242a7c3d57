#include <cstdint>

#include "platform/gdi/internal/objects.h"
#include "platform/win/kernel/handle_registry.h"

namespace gdi::internal {
namespace {

// Multiples of four from a base of their own, so a GDI handle is never
// mistaken for a small integer such as a system-colour brush. Lives until
// exit: objects may go during static teardown.
winlayer::HandleRegistry<GdiObject>& Table() {
  static auto* table = new winlayer::HandleRegistry<GdiObject>(0x10000);
  return *table;
}

}  // namespace

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) {
  return reinterpret_cast<HGDIOBJ>(Table().Insert(std::move(object)));
}

std::shared_ptr<GdiObject> FindObject(const void* handle) {
  return Table().Find(reinterpret_cast<std::uintptr_t>(handle));
}

bool EraseObject(const void* handle) { return Table().Erase(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace gdi::internal
