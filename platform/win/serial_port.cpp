#include "platform/win/internal/serial_open.h"
#include "platform/win/last_error.h"
namespace winlayer::internal {
HANDLE OpenSerialPort(std::string_view, DWORD, DWORD, DWORD, DWORD) { SetLastError(ERROR_FILE_NOT_FOUND); return INVALID_HANDLE_VALUE; }
}
