// The stored headers of the older frame data files turned into a VCLHeader:
// the binary m-records (Morvane's frame files before its INI headers), the
// binary v-records, the older INI header of "v4.00" files and the 2,096-byte
// header image. Each fills only the fields it names; the caller has zeroed the
// header. Fields are read at their byte offsets, little-endian, so a record is
// never overlaid on file bytes.
//
//   VCLHeader header{};
//   ConvertHeaderM301(header, block);    // block: the 2,048 bytes of the record
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "components/display/frame/vcl_header.h"

namespace components::capture {

inline constexpr std::size_t kOldHeaderBlock = 2048;
using OldHeaderBlock = std::span<const std::uint8_t, kOldHeaderBlock>;

// The "v2.50" record, also filled from the older INI text; 1,499 bytes.
struct VFileHeader250 {
  std::array<std::uint8_t, 1499> bytes{};
};

void ConvertHeaderM290(display::VCLHeader& header, OldHeaderBlock block);
void ConvertHeaderM300(display::VCLHeader& header, OldHeaderBlock block);
void ConvertHeaderM301(display::VCLHeader& header, OldHeaderBlock block);

void ConvertHeaderV080(display::VCLHeader& header, OldHeaderBlock block);
void ConvertHeaderV100(display::VCLHeader& header, OldHeaderBlock block);
void ConvertHeaderV200(display::VCLHeader& header, OldHeaderBlock block);
// vcl::EConvertError "Invalid argument to date encode" / "... time encode"
// when the record's date or time is not one.
void ConvertHeaderV250(display::VCLHeader& header, std::span<const std::uint8_t, 1499> record);
inline void ConvertHeaderV250(display::VCLHeader& header, OldHeaderBlock block) {
  ConvertHeaderV250(header, block.first<1499>());
}

// The older INI text (sections "Header", "Capture", "Camera") into a zeroed record.
void ReadOldIniHeader(VFileHeader250& record, std::string_view text);

// Every field of a header image but the texts of the results.
void CopyFileHeader(display::VCLHeader& header, std::span<const std::uint8_t, display::kVCLHeaderSize> image);

}  // namespace components::capture
