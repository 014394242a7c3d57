// Code page 1252, the system's 8-bit text, to Unicode. The system keeps its
// texts as 1252 bytes ("M\xB2"); they become Unicode only at the font and at
// the presenter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gdi {

// The code point of a byte: 0x80-0x9F through the code page's own table (its
// five unassigned bytes stay themselves, as Windows converts them), every
// other byte is the same code point.
char32_t UnicodeOfCp1252(std::uint8_t byte);

std::string Utf8OfCp1252(std::string_view text);

}  // namespace gdi
