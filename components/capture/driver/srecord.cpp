/*
 * Decodes the S1 lines of a hex text into one unbroken run of bytes. ReadSRecord opens the file,
 * ParseSRecords walks its lines, and HexByte takes two digits at a time, moving the position only
 * when both are valid. A bad record returns 0, yet bytes stored before it stay in the buffer.
 */
#include "components/capture/driver/srecord.h"

#include <fstream>
#include <optional>
#include <string>

namespace components::capture {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::uint8_t> HexByte(const std::string& line, std::size_t& at) {
  if (at + 2 > line.size()) return std::nullopt;
  const int high = HexDigit(line[at]);
  const int low = HexDigit(line[at + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  at += 2;
  return static_cast<std::uint8_t>(high << 4 | low);
}

}  // namespace

std::uint16_t ParseSRecords(std::istream& text, std::span<std::uint8_t, kSRecordBufferSize> buffer) {
  std::size_t length = 0;
  std::string line;
  while (std::getline(text, line)) {
    if (line.size() < 2 || line[0] != 'S' || line[1] != '1') continue;
    std::size_t at = 2;
    const auto count = HexByte(line, at);
    const auto address_high = HexByte(line, at);
    const auto address_low = HexByte(line, at);
    if (!count || !address_high || !address_low || *count < 3) return 0;
    // The count also covers two address bytes and the checksum: "S106" announces 6, so 3 data
    // bytes follow.
    const std::size_t data = *count - 3u;
    // Tested before the record's first byte is stored, as the loop below has no bound of its own.
    if (length + data > buffer.size()) return 0;  // a configuration the driver cannot take
    for (std::size_t i = 0; i < data; ++i) {
      const auto byte = HexByte(line, at);
      if (!byte) return 0;
      buffer[length++] = *byte;
    }
  }
  return static_cast<std::uint16_t>(length);
}

std::uint16_t ReadSRecord(const std::filesystem::path& file, std::span<std::uint8_t, kSRecordBufferSize> buffer) {
  std::ifstream in(file);
  if (!in) return 0;
  return ParseSRecords(in, buffer);
}

}  // namespace components::capture
