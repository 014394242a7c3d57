// The setup-API functions that list device interfaces: a program gets the set
// of present interfaces of a class, walks it by index, reads each one's path
// and opens that with CreateFile (device_io.h).
//
//   HDEVINFO set = SetupDiGetClassDevs(&kClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
//   SP_DEVICE_INTERFACE_DATA data{sizeof data};
//   for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kClass, i, &data); ++i) {
//     DWORD size = 0;
//     SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);   // the size it needs
//     ... allocate `size` bytes, set cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A), fetch again ...
//   }
//   SetupDiDestroyDeviceInfoList(set);
//
// The set is a snapshot of the interfaces registered (device_endpoint.h)
// under the layer home when it was made. Programs that load "setupapi.dll"
// by name reach these same functions through the layer's library of that
// name (platform/win/setupapi). Device setup classes (sets made without
// DIGCF_DEVICEINTERFACE) do not exist here: such a set is empty.
#pragma once

#include "platform/win/kernel/guid.h"
#include "platform/win/kernel/windef.h"

using HDEVINFO = void*;

inline constexpr DWORD DIGCF_DEFAULT = 0x01;
inline constexpr DWORD DIGCF_PRESENT = 0x02;
inline constexpr DWORD DIGCF_ALLCLASSES = 0x04;
inline constexpr DWORD DIGCF_PROFILE = 0x08;
inline constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;
inline constexpr DWORD DIGCF_INTERFACEDEVICE = DIGCF_DEVICEINTERFACE;

inline constexpr DWORD SPINT_ACTIVE = 0x01;

// Device instances are not offered; the functions take (and ignore) a null
// pointer of this type where Windows has one.
struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;  // sizeof(SP_DEVICE_INTERFACE_DATA) on entry
  GUID InterfaceClassGuid;
  DWORD Flags;         // SPINT_ACTIVE
  ULONG_PTR Reserved;  // the set's own number for the interface
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 32);

struct SP_DEVICE_INTERFACE_DETAIL_DATA_A {
  DWORD cbSize;        // sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) on entry, whatever the buffer's size
  CHAR DevicePath[1];  // the path, NUL-terminated, running on into the rest of the buffer
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_A = SP_DEVICE_INTERFACE_DETAIL_DATA_A*;
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 8);

// C names, as the system library exports them (the layer's library of that
// name defines the same ones).
extern "C" {

// The present interfaces of class `class_guid` (with DIGCF_ALLCLASSES: of
// every class). INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER when a class
// is needed and missing.
HDEVINFO SetupDiGetClassDevsA(const GUID* class_guid, LPCSTR enumerator, HWND parent, DWORD flags);

// Interface `member_index` of class `interface_class` in the set. FALSE with
// ERROR_NO_MORE_ITEMS past the last one, ERROR_INVALID_USER_BUFFER when
// cbSize is not the structure's size, ERROR_INVALID_HANDLE for a bad set.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* interface_class, DWORD member_index,
                                 PSP_DEVICE_INTERFACE_DATA data);

// The interface's path. `*required_size` (when given) gets the bytes the
// detail needs; FALSE with ERROR_INSUFFICIENT_BUFFER when `detail_size` is
// smaller (a null `detail` with size 0 asks only for the size),
// ERROR_INVALID_USER_BUFFER when detail->cbSize is wrong.
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detail_size,
                                      LPDWORD required_size, PSP_DEVINFO_DATA device);

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

}  // extern "C"

inline HDEVINFO SetupDiGetClassDevs(const GUID* class_guid, LPCSTR enumerator, HWND parent, DWORD flags) {
  return SetupDiGetClassDevsA(class_guid, enumerator, parent, flags);
}
