// The serial-port side of CreateFile ("COMn" and "\\.\COMn").
#pragma once

#include <string_view>

#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

// Opens the device that HKLM\HARDWARE\DEVICEMAP\SERIALCOMM names for
// `port_name` ("COM3"); INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE OpenSerialPort(std::string_view port_name, DWORD desired_access, DWORD share_mode, DWORD disposition,
                      DWORD flags);

}  // namespace winlayer::internal
