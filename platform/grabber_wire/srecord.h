// The reader of the frame grabber's FPGA configuration files: Motorola
// S-record text, whose data go to the driver with the load request.
//
// An "S1" line is a byte count (two hex digits), a 16-bit address (four) that
// is not used, count - 3 data bytes (two hex digits each), appended in file
// order whatever the addresses, and a checksum that is not checked. Lines
// "S0" (header), "S5" (a record count) and "S9" (end) carry no data and are
// skipped, as are blank lines. The programs differ in one rule only, the
// other lines (another record type, a line that does not begin with 'S'):
// skipped, or the whole file refused. Always refused: an S1 line with a byte
// count below 3, a character that is not a hex digit where one belongs, a
// line cut short, or more data than the buffer holds. The reader never
// writes past the buffer.
//
//   std::array<std::uint8_t, grabber_wire::kLcaBufferSize> buffer;
//   const std::uint16_t n = grabber_wire::ParseSRecords(text, buffer, grabber_wire::OtherLines::kRefuse);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace grabber_wire {

// The configuration buffer the driver takes.
inline constexpr std::size_t kLcaBufferSize = 6000;
// The FPGA files are some kilobytes: a larger file is no configuration, and
// is not read.
inline constexpr std::size_t kMaxSRecordFile = 1 << 20;

enum class OtherLines { kSkip, kRefuse };

// The data bytes of a whole S-record text put into `buffer`; 0 when the text
// is refused or holds no data (what was put into the buffer then means
// nothing).
std::uint16_t ParseSRecords(std::string_view text, std::span<std::uint8_t, kLcaBufferSize> buffer,
                            OtherLines other_lines);

}  // namespace grabber_wire
