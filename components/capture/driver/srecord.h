// The reader of the board's FPGA configuration files (Motorola S-record
// text): the data bytes of the S1 records, in file order, whatever their
// load addresses. S0 and S9 records, lines of other types and lines that do
// not begin with 'S' are skipped; the checksum is not checked. An S1 record
// that is not well formed (a byte count below 3, a character that is not a
// hex digit, a line cut short), or more data than the buffer holds, makes
// the whole file unusable: count 0. The reader never writes past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>

namespace components::capture {

inline constexpr std::size_t kSRecordBufferSize = 6000;

std::uint16_t ParseSRecords(std::istream& text, std::span<std::uint8_t, kSRecordBufferSize> buffer);
// 0 when the file cannot be opened.
std::uint16_t ReadSRecord(const std::filesystem::path& file, std::span<std::uint8_t, kSRecordBufferSize> buffer);

}  // namespace components::capture
