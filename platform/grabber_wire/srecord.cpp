/*
 * Turns S-record text into one run of bytes. ParseSRecords takes the text line by line, decodes S1
 * lines through HexByte and appends their data in line order. It returns the number of bytes
 * stored; a refused line gives 0, possibly with earlier data already in the buffer.
 */
#include "platform/grabber_wire/srecord.h"

#include <optional>

namespace grabber_wire {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte written by the two hex digits at `at`, moving past them.
std::optional<std::uint8_t> HexByte(std::string_view line, std::size_t& at) {
  if (at + 2 > line.size()) return std::nullopt;
  const int high = HexDigit(line[at]);
  const int low = HexDigit(line[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  at += 2;
  return static_cast<std::uint8_t>(high << 4 | low);
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

std::uint16_t ParseSRecords(std::string_view text, std::span<std::uint8_t, kLcaBufferSize> buffer,
                            OtherLines other_lines) {
  std::size_t length = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Without a final newline end is npos, and end + 1 would wrap to 0 and keep the loop on the
    // same line forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (IsBlank(line)) continue;
    const char type = line.size() >= 2 && line[0] == 'S' ? line[1] : '\0';
    if (type == '0' || type == '5' || type == '9') continue;
    if (type != '1') {
      if (other_lines == OtherLines::kRefuse) return 0;
      continue;
    }
    std::size_t at = 2;
    const std::optional<std::uint8_t> count = HexByte(line, at);
    const std::optional<std::uint8_t> address_high = HexByte(line, at);
    const std::optional<std::uint8_t> address_low = HexByte(line, at);
    if (!count || !address_high || !address_low || *count < 3) return 0;
    // The count covers two address bytes, the data and one checksum byte: 0x13 is 19, so 16 data
    // bytes follow the address.
    const std::size_t data = *count - 3u;
    if (length + data > buffer.size()) return 0;
    for (std::size_t i = 0; i < data; ++i) {
      const std::optional<std::uint8_t> byte = HexByte(line, at);
      if (!byte) return 0;
      buffer[length++] = *byte;
    }
  }
  return static_cast<std::uint16_t>(length);
}

}  // namespace grabber_wire
