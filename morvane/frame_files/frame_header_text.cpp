/*
 * Converts a frame header to and from the INI text of a header block. Tables tie each key to a
 * field and its text form, and SaveKeys and RestoreKeys walk them against a ConfigStore. The
 * overloads for the whole header handle its own section, then pass the same store to the overload
 * of each nested part. FormatHeaderBlock and ParseHeaderBlock run those overloads on an in-memory
 * writer or reader, so blocks and configuration stores share one set of keys.
 */
#include "morvane/frame_files/frame_header_text.h"

#include <cstdint>
#include <cstdlib>

#include "morvane/frame_files/header_block_stores.h"
#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {

// The quoted names are part of the file format: renaming one leaves the value in existing files
// unread, while the field beside it may be renamed freely. The CommentLine entry also carries
// Flags, whose comment bit decides whether the comment is written.
constexpr KeySpec kHeaderKeys[] = {
    KEY_ENTRY(ZEVHeader, "Version", kText, HeaderVersion),
    KEY_ENTRY(ZEVHeader, "Date", kDate, Date),
    KEY_ENTRY(ZEVHeader, "Time", kTime, Time),
    KEY_ENTRY(ZEVHeader, "PixelBitsFraction", kInt, PixelBitsFraction, kWriteOnly),
    KEY_ENTRY(ZEVHeader, "Interlaced", kInt, Interlaced),
    KEY_ENTRY(ZEVHeader, "EnergyOfBeam", kDouble, EnergyOfBeam),
    KEY_ENTRY(ZEVHeader, "EnergyOfFrame", kDouble, EnergyOfFrame),
    KEY_ENTRY(ZEVHeader, "EnergyUnits", kInt, EnergyUnits),
    KEY_ENTRY(ZEVHeader, "Flags", kInt, Flags),
    KEY_ENTRY(ZEVHeader, "AC", kInt, AC),
    KEY_ENTRY(ZEVHeader, "RS", kInt, RS),
    KEY_ENTRY(ZEVHeader, "GC", kInt, GC),
    KEY_ENTRY_WITH(ZEVHeader, "CommentLine", kComment, CommentLine, Flags),
    KEY_ENTRY(ZEVHeader, "Exclude", kBool, Exclude),
};
static_assert(sizeof(ZEVHeader::CommentLine) == 256);

// "Comment" here is separate from the header's "CommentLine": it lies in its own section and does
// not depend on Flags.
constexpr KeySpec kM2HeaderKeys[] = {
    KEY_ENTRY(M2Header, "LaserModel", kText, LaserModel),
    KEY_ENTRY(M2Header, "SerialNumber", kText, SerialNumber),
    KEY_ENTRY(M2Header, "Comment", kText, Comment),
    KEY_ENTRY(M2Header, "WaveLength", kDouble, WaveLength),
    KEY_ENTRY(M2Header, "FocalLength", kDouble, FocalLength),
    KEY_ENTRY(M2Header, "M2Mode", kInt, M2Mode),
    KEY_ENTRY(M2Header, "AfterLens", kBool, AfterLens),
    KEY_ENTRY(M2Header, "KDisplay", kBool, KDisplay),
    KEY_ENTRY(M2Header, "LaserLocation", kDouble, LaserLocation),
    KEY_ENTRY(M2Header, "Spacers", kDouble, Spacers),
    KEY_ENTRY(M2Header, "ZLens", kDouble, ZLens),
    KEY_ENTRY(M2Header, "BeamWidthMethod", kInt, BeamWidthMethod),
    KEY_ENTRY(M2Header, "ClipLow", kDouble, ClipLow),
    KEY_ENTRY(M2Header, "ClipHigh", kDouble, ClipHigh),
    KEY_ENTRY(M2Header, "Multiplier", kDouble, Multiplier),
};

