// Sections "Computations", "Display" and "Misc".
#include <cstddef>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {


// Not stored: Time.
constexpr KeySpec kComputationsKeys[] = {
    {"EnergyOfBeam", KeyForm::kDouble, offsetof(ComputationsStruct, EnergyOfBeam)},
    {"EnergyOfFrame", KeyForm::kDouble, offsetof(ComputationsStruct, EnergyOfFrame)},
    {"EnergyConv", KeyForm::kDouble, offsetof(ComputationsStruct, EnergyConv)},
    {"DensityConv", KeyForm::kDouble, offsetof(ComputationsStruct, DensityConv)},
    {"EnergyUnits", KeyForm::kInt, offsetof(ComputationsStruct, EnergyUnits)},
    {"Quant", KeyForm::kBool, offsetof(ComputationsStruct, Quant)},
    {"BeamWidthMethod", KeyForm::kInt, offsetof(ComputationsStruct, BeamWidthMethod)},
    {"ClipLow", KeyForm::kDouble, offsetof(ComputationsStruct, ClipLow)},
    {"ClipHigh", KeyForm::kDouble, offsetof(ComputationsStruct, ClipHigh)},
    {"Multiplier", KeyForm::kDouble, offsetof(ComputationsStruct, Multiplier)},
    {"Ellip", KeyForm::kBool, offsetof(ComputationsStruct, Ellip)},
    {"Gauss", KeyForm::kBool, offsetof(ComputationsStruct, Gauss)},
    {"GaussMethod", KeyForm::kInt, offsetof(ComputationsStruct, GaussMethod)},
    {"Tophat", KeyForm::kBool, offsetof(ComputationsStruct, Tophat)},
    {"TophatMethod", KeyForm::kInt, offsetof(ComputationsStruct, TophatMethod)},
    {"Divergence", KeyForm::kBool, offsetof(ComputationsStruct, Divergence)},
    {"DivergenceMethod", KeyForm::kInt, offsetof(ComputationsStruct, DivergenceMethod)},
    {"FocalLength", KeyForm::kDouble, offsetof(ComputationsStruct, FocalLength)},
    {"Separation", KeyForm::kDouble, offsetof(ComputationsStruct, Separation)},
    {"XReferenceDiameter", KeyForm::kDouble, offsetof(ComputationsStruct, XReferenceDiameter)},
    {"YReferenceDiameter", KeyForm::kDouble, offsetof(ComputationsStruct, YReferenceDiameter)},
    {"Histogram", KeyForm::kBool, offsetof(ComputationsStruct, Histogram)},
    {"Buckets", KeyForm::kInt, offsetof(ComputationsStruct, BucketSize)},
    {"Statistics", KeyForm::kBool, offsetof(ComputationsStruct, Statistics)},
    {"StatisticsMethod", KeyForm::kInt, offsetof(ComputationsStruct, StatisticsMethod)},
    {"Frames", KeyForm::kInt, offsetof(ComputationsStruct, Frames)},
};

// Not stored: LightBackground.
constexpr KeySpec kDisplayKeys[] = {
    {"BeamView2D", KeyForm::kBool, offsetof(DisplayStruct, BeamView2D)},
    {"Cursors", KeyForm::kInt, offsetof(DisplayStruct, Cursors)},
    {"CursorProfiles", KeyForm::kBool, offsetof(DisplayStruct, CursorProfiles)},
    {"Origin", KeyForm::kInt, offsetof(DisplayStruct, Origin)},
    {"ManualOrigin", KeyForm::kPoint, offsetof(DisplayStruct, ManualOrigin)},
    {"BeamColors", KeyForm::kInt, offsetof(DisplayStruct, BeamColors)},
    {"ScaleType", KeyForm::kInt, offsetof(DisplayStruct, ScaleType)},
    {"Scale", KeyForm::kInt, offsetof(DisplayStruct, Scale)},
    {"BeamDisplay", KeyForm::kInt, offsetof(DisplayStruct, BeamDisplay)},
    {"ReferenceSource", KeyForm::kInt, offsetof(DisplayStruct, ReferenceSource)},
    {"LowerThreshold", KeyForm::kDouble, offsetof(DisplayStruct, LowerThreshold)},
    {"UpperThreshold", KeyForm::kDouble, offsetof(DisplayStruct, UpperThreshold)},
    {"ColorBar", KeyForm::kBool, offsetof(DisplayStruct, ColorBar)},
    {"CursorAxis", KeyForm::kInt, offsetof(DisplayStruct, CursorAxis)},
    {"Crosshair", KeyForm::kInt, offsetof(DisplayStruct, Crosshair)},
    {"Grid", KeyForm::kBool, offsetof(DisplayStruct, Grid)},
    {"CrossHatch", KeyForm::kBool, offsetof(DisplayStruct, CrossHatch)},
    {"Contour", KeyForm::kBool, offsetof(DisplayStruct, Contour)},
    {"WireFrame", KeyForm::kBool, offsetof(DisplayStruct, WireFrame)},
    {"Surface", KeyForm::kBool, offsetof(DisplayStruct, Surface)},
    {"Rotate", KeyForm::kInt, offsetof(DisplayStruct, Rotate)},
    {"Tilt", KeyForm::kInt, offsetof(DisplayStruct, Tilt)},
    {"Slice", KeyForm::kInt, offsetof(DisplayStruct, Slice)},
};

// Stored: only these six fields; the board identity and its calibration
// belong to the machine, not to a configuration.
constexpr KeySpec kMiscKeys[] = {
    {"ConfigFileName", KeyForm::kText, offsetof(MiscStruct, ConfigFileName),
     sizeof(MiscStruct::ConfigFileName)},
    {"SaveConfigOnExit", KeyForm::kBool, offsetof(MiscStruct, SaveConfigOnExit)},
    {"GainFileName", KeyForm::kText, offsetof(MiscStruct, GainFileName), sizeof(MiscStruct::GainFileName)},
    {"Yorl", KeyForm::kInt, offsetof(MiscStruct, ConfigLockOut)},
    {"SaveConfigButton", KeyForm::kBool, offsetof(MiscStruct, SaveConfig)},
    {"PanZoom", KeyForm::kBool, offsetof(MiscStruct, PanZoom)},
};

}  // namespace

void RestoreConfig(ConfigStore& store, ComputationsStruct& record) {
  RestoreKeys(store, kComputationsSection, kComputationsKeys, &record);
}

void SaveConfig(ConfigStore& store, const ComputationsStruct& record) {
  SaveKeys(store, kComputationsSection, kComputationsKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, DisplayStruct& record) {
  RestoreKeys(store, kDisplaySection, kDisplayKeys, &record);
}

void SaveConfig(ConfigStore& store, const DisplayStruct& record) {
  SaveKeys(store, kDisplaySection, kDisplayKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, MiscStruct& record) {
  RestoreKeys(store, kMiscSection, kMiscKeys, &record);
}

void SaveConfig(ConfigStore& store, const MiscStruct& record) {
  SaveKeys(store, kMiscSection, kMiscKeys, &record, false);
}

}  // namespace morvane
