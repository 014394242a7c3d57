/*
 * Converts 1252 text for code that needs Unicode: single bytes become code points, and whole
 * strings become UTF-8 by passing each byte through that same conversion. No state is kept and no
 * input is rejected.
 */
#include "platform/gdi/cp1252.h"

#include <array>

namespace gdi {

char32_t UnicodeOfCp1252(std::uint8_t byte) {
  static constexpr std::array<char16_t, 32> k80To9F = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
  };
  // Byte 0x80 takes entry 0, which is 0x20AC.
  if (byte >= 0x80 && byte <= 0x9F) return k80To9F[byte - 0x80];
  return byte;
}

std::string Utf8OfCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char32_t cp = UnicodeOfCp1252(static_cast<std::uint8_t>(c));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes are the longest form needed, since the largest table value is 0x2122. For
      // example, 0x20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace gdi
