// The frame header as INI text: the sections "Header", "Camera", "Capture",
// "M²", "ResultsQuant" and "Aperture", in that order, with the keys and text
// forms of the configuration file. A frame file stores it as a header block of
// exactly 16,384 bytes: the text, cut at that length, padded with spaces.
//
// The block is formatted and parsed in memory; its text is exactly what a save
// of the header into an empty configuration file writes.
//
//   std::string block = morvane::FormatHeaderBlock(*frame.header);
//   ZEVHeader header{};
//   morvane::ParseHeaderBlock(block, header);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "morvane/persist/config_store.h"
#include "morvane/records/frame_header.h"

namespace morvane {

inline constexpr std::size_t kHeaderBlockSize = 16384;

inline constexpr char kHeaderSection[] = "Header";
inline constexpr char kResultsQuantSection[] = "ResultsQuant";

// The whole header. A restore is an overlay: fields without a key keep their
// values. "PixelBitsFraction" is written but never read: a restored header's
// PixelBitsFraction is 15 minus the magnitude of the PixelBits it holds.
// "CommentLine" is written only while Flags has the comment bit (2); the
// frame number is never stored.
void SaveConfig(ConfigStore& store, const ZEVHeader& header);
void RestoreConfig(ConfigStore& store, ZEVHeader& header);

// The header's M-squared part (section "M²") and results (section
// "ResultsQuant") on their own.
void SaveConfig(ConfigStore& store, const M2Header& m2);
void RestoreConfig(ConfigStore& store, M2Header& m2);
void SaveConfig(ConfigStore& store, const ResultsStruct::QuantStruct& quant);
void RestoreConfig(ConfigStore& store, ResultsStruct::QuantStruct& quant);

// The 16,384-byte block of a header.
std::string FormatHeaderBlock(const ZEVHeader& header);

// Overlays `header` with what the block holds (text up to the first NUL).
void ParseHeaderBlock(std::string_view block, ZEVHeader& header);

}  // namespace morvane
