// The binary frame headers of earlier releases (versions 2.90, 3.00, 3.01 and
// 3.02) and their conversion into the current header. Such files hold, per
// record, a 2,048-byte header area that begins with the binary header,
// followed by the pixels as in the current format. The program reads them and
// never writes them.
//
// Each header is kept as the bytes the file holds and decoded field by field
// at its offsets (little-endian, packed, one-byte bools); nothing is overlaid
// on the file bytes, and every text is cut to its field with a terminator.
//
//   ZEVFileHeader301 old;
//   std::memcpy(old.bytes, area, sizeof old.bytes);
//   ConvertHeaderAll(&header, &old);
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvane/records/frame_header.h"

// The size of the header area in front of every record's pixels.
inline constexpr std::size_t kOldHeaderArea = 2048;

struct ZEVFileHeader290 {
  std::uint8_t bytes[1766];
};
struct ZEVFileHeader300 {
  std::uint8_t bytes[1819];
};
struct ZEVFileHeader301 {
  std::uint8_t bytes[1823];
};
struct ZEVFileHeader302 {
  std::uint8_t bytes[1917];
};

// What all versions share: the header zeroed, then every field that the old
// header holds copied into its place. The values that depend on the version
// (the per-input gains, black levels, shutters and trigger levels, and the
// aperture) are left zero; `Flags` gains the comment bit when the comment is
// not empty.
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader290* old);
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader300* old);
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader301* old);
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader302* old);

// The whole conversion: ConvertHeaderAll and the version's own part (the
// single gain, black level, shutter and trigger level of versions up to 3.01
// go to camera input 1; versions from 3.00 on carry their aperture).
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader290* old);
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader300* old);
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader301* old);
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader302* old);
