// Device I/O from a program's side: control requests to the device that a
// handle opened by CreateFile names, and the buffers a device shares.
//
// CreateFile opens a device by its interface path (the "\\?\..." text that
// SetupDiGetDeviceInterfaceDetail gives, optionally followed by "\<anything>",
// which the device sees as the name of what is opened below it) or by
// "\\.\<name>" for a name the device registered. Whoever serves the device (a
// simulator, a driver host, or an object of the same process) registered it
// with device_endpoint.h; the program cannot tell which. A name no device has
// fails with ERROR_FILE_NOT_FOUND.
//
// On such a handle ReadFile, WriteFile and DeviceIoControl go to the device,
// which completes each request at once or later. On a handle opened with
// FILE_FLAG_OVERLAPPED a request the device keeps returns FALSE with
// ERROR_IO_PENDING and completes later into the caller's buffers and
// OVERLAPPED (its event is set then), which must therefore live until then;
// GetOverlappedResult and CancelIo (files.h) work on it as on any handle.
// Without the flag (or without an OVERLAPPED) the call waits for the
// completion. CloseHandle cancels what is still pending on the handle, so a
// thread waiting for one of its requests wakes with ERROR_OPERATION_ABORTED.
// When the device's server goes away (its process ends), every request fails
// with ERROR_DEVICE_NOT_CONNECTED; none of these waits outlives the server.
#pragma once

#include <cstddef>

#include "platform/win/files.h"
#include "platform/win/kernel/windef.h"

// Control codes: device type, function, transfer method and access.
inline constexpr DWORD METHOD_BUFFERED = 0;
inline constexpr DWORD METHOD_IN_DIRECT = 1;
inline constexpr DWORD METHOD_OUT_DIRECT = 2;
inline constexpr DWORD METHOD_NEITHER = 3;
inline constexpr DWORD FILE_ANY_ACCESS = 0;
inline constexpr DWORD FILE_READ_ACCESS = 1;
inline constexpr DWORD FILE_WRITE_ACCESS = 2;
inline constexpr DWORD FILE_DEVICE_UNKNOWN = 0x22;

constexpr DWORD CTL_CODE(DWORD device_type, DWORD function, DWORD method, DWORD access) {
  return (device_type << 16) | (access << 14) | (function << 2) | method;
}

// Sends control request `code` with `in_size` bytes of input; at most
// `out_size` bytes of output come back into `out`, their count into
// `*bytes_returned`. The device works on copies, whatever the transfer method
// (the low two bits of the code): it sees a copy of the input, and a copy of
// the output buffer that starts zeroed for METHOD_BUFFERED but holds what
// `out` held for METHOD_IN_DIRECT, METHOD_OUT_DIRECT and METHOD_NEITHER,
// whose drivers get the caller's own buffer and may take data from it (a bulk
// write by control code). Either way the first `*bytes_returned` bytes of the
// copy come back into `out`. Neither buffer may exceed 64 MiB
// (ERROR_INVALID_PARAMETER). FALSE with ERROR_INVALID_FUNCTION on a handle
// that is not a device.
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                     LPDWORD bytes_returned, LPOVERLAPPED overlapped);

namespace winlayer {

// The memory of a buffer that the device shares with programs (capture
// buffers, information blocks), named by the 32-bit handle the device put in
// one of its records. Mapped on first use into this process and kept until
// the device handle closes; the same handle gives the same address every
// time. Null with the last error set when the device shares no such buffer
// (ERROR_INVALID_PARAMETER) or the handle is not a device.
void* MapDeviceBuffer(HANDLE device, DWORD buffer_handle, std::size_t* size = nullptr);

}  // namespace winlayer
