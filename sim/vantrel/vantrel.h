// libvantrel.so, the vantrel library: what LoadLibrary("vantrel.dll") finds
// in the program folder. It stands for the outside USB library through which
// Tablix reaches the two-axis motor controller; here it finds the bench's
// controllers (sim/motor_device.h) through the program's own layer, which
// LoadLibrary attaches (platform/win layer_exports.h). Programs import its
// functions by ordinal (the table WinLayerOrdinals, module.h):
//
//   1   VantrelCount(class)                         devices of the interface class
//   38  VantrelDevicePath(n, class, buffer, size)   non-zero: the interface path of device n
//   2   VantrelOpenDevice(n, 0, class)              a device handle, -1 on failure
//   26  VantrelOpenPipe(n, pipe, flags, class)      a pipe record, -1 on failure
//   27  VantrelClosePipe(pipe)
//   3   VantrelCloseDevice(handle)
//   31  VantrelRead(pipe, buffer, size, count, overlapped)   non-zero: completed
//   36  VantrelWrite(pipe, buffer, size, count, timeout_ms)  non-zero: written in time
//   35  VantrelStatus(handle, status)               non-zero on success; 3: connected
//   41  VantrelReset(handle)
//
// Devices are numbered from 1 in the order the setup API lists them; the
// class is the "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" text of its GUID. Pipe
// 0 carries the controller's answers to the host, pipe 1 the commands to it;
// each is a handle of its own on the device, opened with the flags given
// (FILE_FLAG_OVERLAPPED for reads that wait). A read that does not complete
// at once returns 0 with ERROR_IO_PENDING and completes into `overlapped`;
// the caller waits on the record's `handle`. Status 2 means the controller is
// gone (it lost power, or the bench went away). Every call may come on any
// thread; a failure leaves its code as the program's last error.
#pragma once

#include <cstdint>

#include "platform/win/files.h"
#include "platform/win/kernel/windef.h"

#define VANTREL_API __attribute__((visibility("default")))

// What VantrelOpenPipe returns (as an integer, -1 on failure).
struct VantrelPipe {
  std::int32_t pipe;  // 0 in, 1 out
  HANDLE handle;      // the system handle to wait on for overlapped results
};

inline constexpr std::int32_t kVantrelConnected = 3;
inline constexpr std::int32_t kVantrelGone = 2;

extern "C" {
VANTREL_API int VantrelCount(const char* interface_class);
VANTREL_API int VantrelDevicePath(int number, const char* interface_class, char* buffer, int size);
VANTREL_API int VantrelOpenDevice(int number, int reserved, const char* interface_class);
VANTREL_API std::intptr_t VantrelOpenPipe(int number, int pipe, DWORD flags, const char* interface_class);
VANTREL_API void VantrelClosePipe(std::intptr_t pipe);
VANTREL_API void VantrelCloseDevice(int handle);
VANTREL_API int VantrelRead(std::intptr_t pipe, void* buffer, DWORD size, DWORD* count, OVERLAPPED* overlapped);
VANTREL_API int VantrelWrite(std::intptr_t pipe, const void* buffer, DWORD size, DWORD* count, DWORD timeout_ms);
VANTREL_API int VantrelStatus(int handle, std::int32_t* status);
VANTREL_API int VantrelReset(int handle);
}
