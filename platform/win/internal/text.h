// Texts of the layer (code page 1252 bytes): copying a text out to a caller's
// buffer. Names compare without regard to case through text_case.h.
#pragma once

#include <string_view>

#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

// Copies at most `max_count - 1` bytes and a NUL; returns the bytes copied
// (0 and nothing written when `max_count` <= 0).
int CopyTextOut(std::string_view text, LPSTR buffer, int max_count);

}  // namespace winlayer::internal
