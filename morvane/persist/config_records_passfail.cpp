// Section "PassFail". A limit pair ("Total") is three keys: "Total" holds
// whether the lower and upper limits are tested, "TotalMin" and "TotalMax" the
// limits.
#include <cstddef>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {


constexpr KeySpec kPassFailKeys[] = {
    {"PassFail", KeyForm::kBool, offsetof(PassFailStruct, PassFail)},
    {"When", KeyForm::kInt, offsetof(PassFailStruct, WhenResults)},
    {"TTL", KeyForm::kBool, offsetof(PassFailStruct, TTL)},
    {"Beep", KeyForm::kBool, offsetof(PassFailStruct, Beep)},
    {"Stop", KeyForm::kBool, offsetof(PassFailStruct, Stop)},
    {"Total", KeyForm::kLimits, offsetof(PassFailStruct, Total)},
    {"Percent", KeyForm::kLimits, offsetof(PassFailStruct, PercentTotal)},
    {"PeakFluence", KeyForm::kLimits, offsetof(PassFailStruct, PeakFluence)},
    {"ValleyFluence", KeyForm::kLimits, offsetof(PassFailStruct, ValleyFluence)},
    {"Centroid", KeyForm::kBool, offsetof(PassFailStruct, Centroid)},
    {"CentroidXLoc", KeyForm::kDouble, offsetof(PassFailStruct, CentroidXLoc)},
    {"CentroidYLoc", KeyForm::kDouble, offsetof(PassFailStruct, CentroidYLoc)},
    {"CentroidRadius", KeyForm::kDouble, offsetof(PassFailStruct, CentroidRadius)},
    {"Major", KeyForm::kLimits, offsetof(PassFailStruct, Major)},
    {"Minor", KeyForm::kLimits, offsetof(PassFailStruct, Minor)},
    {"Diameter", KeyForm::kLimits, offsetof(PassFailStruct, Diameter)},
    {"Roundness", KeyForm::kLimits, offsetof(PassFailStruct, Roundness)},
    {"Orientation", KeyForm::kBool, offsetof(PassFailStruct, Orientation)},
    {"RotateOrientation", KeyForm::kInt, offsetof(PassFailStruct, RotateOrientation)},
    {"RotateRange", KeyForm::kInt, offsetof(PassFailStruct, RotateRange)},
    {"GaussCentroid", KeyForm::kBool, offsetof(PassFailStruct, GaussCentroid)},
    {"GaussCentroidXLoc", KeyForm::kDouble, offsetof(PassFailStruct, GaussCentroidXLoc)},
    {"GaussCentroidYLoc", KeyForm::kDouble, offsetof(PassFailStruct, GaussCentroidYLoc)},
    {"GaussCentroidRadius", KeyForm::kDouble, offsetof(PassFailStruct, GaussCentroidRadius)},
    {"GaussMajor", KeyForm::kLimits, offsetof(PassFailStruct, GaussWidthMajor)},
    {"GaussMinor", KeyForm::kLimits, offsetof(PassFailStruct, GaussWidthMinor)},
    {"GaussHeight", KeyForm::kLimits, offsetof(PassFailStruct, GaussHeight)},
    {"GaussCorrelation", KeyForm::kLimits, offsetof(PassFailStruct, GaussCorrelation)},
    {"GaussDeviation", KeyForm::kLimits, offsetof(PassFailStruct, GaussDeviation)},
    {"GaussCentroidMinor", KeyForm::kBool, offsetof(PassFailStruct, GaussCentroidMinor)},
    {"GaussCentroidRadiusMinor", KeyForm::kDouble, offsetof(PassFailStruct, GaussCentroidRadiusMinor)},
    {"GaussHeightMinor", KeyForm::kLimits, offsetof(PassFailStruct, GaussHeightMinor)},
    {"GaussCorrelationMinor", KeyForm::kLimits, offsetof(PassFailStruct, GaussCorrelationMinor)},
    {"GaussDeviationMinor", KeyForm::kLimits, offsetof(PassFailStruct, GaussDeviationMinor)},
    {"TophatFluence", KeyForm::kLimits, offsetof(PassFailStruct, TophatFluence)},
    {"TophatMean", KeyForm::kLimits, offsetof(PassFailStruct, TophatMean)},
    {"TophatDeviation", KeyForm::kLimits, offsetof(PassFailStruct, TophatDeviation)},
    {"TophatSDM", KeyForm::kLimits, offsetof(PassFailStruct, TophatSDM)},
    {"EffectiveArea", KeyForm::kLimits, offsetof(PassFailStruct, EffectiveArea)},
    {"EffectiveDiameter", KeyForm::kLimits, offsetof(PassFailStruct, EffectiveDiameter)},
    {"TophatFactor", KeyForm::kLimits, offsetof(PassFailStruct, TophatFactor)},
    {"TophatFluenceMinor", KeyForm::kLimits, offsetof(PassFailStruct, TophatFluenceMinor)},
    {"TophatMeanMinor", KeyForm::kLimits, offsetof(PassFailStruct, TophatMeanMinor)},
    {"TophatDeviationMinor", KeyForm::kLimits, offsetof(PassFailStruct, TophatDeviationMinor)},
    {"TophatSDMMinor", KeyForm::kLimits, offsetof(PassFailStruct, TophatSDMMinor)},
    {"DivergenceMajor", KeyForm::kLimits, offsetof(PassFailStruct, DivergenceMajor)},
    {"DivergenceMinor", KeyForm::kLimits, offsetof(PassFailStruct, DivergenceMinor)},
};

}  // namespace

void RestoreConfig(ConfigStore& store, PassFailStruct& record) {
  RestoreKeys(store, kPassFailSection, kPassFailKeys, &record);
}

void SaveConfig(ConfigStore& store, const PassFailStruct& record) {
  SaveKeys(store, kPassFailSection, kPassFailKeys, &record, false);
}

}  // namespace morvane
