// What the transports share when they report a failure: the system's text
// of an error code and a message box on the GUI thread.
#pragma once

#include <string>

#include "platform/win/kernel/windef.h"

namespace tablix {

// The operating system's text for `code` (its number when it has none).
std::string SystemErrorText(DWORD code);

// A message box owned by the application's active form.
void ShowBox(const std::string& text, const char* caption, unsigned flags);

// 64-byte packets: a command is zero-padded; a longer one is refused.
inline constexpr std::size_t kPacketSize = 64;
inline constexpr unsigned kWriteLimitMs = 3000;

}  // namespace tablix