using Quant = ResultsStruct::QuantStruct;
// PeakLoc, Centroid and BeamWidth are points, each stored under a single key.
constexpr KeySpec kQuantKeys[] = {
    KEY_ENTRY(Quant, "FrameTotal", kDouble, FrameTotal),
    KEY_ENTRY(Quant, "ApertureTotal", kDouble, ApertureTotal),
    KEY_ENTRY(Quant, "ApertureFrac", kDouble, ApertureFrac),
    KEY_ENTRY(Quant, "Peak", kDouble, Peak),
    KEY_ENTRY(Quant, "Valley", kDouble, Valley),
    KEY_ENTRY(Quant, "PeakLoc", kDoublePoint, PeakLoc),
    KEY_ENTRY(Quant, "Centroid", kDoublePoint, Centroid),
    KEY_ENTRY(Quant, "BeamWidth", kDoublePoint, BeamWidth),
    KEY_ENTRY(Quant, "Diameter", kDouble, Diameter),
    KEY_ENTRY(Quant, "ZLocation", kDouble, ZLocation),
    KEY_ENTRY(Quant, "WheelA", kInt, WheelA),
    KEY_ENTRY(Quant, "WheelB", kInt, WheelB),
    KEY_ENTRY(Quant, "Zone", kInt, Zone),
};

}  // namespace

void SaveConfig(ConfigStore& store, const M2Header& m2) { SaveKeys(store, kM2Section, kM2HeaderKeys, &m2, false); }

void RestoreConfig(ConfigStore& store, M2Header& m2) { RestoreKeys(store, kM2Section, kM2HeaderKeys, &m2); }

void SaveConfig(ConfigStore& store, const ResultsStruct::QuantStruct& quant) {
  SaveKeys(store, kResultsQuantSection, kQuantKeys, &quant, false);
}

void RestoreConfig(ConfigStore& store, ResultsStruct::QuantStruct& quant) {
  RestoreKeys(store, kResultsQuantSection, kQuantKeys, &quant);
}

void SaveConfig(ConfigStore& store, const ZEVHeader& header) {
  // The order of these calls is the order of the sections in the block. PixelBitsFraction is
  // written as the field stands, even where it disagrees with Camera.PixelBits.
  SaveKeys(store, kHeaderSection, kHeaderKeys, &header, false);
  SaveConfig(store, header.Camera);
  SaveConfig(store, header.CameraSpecial);
  SaveConfig(store, header.Capture);
  SaveConfig(store, header.M2);
  SaveConfig(store, header.Quant);
  SaveConfig(store, header.Aperture);
}

void RestoreConfig(ConfigStore& store, ZEVHeader& header) {
  RestoreKeys(store, kHeaderSection, kHeaderKeys, &header);
  RestoreConfig(store, header.Camera);
  RestoreConfig(store, header.CameraSpecial);
  RestoreConfig(store, header.Capture);
  RestoreConfig(store, header.M2);
  RestoreConfig(store, header.Quant);
  RestoreConfig(store, header.Aperture);
  // This must follow the camera's restore, which may replace PixelBits: 12 gives 3, and -10 gives
  // 5. Widening to 64 bits first keeps the magnitude defined even for the most negative 32-bit
  // value.
  const std::int64_t bits = header.Camera.PixelBits;
  header.PixelBitsFraction = static_cast<std::int32_t>(15 - std::llabs(bits));
}

std::string FormatHeaderBlock(const ZEVHeader& header) {
  // The writer starts empty on each call, so the block depends on this header alone.
  HeaderBlockWriter store;
  SaveConfig(store, header);
  return store.Format(kHeaderBlockSize);
}

// Start from a zeroed header unless old values should show through for absent keys. Even a block
// without any known key changes the header, since PixelBitsFraction is recomputed from the
// PixelBits already there.
void ParseHeaderBlock(std::string_view block, ZEVHeader& header) {
  HeaderBlockReader store(block);
  RestoreConfig(store, header);
}

}  // namespace morvane
