// The reader of the FPGA configuration files: Motorola S-record text.
//
// Lines "S0" (header) and "S9" (end), and "S5" (a record count), carry no data
// and are skipped; an "S1" line is a byte count (two hex digits), a 16-bit
// address (four) that is not used, count - 3 data bytes (two hex digits
// each), appended in file order, and a checksum that is not checked. Blank
// lines are skipped. Anything else makes the whole file unusable: a line that
// does not start with 'S', another record type, a byte count below 3, a
// character that is not a hex digit where one belongs, a line cut short, or
// more data than the buffer holds. The reader never writes past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace morvane::driver {

// The size of the configuration buffer the driver takes.
inline constexpr std::size_t kLcaBufferSize = 6000;

// The data bytes of a whole S-record text put into `buffer`; 0 when the text
// is unusable or holds no data (what was put into the buffer then means
// nothing).
std::uint16_t ParseSRecords(std::string_view text, std::span<std::uint8_t, kLcaBufferSize> buffer);

}  // namespace morvane::driver
