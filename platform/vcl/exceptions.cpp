/*
 * Builds the message of a failed system call from its error code, and throws on behalf of the two
 * raising helpers.
 */
#include "platform/vcl/exceptions.h"

#include "platform/win/error_text.h"
#include "platform/win/kernel/last_error.h"

namespace vcl {

namespace {

std::string SystemText(std::uint32_t code) {
  char text[512] = {};
  const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                     sizeof text, nullptr);
  // The length is 0 when the system has no text for the code, which gives an empty string.
  return std::string(text, length);
}

}  // namespace

EWin32Error::EWin32Error(std::uint32_t error_code)
    : Exception("System Error.  Code: " + std::to_string(error_code) + ".\n" + SystemText(error_code)),
      ErrorCode(error_code) {}

void RaiseLastWin32Error() { throw EWin32Error(GetLastError()); }

void Abort() { throw EAbort(); }

}  // namespace vcl
