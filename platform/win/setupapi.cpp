/*
 * Takes a snapshot of the live interface registrations, stores it behind a handle and answers
 * index and path queries from it. SetupDiGetClassDevsA filters the records by class once; the
 * later calls read only the stored list, so registrations that come or go afterwards do not shift
 * the indexes. Enumeration leaves a one-based position in the Reserved field of the caller's
 * structure, and the detail call uses it to find the path. That structure must therefore be used
 * with the set that filled it.
 */
#include "platform/win/setupapi.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/internal/device_registry.h"
#include "platform/win/kernel/last_error.h"

namespace {

struct Listed {
  GUID interface_class;
  std::string path;
};

// Constant after construction, so several threads can walk one set without a lock.
class DeviceInfoSet final : public winlayer::KernelObject {
 public:
  explicit DeviceInfoSet(std::vector<Listed> interfaces) : interfaces(std::move(interfaces)) {}
  const std::vector<Listed> interfaces;
};

// The returned pointer shares ownership, so the set stays valid for the rest of a call even if
// another thread destroys its handle meanwhile.
std::shared_ptr<DeviceInfoSet> FindSet(HDEVINFO set) {
  auto found = winlayer::LookupHandleAs<DeviceInfoSet>(set);
  if (!found) SetLastError(ERROR_INVALID_HANDLE);
  return found;
}

}  // namespace

HDEVINFO SetupDiGetClassDevsA(const GUID* class_guid, LPCSTR, HWND, DWORD flags) {
  const bool all = (flags & DIGCF_ALLCLASSES) != 0;
  if (!class_guid && !all) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<Listed> interfaces;
  if (flags & DIGCF_DEVICEINTERFACE) {
    // Only live registrations are listed, so every set holds present devices.
    for (const winlayer::internal::InterfaceRecord& record : winlayer::internal::ListLiveRecords()) {
      // `all` is tested first because class_guid may be null in that case; when both are given,
      // the class is ignored.
      if (all || record.interface_class == *class_guid) interfaces.push_back({record.interface_class, record.path});
    }
  }
  // An empty list still yields a valid handle; the caller learns that nothing matched from the
  // first enumeration call.
  HANDLE set = winlayer::InsertHandle(std::make_shared<DeviceInfoSet>(std::move(interfaces)));
  SetLastError(ERROR_SUCCESS);
  return set;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA, const GUID* interface_class, DWORD member_index,
                                 PSP_DEVICE_INTERFACE_DATA data) {
  const std::shared_ptr<DeviceInfoSet> found = FindSet(set);
  if (!found) return FALSE;
  if (!interface_class) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  DWORD seen = 0;
  for (std::size_t i = 0; i < found->interfaces.size(); ++i) {
    if (!(found->interfaces[i].interface_class == *interface_class)) continue;
    // `member_index` counts only interfaces of the wanted class. With classes A, B, A in the set,
    // index 1 of A skips the first two entries and stops at i = 2.
    if (seen++ != member_index) continue;
    data->InterfaceClassGuid = found->interfaces[i].interface_class;
    data->Flags = SPINT_ACTIVE;
    // Stored as position plus one, so that 0, as in a structure no enumeration has filled, can be
    // told from the first entry.
    data->Reserved = i + 1;
    return TRUE;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return FALSE;
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detail_size,
                                      LPDWORD required_size, PSP_DEVINFO_DATA) {
  const std::shared_ptr<DeviceInfoSet> found = FindSet(set);
  if (!found) return FALSE;
  if (!data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || data->Reserved == 0 ||
      data->Reserved > found->interfaces.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string& path = found->interfaces[data->Reserved - 1].path;
  // Counted from where DevicePath starts, not from the structure's padded size: a path of 10
  // characters needs 4 + 10 + 1 = 15 bytes.
  const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
  // Written before the buffer is examined, so the caller gets the size even when the call then
  // fails.
  if (required_size) *required_size = needed;
  if (!detail) {
    SetLastError(detail_size == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  if (detail_size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
  return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  // The type check keeps this call from closing a handle of some other kind.
  if (!FindSet(set)) return FALSE;
  return CloseHandle(set);
}
