// Section "PassFail". A limit pair ("Total") is three keys: "Total" holds
// whether the lower and upper limits are tested, "TotalMin" and "TotalMax" the
// limits.
#include <cstddef>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {

// The 29 kLimits rows stand for three keys each and the other 18 for one, 105 keys in all. The row
// "GaussMajor" covers "GaussMajor", "GaussMajorMin" and "GaussMajorMax", so a new key must avoid
// such derived names as well. "GaussCorrelationMin" and "GaussCorrelationMinor" are different
// keys: the first is a lower limit, the second a row of its own. Some keys differ from their
// fields: "When" fills WhenResults, "Percent" fills PercentTotal, "GaussMajor" fills
// GaussWidthMajor and "GaussMinor" fills GaussWidthMinor.
constexpr KeySpec kPassFailKeys[] = {
    KEY_ENTRY(PassFailStruct, "PassFail", kBool, PassFail),
    KEY_ENTRY(PassFailStruct, "When", kInt, WhenResults),
    KEY_ENTRY(PassFailStruct, "TTL", kBool, TTL),
    KEY_ENTRY(PassFailStruct, "Beep", kBool, Beep),
    KEY_ENTRY(PassFailStruct, "Stop", kBool, Stop),
    KEY_ENTRY(PassFailStruct, "Total", kLimits, Total),
    KEY_ENTRY(PassFailStruct, "Percent", kLimits, PercentTotal),
    KEY_ENTRY(PassFailStruct, "PeakFluence", kLimits, PeakFluence),
    KEY_ENTRY(PassFailStruct, "ValleyFluence", kLimits, ValleyFluence),
    KEY_ENTRY(PassFailStruct, "Centroid", kBool, Centroid),
    KEY_ENTRY(PassFailStruct, "CentroidXLoc", kDouble, CentroidXLoc),
    KEY_ENTRY(PassFailStruct, "CentroidYLoc", kDouble, CentroidYLoc),
    KEY_ENTRY(PassFailStruct, "CentroidRadius", kDouble, CentroidRadius),
    KEY_ENTRY(PassFailStruct, "Major", kLimits, Major),
    KEY_ENTRY(PassFailStruct, "Minor", kLimits, Minor),
    KEY_ENTRY(PassFailStruct, "Diameter", kLimits, Diameter),
    KEY_ENTRY(PassFailStruct, "Roundness", kLimits, Roundness),
    KEY_ENTRY(PassFailStruct, "Orientation", kBool, Orientation),
    KEY_ENTRY(PassFailStruct, "RotateOrientation", kInt, RotateOrientation),
    KEY_ENTRY(PassFailStruct, "RotateRange", kInt, RotateRange),
    KEY_ENTRY(PassFailStruct, "GaussCentroid", kBool, GaussCentroid),
    KEY_ENTRY(PassFailStruct, "GaussCentroidXLoc", kDouble, GaussCentroidXLoc),
    KEY_ENTRY(PassFailStruct, "GaussCentroidYLoc", kDouble, GaussCentroidYLoc),
    KEY_ENTRY(PassFailStruct, "GaussCentroidRadius", kDouble, GaussCentroidRadius),
    KEY_ENTRY(PassFailStruct, "GaussMajor", kLimits, GaussWidthMajor),
    KEY_ENTRY(PassFailStruct, "GaussMinor", kLimits, GaussWidthMinor),
    KEY_ENTRY(PassFailStruct, "GaussHeight", kLimits, GaussHeight),
    KEY_ENTRY(PassFailStruct, "GaussCorrelation", kLimits, GaussCorrelation),
    KEY_ENTRY(PassFailStruct, "GaussDeviation", kLimits, GaussDeviation),
    KEY_ENTRY(PassFailStruct, "GaussCentroidMinor", kBool, GaussCentroidMinor),
    KEY_ENTRY(PassFailStruct, "GaussCentroidRadiusMinor", kDouble, GaussCentroidRadiusMinor),
    KEY_ENTRY(PassFailStruct, "GaussHeightMinor", kLimits, GaussHeightMinor),
    KEY_ENTRY(PassFailStruct, "GaussCorrelationMinor", kLimits, GaussCorrelationMinor),
    KEY_ENTRY(PassFailStruct, "GaussDeviationMinor", kLimits, GaussDeviationMinor),
    KEY_ENTRY(PassFailStruct, "TophatFluence", kLimits, TophatFluence),
    KEY_ENTRY(PassFailStruct, "TophatMean", kLimits, TophatMean),
    KEY_ENTRY(PassFailStruct, "TophatDeviation", kLimits, TophatDeviation),
    KEY_ENTRY(PassFailStruct, "TophatSDM", kLimits, TophatSDM),
    KEY_ENTRY(PassFailStruct, "EffectiveArea", kLimits, EffectiveArea),
    KEY_ENTRY(PassFailStruct, "EffectiveDiameter", kLimits, EffectiveDiameter),
    KEY_ENTRY(PassFailStruct, "TophatFactor", kLimits, TophatFactor),
    KEY_ENTRY(PassFailStruct, "TophatFluenceMinor", kLimits, TophatFluenceMinor),
    KEY_ENTRY(PassFailStruct, "TophatMeanMinor", kLimits, TophatMeanMinor),
    KEY_ENTRY(PassFailStruct, "TophatDeviationMinor", kLimits, TophatDeviationMinor),
    KEY_ENTRY(PassFailStruct, "TophatSDMMinor", kLimits, TophatSDMMinor),
    KEY_ENTRY(PassFailStruct, "DivergenceMajor", kLimits, DivergenceMajor),
    KEY_ENTRY(PassFailStruct, "DivergenceMinor", kLimits, DivergenceMinor),
};

}  // namespace

// The overlay works key by key, also inside a limit pair: a store with only "TotalMax" changes the
// upper limit and leaves the lower limit and the test flags as the caller had them.
void RestoreConfig(ConfigStore& store, PassFailStruct& record) {
  // No row is required, so an incomplete section is not reported. The minor Gauss centroid has a
  // switch and a radius but no location keys.
  RestoreKeys(store, kPassFailSection, kPassFailKeys, &record);
}

// Limits are written whether or not their tests are switched on, so a limit that is switched off
// keeps its numbers through a save and restore.
void SaveConfig(ConfigStore& store, const PassFailStruct& record) {
  // With false as the last argument and no return value, a failed write of one limit key is not
  // passed on to the caller.
  SaveKeys(store, kPassFailSection, kPassFailKeys, &record, false);
}

}  // namespace morvane
