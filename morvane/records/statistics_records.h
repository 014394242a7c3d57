// Running statistics of repeated M2 runs: for every figure of an M2 result the
// sum, sum of squares, mean, sample deviation, minimum and maximum over the
// runs so far. The records travel whole into the shared memory of an outside
// M2 client, so the layouts are fixed: packed, little-endian doubles and int32,
// byte offsets in the comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

struct StatStruct {
  double Sum;     // 0
  double SumSqr;  // 8: sum of squares
  double Mean;    // 16
  double Dev;     // 24: sample standard deviation
  double Min;     // 32
  double Max;     // 40
};

struct PointStatStruct {
  StatStruct x;  // 0
  StatStruct y;  // 48
};

struct M2StatisticsStruct {
  // Both halves gather the fields of the same names of M2ResultsStruct.
  struct ArtificialResultStruct {
    PointStatStruct WaistWidth;     // 0
    PointStatStruct Divergence;     // 96
    PointStatStruct WaistLocation;  // 192
    PointStatStruct Rayleigh;       // 288
    PointStatStruct M2;             // 384
    PointStatStruct BPP;            // 480
    StatStruct Astigmatism;         // 576
    StatStruct Asymmetry;           // 624
  };
  struct LaserPropertyStruct {
    PointStatStruct WaistWidth;     // 0
    PointStatStruct Divergence;     // 96
    PointStatStruct WaistLocation;  // 192
    PointStatStruct Rayleigh;       // 288
    PointStatStruct M2;             // 384
    PointStatStruct BPP;            // 480
    StatStruct Astigmatism;         // 576
    StatStruct Asymmetry;           // 624
  };

  std::int32_t NumberRuns;            // 0: runs accumulated so far
  ArtificialResultStruct Artificial;  // 4
  LaserPropertyStruct Laser;          // 676
};

#pragma pack(pop)

static_assert(sizeof(StatStruct) == 48 && sizeof(PointStatStruct) == 96);
static_assert(sizeof(M2StatisticsStruct::ArtificialResultStruct) == 672);
static_assert(sizeof(M2StatisticsStruct::LaserPropertyStruct) == 672);
static_assert(offsetof(M2StatisticsStruct::ArtificialResultStruct, Astigmatism) == 576);
static_assert(sizeof(M2StatisticsStruct) == 1348);
static_assert(offsetof(M2StatisticsStruct, Artificial) == 4);
static_assert(offsetof(M2StatisticsStruct, Laser) == 676);
static_assert(std::is_trivially_copyable_v<M2StatisticsStruct>);
