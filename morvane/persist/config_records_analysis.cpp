// Sections "Computations", "Display" and "Misc".
#include <cstddef>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {

// Not stored: Time.
constexpr KeySpec kComputationsKeys[] = {
    KEY_ENTRY(ComputationsStruct, "EnergyOfBeam", kDouble, EnergyOfBeam),
    KEY_ENTRY(ComputationsStruct, "EnergyOfFrame", kDouble, EnergyOfFrame),
    KEY_ENTRY(ComputationsStruct, "EnergyConv", kDouble, EnergyConv),
    KEY_ENTRY(ComputationsStruct, "DensityConv", kDouble, DensityConv),
    KEY_ENTRY(ComputationsStruct, "EnergyUnits", kInt, EnergyUnits),
    KEY_ENTRY(ComputationsStruct, "Quant", kBool, Quant),
    KEY_ENTRY(ComputationsStruct, "BeamWidthMethod", kInt, BeamWidthMethod),
    KEY_ENTRY(ComputationsStruct, "ClipLow", kDouble, ClipLow),
    KEY_ENTRY(ComputationsStruct, "ClipHigh", kDouble, ClipHigh),
    KEY_ENTRY(ComputationsStruct, "Multiplier", kDouble, Multiplier),
    KEY_ENTRY(ComputationsStruct, "Ellip", kBool, Ellip),
    KEY_ENTRY(ComputationsStruct, "Gauss", kBool, Gauss),
    KEY_ENTRY(ComputationsStruct, "GaussMethod", kInt, GaussMethod),
    KEY_ENTRY(ComputationsStruct, "Tophat", kBool, Tophat),
    KEY_ENTRY(ComputationsStruct, "TophatMethod", kInt, TophatMethod),
    KEY_ENTRY(ComputationsStruct, "Divergence", kBool, Divergence),
    KEY_ENTRY(ComputationsStruct, "DivergenceMethod", kInt, DivergenceMethod),
    KEY_ENTRY(ComputationsStruct, "FocalLength", kDouble, FocalLength),
    KEY_ENTRY(ComputationsStruct, "Separation", kDouble, Separation),
    KEY_ENTRY(ComputationsStruct, "XReferenceDiameter", kDouble, XReferenceDiameter),
    KEY_ENTRY(ComputationsStruct, "YReferenceDiameter", kDouble, YReferenceDiameter),
    KEY_ENTRY(ComputationsStruct, "Histogram", kBool, Histogram),
    KEY_ENTRY(ComputationsStruct, "Buckets", kInt, BucketSize),
    KEY_ENTRY(ComputationsStruct, "Statistics", kBool, Statistics),
    KEY_ENTRY(ComputationsStruct, "StatisticsMethod", kInt, StatisticsMethod),
    KEY_ENTRY(ComputationsStruct, "Frames", kInt, Frames),
};

// Not stored: LightBackground.
constexpr KeySpec kDisplayKeys[] = {
    KEY_ENTRY(DisplayStruct, "BeamView2D", kBool, BeamView2D),
    KEY_ENTRY(DisplayStruct, "Cursors", kInt, Cursors),
    KEY_ENTRY(DisplayStruct, "CursorProfiles", kBool, CursorProfiles),
    KEY_ENTRY(DisplayStruct, "Origin", kInt, Origin),
    KEY_ENTRY(DisplayStruct, "ManualOrigin", kPoint, ManualOrigin),
    KEY_ENTRY(DisplayStruct, "BeamColors", kInt, BeamColors),
    KEY_ENTRY(DisplayStruct, "ScaleType", kInt, ScaleType),
    KEY_ENTRY(DisplayStruct, "Scale", kInt, Scale),
    KEY_ENTRY(DisplayStruct, "BeamDisplay", kInt, BeamDisplay),
    KEY_ENTRY(DisplayStruct, "ReferenceSource", kInt, ReferenceSource),
    KEY_ENTRY(DisplayStruct, "LowerThreshold", kDouble, LowerThreshold),
    KEY_ENTRY(DisplayStruct, "UpperThreshold", kDouble, UpperThreshold),
    KEY_ENTRY(DisplayStruct, "ColorBar", kBool, ColorBar),
    KEY_ENTRY(DisplayStruct, "CursorAxis", kInt, CursorAxis),
    KEY_ENTRY(DisplayStruct, "Crosshair", kInt, Crosshair),
    KEY_ENTRY(DisplayStruct, "Grid", kBool, Grid),
    KEY_ENTRY(DisplayStruct, "CrossHatch", kBool, CrossHatch),
    KEY_ENTRY(DisplayStruct, "Contour", kBool, Contour),
    KEY_ENTRY(DisplayStruct, "WireFrame", kBool, WireFrame),
    KEY_ENTRY(DisplayStruct, "Surface", kBool, Surface),
    KEY_ENTRY(DisplayStruct, "Rotate", kInt, Rotate),
    KEY_ENTRY(DisplayStruct, "Tilt", kInt, Tilt),
    KEY_ENTRY(DisplayStruct, "Slice", kInt, Slice),
};

