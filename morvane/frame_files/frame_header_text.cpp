#include "morvane/frame_files/frame_header_text.h"

#include <cstdint>
#include <cstdlib>

#include "morvane/persist/config_ini_store.h"
#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"
#include "platform/win/ini_document.h"

namespace morvane {
namespace {


constexpr KeySpec kHeaderKeys[] = {
    {"Version", KeyForm::kText, offsetof(ZEVHeader, HeaderVersion), sizeof(ZEVHeader::HeaderVersion)},
    {"Date", KeyForm::kDate, offsetof(ZEVHeader, Date)},
    {"Time", KeyForm::kTime, offsetof(ZEVHeader, Time)},
    {"PixelBitsFraction", KeyForm::kInt, offsetof(ZEVHeader, PixelBitsFraction), 0, kWriteOnly},
    {"Interlaced", KeyForm::kInt, offsetof(ZEVHeader, Interlaced)},
    {"EnergyOfBeam", KeyForm::kDouble, offsetof(ZEVHeader, EnergyOfBeam)},
    {"EnergyOfFrame", KeyForm::kDouble, offsetof(ZEVHeader, EnergyOfFrame)},
    {"EnergyUnits", KeyForm::kInt, offsetof(ZEVHeader, EnergyUnits)},
    {"Flags", KeyForm::kInt, offsetof(ZEVHeader, Flags)},
    {"AC", KeyForm::kInt, offsetof(ZEVHeader, AC)},
    {"RS", KeyForm::kInt, offsetof(ZEVHeader, RS)},
    {"GC", KeyForm::kInt, offsetof(ZEVHeader, GC)},
    {"CommentLine", KeyForm::kComment, offsetof(ZEVHeader, CommentLine), offsetof(ZEVHeader, Flags)},
    {"Exclude", KeyForm::kBool, offsetof(ZEVHeader, Exclude)},
};
static_assert(sizeof(ZEVHeader::CommentLine) == 256);

constexpr KeySpec kM2HeaderKeys[] = {
    {"LaserModel", KeyForm::kText, offsetof(M2Header, LaserModel), sizeof(M2Header::LaserModel)},
    {"SerialNumber", KeyForm::kText, offsetof(M2Header, SerialNumber), sizeof(M2Header::SerialNumber)},
    {"Comment", KeyForm::kText, offsetof(M2Header, Comment), sizeof(M2Header::Comment)},
    {"WaveLength", KeyForm::kDouble, offsetof(M2Header, WaveLength)},
    {"FocalLength", KeyForm::kDouble, offsetof(M2Header, FocalLength)},
    {"M2Mode", KeyForm::kInt, offsetof(M2Header, M2Mode)},
    {"AfterLens", KeyForm::kBool, offsetof(M2Header, AfterLens)},
    {"KDisplay", KeyForm::kBool, offsetof(M2Header, KDisplay)},
    {"LaserLocation", KeyForm::kDouble, offsetof(M2Header, LaserLocation)},
    {"Spacers", KeyForm::kDouble, offsetof(M2Header, Spacers)},
    {"ZLens", KeyForm::kDouble, offsetof(M2Header, ZLens)},
    {"BeamWidthMethod", KeyForm::kInt, offsetof(M2Header, BeamWidthMethod)},
    {"ClipLow", KeyForm::kDouble, offsetof(M2Header, ClipLow)},
    {"ClipHigh", KeyForm::kDouble, offsetof(M2Header, ClipHigh)},
    {"Multiplier", KeyForm::kDouble, offsetof(M2Header, Multiplier)},
};

using Quant = ResultsStruct::QuantStruct;
constexpr KeySpec kQuantKeys[] = {
    {"FrameTotal", KeyForm::kDouble, offsetof(Quant, FrameTotal)},
    {"ApertureTotal", KeyForm::kDouble, offsetof(Quant, ApertureTotal)},
    {"ApertureFrac", KeyForm::kDouble, offsetof(Quant, ApertureFrac)},
    {"Peak", KeyForm::kDouble, offsetof(Quant, Peak)},
    {"Valley", KeyForm::kDouble, offsetof(Quant, Valley)},
    {"PeakLoc", KeyForm::kDoublePoint, offsetof(Quant, PeakLoc)},
    {"Centroid", KeyForm::kDoublePoint, offsetof(Quant, Centroid)},
    {"BeamWidth", KeyForm::kDoublePoint, offsetof(Quant, BeamWidth)},
    {"Diameter", KeyForm::kDouble, offsetof(Quant, Diameter)},
    {"ZLocation", KeyForm::kDouble, offsetof(Quant, ZLocation)},
    {"WheelA", KeyForm::kInt, offsetof(Quant, WheelA)},
    {"WheelB", KeyForm::kInt, offsetof(Quant, WheelB)},
    {"Zone", KeyForm::kInt, offsetof(Quant, Zone)},
};

}  // namespace

void SaveConfig(ConfigStore& store, const M2Header& m2) {
  SaveKeys(store, kM2Section, kM2HeaderKeys, &m2, false);
}

void RestoreConfig(ConfigStore& store, M2Header& m2) {
  RestoreKeys(store, kM2Section, kM2HeaderKeys, &m2);
}

void SaveConfig(ConfigStore& store, const ResultsStruct::QuantStruct& quant) {
  SaveKeys(store, kResultsQuantSection, kQuantKeys, &quant, false);
}

void RestoreConfig(ConfigStore& store, ResultsStruct::QuantStruct& quant) {
  RestoreKeys(store, kResultsQuantSection, kQuantKeys, &quant);
}

void SaveConfig(ConfigStore& store, const ZEVHeader& header) {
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
  const std::int64_t bits = header.Camera.PixelBits;
  header.PixelBitsFraction = static_cast<std::int32_t>(15 - std::llabs(bits));
}

std::string FormatHeaderBlock(const ZEVHeader& header) {
  winlayer::IniDocument document;
  IniTextStore store(document, nullptr);
  SaveConfig(store, header);
  std::string block = document.Format();
  block.resize(kHeaderBlockSize, ' ');
  return block;
}

void ParseHeaderBlock(std::string_view block, ZEVHeader& header) {
  winlayer::IniDocument document = winlayer::IniDocument::Parse(block);
  IniTextStore store(document, nullptr);
  RestoreConfig(store, header);
}

}  // namespace morvane
