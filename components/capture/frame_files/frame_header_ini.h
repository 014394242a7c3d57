// The frame header as INI text: one section "Header", the keys in a fixed
// order, CR LF line ends and one empty line at the end. Produced and parsed in
// memory, so no shared temporary file is involved.
//
//   std::string text = WriteFrameHeaderIni(*frame.GetHeader());
//   VCLHeader back{};
//   ReadIniFrameHeader(back, text);   // Version is left as the caller set it
#pragma once

#include <string>
#include <string_view>

#include "components/display/frame/vcl_header.h"

namespace components::capture {

// Longest notes text kept when reading.
inline constexpr std::size_t kNotesReadLimit = 1000;

std::string WriteFrameHeaderIni(const display::VCLHeader& header);

// Fills the keyed fields from the text (up to its first zero byte); missing
// keys give zero. vcl::EConvertError when "DateTime" does not read as a date
// and time; a missing "DateTime" gives the current time.
void ReadIniFrameHeader(display::VCLHeader& header, std::string_view text);

}  // namespace components::capture
