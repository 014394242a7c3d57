// Comparing texts and changing their case as the user layer does: code page
// 1252 letters (ASCII and the accented ones) fold to lower case; the order is
// that of the folded bytes.
#pragma once

#include <string_view>

#include "platform/win/kernel/windef.h"

// <0, 0 or >0; a null text counts as empty.
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// Changes the case of `length` bytes in place; returns `length`.
DWORD CharUpperBuff(LPSTR text, DWORD length);
DWORD CharLowerBuff(LPSTR text, DWORD length);

namespace winlayer {

// Whether two names (not NUL-terminated) are the same without regard to case,
// as lstrcmpi compares them.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace winlayer
