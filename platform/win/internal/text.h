// Texts of the layer (code page 1252 bytes): comparing names without regard
// to case, as Windows does for class names, window titles and registered
// messages (ASCII and the code page 1252 letters), and copying a text out to a
// caller's buffer.
#pragma once

#include <string_view>

#include "platform/win/windef.h"

namespace winlayer::internal {

char FoldCase1252(char c);
bool EqualNoCase1252(std::string_view a, std::string_view b);

// Copies at most `max_count - 1` bytes and a NUL; returns the bytes copied
// (0 and nothing written when `max_count` <= 0).
int CopyTextOut(std::string_view text, LPSTR buffer, int max_count);

}  // namespace winlayer::internal
