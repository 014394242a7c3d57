// What a library of the layer receives from the program it is loaded into.
//
// Some programs load system libraries by name ("setupapi.dll") and take their
// functions with GetProcAddress. The layer answers with small libraries of
// its own under those names, but the functions must run in the program's own
// copy of the layer (its handles, its last error). So LoadLibrary hands every
// library that exports WinLayerAttach this table of the program's functions,
// and the library's exports call through it. A library loaded by other means
// is never attached; its functions then fail. Entries are only ever added at
// the end, so a library that checks `size` knows which it may use.
#pragma once

#include <cstdint>

#include "platform/win/files.h"
#include "platform/win/setupapi.h"
#include "platform/win/kernel/windef.h"

struct WinLayerExports {
  std::uint32_t size;  // sizeof(WinLayerExports): a library checks that the entries it uses are there
  HDEVINFO (*SetupDiGetClassDevsA)(const GUID*, LPCSTR, HWND, DWORD);
  BOOL (*SetupDiEnumDeviceInterfaces)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA);
  BOOL(*SetupDiGetDeviceInterfaceDetailA)
  (HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, LPDWORD, PSP_DEVINFO_DATA);
  BOOL (*SetupDiDestroyDeviceInfoList)(HDEVINFO);
  // What a device library (a controller's "Motor1.dll") needs besides: its
  // device, the program's windows, and waits on the program's clock.
  HANDLE (*CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL (*CloseHandle)(HANDLE);
  BOOL (*DeviceIoControl)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL (*PostMessageA)(HWND, UINT, WPARAM, LPARAM);
  LRESULT (*SendMessageA)(HWND, UINT, WPARAM, LPARAM);
  HANDLE (*CreateEventA)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR);
  BOOL (*SetEvent)(HANDLE);
  DWORD (*WaitForSingleObject)(HANDLE, DWORD);
  DWORD (*GetLastError)();
  // Overlapped reads and writes on a device handle (a controller's pipes).
  BOOL (*ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL (*WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL (*GetOverlappedResult)(HANDLE, LPOVERLAPPED, LPDWORD, BOOL);
  BOOL (*CancelIo)(HANDLE);
  void (*SetLastError)(DWORD);
  // Page-file mappings a library hands to the program with a posted message
  // (the remote-control library's commands): HandOverHandle marks the handle
  // as the program's to take (winlayer::TakeHandedOverHandle).
  HANDLE (*CreateFileMappingA)(HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCSTR);
  LPVOID (*MapViewOfFile)(HANDLE, DWORD, DWORD, DWORD, SIZE_T);
  BOOL (*UnmapViewOfFile)(LPCVOID);
  void (*HandOverHandle)(HANDLE);
};

// The symbol a layer library exports to be attached.
inline constexpr char kWinLayerAttachName[] = "WinLayerAttach";
using WinLayerAttachProc = void (*)(const WinLayerExports* exports);

namespace winlayer {

// A handle an attached library gives the program: it is recorded here before
// the library posts it, so that the program acts only on a handle value it
// can take back from this list (a posted number from anywhere else may name
// one of the program's own handles). Null is ignored. Any thread.
void HandOverHandle(HANDLE handle);
// True, once, for a handle that was handed over: the caller now owns it.
bool TakeHandedOverHandle(HANDLE handle);

}  // namespace winlayer

namespace winlayer::internal {

// Hands the table to `module` when it exports WinLayerAttach (LoadLibrary
// calls this for every library it loads).
void AttachLayerLibrary(HMODULE module);

}  // namespace winlayer::internal