// Stored: only these six fields; the board identity and its calibration
// belong to the machine, not to a configuration.
constexpr KeySpec kMiscKeys[] = {
    KEY_ENTRY(MiscStruct, "ConfigFileName", kText, ConfigFileName),
    KEY_ENTRY(MiscStruct, "SaveConfigOnExit", kBool, SaveConfigOnExit),
    KEY_ENTRY(MiscStruct, "GainFileName", kText, GainFileName),
    KEY_ENTRY(MiscStruct, "Yorl", kInt, ConfigLockOut),
    KEY_ENTRY(MiscStruct, "SaveConfigButton", kBool, SaveConfig),
    KEY_ENTRY(MiscStruct, "PanZoom", kBool, PanZoom),
};

}  // namespace

// Time has no key, so it comes through a restore unchanged; pass the current record, not a fresh
// one, if it matters. The key "Buckets" fills BucketSize.
void RestoreConfig(ConfigStore& store, ComputationsStruct& record) {
  // The table and the record must belong together: each table is a plain KeySpec array, whose type
  // does not say which struct its rows describe. Pairing kComputationsKeys with another record
  // would not be caught by comparing types.
  RestoreKeys(store, kComputationsSection, kComputationsKeys, &record);
}

void SaveConfig(ConfigStore& store, const ComputationsStruct& record) {
  // The section constant is the same one the restore uses, which is what makes a saved record
  // readable again; change both or neither.
  SaveKeys(store, kComputationsSection, kComputationsKeys, &record, false);
}

// Key names need to be unique only within a section. "ReferenceSource" is a key here and in
// "Capture", and the two fill separate fields of separate records.
void RestoreConfig(ConfigStore& store, DisplayStruct& record) {
  // ManualOrigin is a single kPoint value, so both coordinates travel under one key. No display
  // key is required, so the result of the read is not used.
  RestoreKeys(store, kDisplaySection, kDisplayKeys, &record);
}

void SaveConfig(ConfigStore& store, const DisplayStruct& record) {
  // LightBackground is not written, and a file saved from here gives no hint of it: whoever
  // restores the file keeps the value already in their record.
  SaveKeys(store, kDisplaySection, kDisplayKeys, &record, false);
}

// Two keys differ from their fields: "Yorl" fills ConfigLockOut and "SaveConfigButton" fills
// SaveConfig. ConfigFileName comes from the stored key, not from the name of the store being read,
// so after a copied or renamed file is restored it can still name the old one. Fields without a
// key keep the caller's values, which is why the record passed in should already hold the
// machine's own data.
void RestoreConfig(ConfigStore& store, MiscStruct& record) { RestoreKeys(store, kMiscSection, kMiscKeys, &record); }

void SaveConfig(ConfigStore& store, const MiscStruct& record) {
  // Because the board identity and calibration are not in the table, a file saved on one machine
  // can be restored on another without replacing that machine's values.
  SaveKeys(store, kMiscSection, kMiscKeys, &record, false);
}

}  // namespace morvane
