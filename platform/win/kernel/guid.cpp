/*
 * Converts GUIDs to and from their 38-character braced text. ParseGuid checks length, braces and
 * dashes first, then reads the fixed-width groups through HexNumber, so a stray character at any
 * position yields none.
 */
#include "platform/win/kernel/guid.h"

#include <cstdio>

namespace winlayer {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number written by `digits` hex digits at `text`; none when one is not hex.
std::optional<std::uint32_t> HexNumber(std::string_view text) {
  // Callers pass at most eight digits, which just fill 32 bits. Each step shifts the earlier
  // digits up by four bits: "1f" gives 1 * 16 + 15 = 31.
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::string FormatGuid(const GUID& g, bool lower) {
  // The text takes 38 characters and a terminator, 39 bytes.
  char text[40];
  std::snprintf(text, sizeof text,
                lower ? "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}"
                      : "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return text;
}

std::optional<GUID> ParseGuid(std::string_view text) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
  const auto d1 = HexNumber(text.substr(1, 8));
  const auto d2 = HexNumber(text.substr(10, 4));
  const auto d3 = HexNumber(text.substr(15, 4));
  if (!d1 || !d2 || !d3) return std::nullopt;
  GUID guid{*d1, static_cast<WORD>(*d2), static_cast<WORD>(*d3), {}};
  for (int i = 0; i < 8; ++i) {
    // Bytes 0 and 1 sit at 20 and 22; the dash at 24 shifts the rest, so byte 2 is at 25 and byte
    // 7 at 35.
    const std::size_t at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    const auto byte = HexNumber(text.substr(at, 2));
    if (!byte) return std::nullopt;
    guid.Data4[i] = static_cast<BYTE>(*byte);
  }
  return guid;
}

}  // namespace winlayer
