// The settings record of the pass/fail test of each frame's results, with its
// limit pair record.
//
// Packed binary records with the same rules as settings_acquisition.h; byte
// offsets in the comments, checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// One limit pair.
struct PassFailDbl {
  bool MinOn;  // 0: the lower limit is tested
  bool MaxOn;  // 1: the upper limit is tested
  double Min;  // 2: lower limit
  double Max;  // 10: upper limit
};

struct PassFailStruct {
  std::int32_t WhenResults;           // 0: 0 act when a test failed, 1 when it passed
  bool TTL;                           // 4: pulse the board's TTL output
  bool Beep;                          // 5: beep
  bool Stop;                          // 6: stop the acquisition
  bool PassFail;                      // 7: testing on
  PassFailDbl Total;                  // 8: total of the frame
  PassFailDbl PercentTotal;           // 26: total in percent of the frame
  PassFailDbl PeakFluence;            // 44: peak fluence
  PassFailDbl ValleyFluence;          // 62: valley fluence
  bool Centroid;                      // 80: test the centroid position
  double CentroidXLoc;                // 81: centroid target x
  double CentroidYLoc;                // 89: centroid target y
  double CentroidRadius;              // 97: allowed distance from the target
  PassFailDbl Major;                  // 105: major width
  PassFailDbl Minor;                  // 123: minor width
  PassFailDbl Diameter;               // 141: diameter
  PassFailDbl Roundness;              // 159: roundness (ellipticity)
  bool Orientation;                   // 177: test the orientation
  std::int32_t RotateOrientation;     // 178: target orientation, degrees
  std::int32_t RotateRange;           // 182: allowed deviation, degrees
  bool GaussCentroid;                 // 186: test the Gaussian-fit centroid
  double GaussCentroidXLoc;           // 187: its target x
  double GaussCentroidYLoc;           // 195: its target y
  double GaussCentroidRadius;         // 203: allowed distance
  PassFailDbl GaussWidthMajor;        // 211: Gaussian width, major
  PassFailDbl GaussWidthMinor;        // 229: Gaussian width, minor
  PassFailDbl GaussHeight;            // 247: Gaussian height
  PassFailDbl GaussCorrelation;       // 265: Gaussian correlation
  PassFailDbl GaussDeviation;         // 283: deviation from the Gaussian
  bool GaussCentroidMinor;            // 301: test the minor-axis Gaussian centroid
  double GaussCentroidRadiusMinor;    // 302: its allowed distance
  PassFailDbl GaussHeightMinor;       // 310: Gaussian height, minor axis
  PassFailDbl GaussCorrelationMinor;  // 328: Gaussian correlation, minor axis
  PassFailDbl GaussDeviationMinor;    // 346: deviation from the Gaussian, minor axis
  PassFailDbl TophatFluence;          // 364: top-hat fluence
  PassFailDbl TophatMean;             // 382: top-hat mean
  PassFailDbl TophatDeviation;        // 400: top-hat deviation
  PassFailDbl TophatSDM;              // 418: top-hat standard deviation of the mean
  PassFailDbl EffectiveArea;          // 436: effective area
  PassFailDbl EffectiveDiameter;      // 454: effective diameter
  PassFailDbl TophatFactor;           // 472: top-hat factor
  PassFailDbl TophatFluenceMinor;     // 490: top-hat fluence, minor axis
  PassFailDbl TophatMeanMinor;        // 508: top-hat mean, minor axis
  PassFailDbl TophatDeviationMinor;   // 526: top-hat deviation, minor axis
  PassFailDbl TophatSDMMinor;         // 544: top-hat standard deviation of the mean, minor axis
  PassFailDbl DivergenceMajor;        // 562: divergence, major
  PassFailDbl DivergenceMinor;        // 580: divergence, minor
};

#pragma pack(pop)

