// The outside vantrel library ("vantrel.dll"), loaded once and imported by
// ordinal, as the USB transport uses it. Every entry is null when the library
// or one of its ordinals is missing; callers then treat the device as absent.
#pragma once

#include <cstdint>

#include "platform/win/files.h"
#include "platform/win/kernel/windef.h"

namespace tablix {

// The interface class of the motor controller's USB device.
inline constexpr char kMotorInterfaceClass[] = "{4BE6DEB1-3818-4588-8FCB-305A9213FA87}";
inline constexpr std::int32_t kStatusConnected = 3;
// The controller's two pipes, by their number on the device.
inline constexpr int kVantrelInPipe = 0;   // replies
inline constexpr int kVantrelOutPipe = 1;  // command packets
// What the open calls return on failure; a device or pipe not open here.
inline constexpr std::int32_t kVantrelNoHandle = -1;

// What "open pipe" returns: a record whose second field is the system handle
// to wait on for overlapped results (-1 on failure).
struct VantrelPipeRecord {
  std::int32_t pipe;
  HANDLE handle;
};

struct VantrelLibrary {
  int (*CountDevices)(const char* interface_class) = nullptr;                                                  // 1
  int (*DevicePath)(int number, const char* interface_class, char* buffer, int size) = nullptr;                // 38
  int (*OpenDevice)(int number, int reserved, const char* interface_class) = nullptr;                          // 2
  std::intptr_t (*OpenPipe)(int number, int pipe, DWORD flags, const char* interface_class) = nullptr;         // 26
  void (*ClosePipe)(std::intptr_t pipe) = nullptr;                                                             // 27
  void (*CloseDevice)(int handle) = nullptr;                                                                   // 3
  int (*Read)(std::intptr_t pipe, void* buffer, DWORD size, DWORD* count, OVERLAPPED* overlapped) = nullptr;   // 31
  int (*Write)(std::intptr_t pipe, const void* buffer, DWORD size, DWORD* count, DWORD timeout_ms) = nullptr;  // 36
  int (*Status)(int handle, std::int32_t* status) = nullptr;                                                   // 35
  int (*Reset)(int handle) = nullptr;                                                                          // 41

  bool complete() const;
};

// The library, loaded on first use (from the program folder first).
const VantrelLibrary& Vantrel();

}  // namespace tablix
