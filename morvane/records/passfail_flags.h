// The pass/fail verdicts of one frame: an overall flag and one flag per tested
// quantity, each -1 failed, 0 not tested, 1 passed. 50 int32 flags, 200 bytes,
// in the order the final stage walks them (byte offsets in the comments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct PassFailFlagStruct {
  struct QuantFlags {
    std::int32_t pfFrameTotal;  // never tested, stays 0
    std::int32_t pfApertureTotal;
    std::int32_t pfApertureFrac;
    std::int32_t pfPeak;
    std::int32_t pfValley;
    std::int32_t pfPeakLocX;  // never tested, stays 0
    std::int32_t pfPeakLocY;  // never tested, stays 0
    std::int32_t pfCentroid;
    std::int32_t pfBeamWidthX;
    std::int32_t pfBeamWidthY;
    std::int32_t pfDiameter;
  };
  struct EllipFlags {
    std::int32_t pfRotation;
    std::int32_t pfRoundness;
  };
  struct GaussFlags {
    struct WholeFlags {
      std::int32_t pfCentroid;
      std::int32_t pfWidthX;
      std::int32_t pfWidthY;
      std::int32_t pfHeight;
      std::int32_t pfCorrelation;
      std::int32_t pfDeviation;
    } Whole;
    struct AxisFlags {
      std::int32_t pfCentroid;
      std::int32_t pfWidth;
      std::int32_t pfHeight;
      std::int32_t pfCorrelation;
      std::int32_t pfDeviation;
    } Major, Minor;
  };
  struct TophatFlags {
    struct WholeFlags {
      std::int32_t pfMean;
      std::int32_t pfStdDev;
      std::int32_t pfSDMean;
      std::int32_t pfMin;
      std::int32_t pfMax;
      std::int32_t pfFactor;
      std::int32_t pfEffectiveArea;
      std::int32_t pfEffectiveDiameter;
    } Whole;
    struct AxisFlags {
      std::int32_t pfMean;
      std::int32_t pfStdDev;
      std::int32_t pfSDMean;
      std::int32_t pfMin;
      std::int32_t pfMax;
    } Major, Minor;
  };

  std::int32_t PassFail;       // 0: overall flag of the frame
  QuantFlags Quant;            // 4
  EllipFlags Ellip;            // 48
  GaussFlags Gauss;            // 56
  TophatFlags Tophat;          // 120
  std::int32_t pfDivergenceX;  // 192
  std::int32_t pfDivergenceY;  // 196
};

static_assert(sizeof(PassFailFlagStruct) == 200);
static_assert(offsetof(PassFailFlagStruct, Ellip) == 48);
static_assert(offsetof(PassFailFlagStruct, Gauss) == 56);
static_assert(offsetof(PassFailFlagStruct, Tophat) == 120);
static_assert(offsetof(PassFailFlagStruct, pfDivergenceY) == 196);
static_assert(std::is_trivially_copyable_v<PassFailFlagStruct>);