// The layout is a file and memory format.
static_assert(sizeof(PassFailDbl) == 18);
static_assert(std::is_trivially_copyable_v<PassFailDbl> && std::is_standard_layout_v<PassFailDbl>);
static_assert(offsetof(PassFailDbl, MaxOn) == 1);
static_assert(offsetof(PassFailDbl, Min) == 2);
static_assert(offsetof(PassFailDbl, Max) == 10);
static_assert(sizeof(PassFailStruct) == 598);
static_assert(std::is_trivially_copyable_v<PassFailStruct> && std::is_standard_layout_v<PassFailStruct>);
static_assert(offsetof(PassFailStruct, TTL) == 4);
static_assert(offsetof(PassFailStruct, Beep) == 5);
static_assert(offsetof(PassFailStruct, Stop) == 6);
static_assert(offsetof(PassFailStruct, PassFail) == 7);
static_assert(offsetof(PassFailStruct, Total) == 8);
static_assert(offsetof(PassFailStruct, PercentTotal) == 26);
static_assert(offsetof(PassFailStruct, PeakFluence) == 44);
static_assert(offsetof(PassFailStruct, ValleyFluence) == 62);
static_assert(offsetof(PassFailStruct, Centroid) == 80);
static_assert(offsetof(PassFailStruct, CentroidXLoc) == 81);
static_assert(offsetof(PassFailStruct, CentroidYLoc) == 89);
static_assert(offsetof(PassFailStruct, CentroidRadius) == 97);
static_assert(offsetof(PassFailStruct, Major) == 105);
static_assert(offsetof(PassFailStruct, Minor) == 123);
static_assert(offsetof(PassFailStruct, Diameter) == 141);
static_assert(offsetof(PassFailStruct, Roundness) == 159);
static_assert(offsetof(PassFailStruct, Orientation) == 177);
static_assert(offsetof(PassFailStruct, RotateOrientation) == 178);
static_assert(offsetof(PassFailStruct, RotateRange) == 182);
static_assert(offsetof(PassFailStruct, GaussCentroid) == 186);
static_assert(offsetof(PassFailStruct, GaussCentroidXLoc) == 187);
static_assert(offsetof(PassFailStruct, GaussCentroidYLoc) == 195);
static_assert(offsetof(PassFailStruct, GaussCentroidRadius) == 203);
static_assert(offsetof(PassFailStruct, GaussWidthMajor) == 211);
static_assert(offsetof(PassFailStruct, GaussWidthMinor) == 229);
static_assert(offsetof(PassFailStruct, GaussHeight) == 247);
static_assert(offsetof(PassFailStruct, GaussCorrelation) == 265);
static_assert(offsetof(PassFailStruct, GaussDeviation) == 283);
static_assert(offsetof(PassFailStruct, GaussCentroidMinor) == 301);
static_assert(offsetof(PassFailStruct, GaussCentroidRadiusMinor) == 302);
static_assert(offsetof(PassFailStruct, GaussHeightMinor) == 310);
static_assert(offsetof(PassFailStruct, GaussCorrelationMinor) == 328);
static_assert(offsetof(PassFailStruct, GaussDeviationMinor) == 346);
static_assert(offsetof(PassFailStruct, TophatFluence) == 364);
static_assert(offsetof(PassFailStruct, TophatMean) == 382);
static_assert(offsetof(PassFailStruct, TophatDeviation) == 400);
static_assert(offsetof(PassFailStruct, TophatSDM) == 418);
static_assert(offsetof(PassFailStruct, EffectiveArea) == 436);
static_assert(offsetof(PassFailStruct, EffectiveDiameter) == 454);
static_assert(offsetof(PassFailStruct, TophatFactor) == 472);
static_assert(offsetof(PassFailStruct, TophatFluenceMinor) == 490);
static_assert(offsetof(PassFailStruct, TophatMeanMinor) == 508);
static_assert(offsetof(PassFailStruct, TophatDeviationMinor) == 526);
static_assert(offsetof(PassFailStruct, TophatSDMMinor) == 544);
static_assert(offsetof(PassFailStruct, DivergenceMajor) == 562);
static_assert(offsetof(PassFailStruct, DivergenceMinor) == 580);

namespace morvane {

// Values of PassFailStruct::WhenResults: when the actions apply.
namespace when_results {
inline constexpr std::int32_t kOnFail = 0;  // a test failed
inline constexpr std::int32_t kOnPass = 1;  // a test passed, even if others failed
}  // namespace when_results

// All zero or false except Beep.
PassFailStruct DefaultPassFailStruct();

}  // namespace morvane
