// Conversions between the layer's 8-bit texts (code page 1252, as the
// platform/win registry keeps them) and the kernel's UTF-16 strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/wdm/ntdef.h"

namespace wdm::internal {

std::u16string Widen(std::string_view text);   // code page 1252 to UTF-16
std::string Narrow(std::u16string_view text);  // UTF-16 to code page 1252 ('?' for what it lacks)
std::u16string_view View(const UNICODE_STRING& string);
std::u16string AsciiLower(std::u16string_view text);
std::string AsciiLower(std::string_view text);

}  // namespace wdm::internal
