// Running statistics of repeated M2 runs: for every figure of the M2 results
// the sum, sum of squares, mean, sample standard deviation, minimum and maximum
// over the runs so far. The M2 runs add each completed run; readers get the
// shown copy.
//
// The statistics records are a binary format (they travel whole into the
// shared memory of an outside M2 client): packed, little-endian, 64-bit IEEE
// doubles, 32-bit integers; byte offsets in the comments, checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "morvane/lib/dblgeom.h"
#include "morvane/results_records.h"
#include "platform/win/windef.h"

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
  // Gathers the field of the same name of the M2 results' Artificial record.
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
  // Gathers the field of the same name of the M2 results' Laser record.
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

static_assert(sizeof(StatStruct) == 48);
static_assert(offsetof(StatStruct, Dev) == 24 && offsetof(StatStruct, Max) == 40);
static_assert(sizeof(PointStatStruct) == 96 && offsetof(PointStatStruct, y) == 48);
static_assert(sizeof(M2StatisticsStruct::ArtificialResultStruct) == 672);
static_assert(offsetof(M2StatisticsStruct::ArtificialResultStruct, Rayleigh) == 288);
static_assert(offsetof(M2StatisticsStruct::ArtificialResultStruct, BPP) == 480);
static_assert(offsetof(M2StatisticsStruct::ArtificialResultStruct, Astigmatism) == 576);
static_assert(offsetof(M2StatisticsStruct::ArtificialResultStruct, Asymmetry) == 624);
static_assert(sizeof(M2StatisticsStruct::LaserPropertyStruct) == 672);
static_assert(offsetof(M2StatisticsStruct::LaserPropertyStruct, Asymmetry) == 624);
static_assert(sizeof(M2StatisticsStruct) == 1348);
static_assert(offsetof(M2StatisticsStruct, Artificial) == 4);
static_assert(offsetof(M2StatisticsStruct, Laser) == 676);
static_assert(std::is_trivially_copyable_v<M2StatisticsStruct> && std::is_standard_layout_v<M2StatisticsStruct>);

// A statistics record in extended precision (a work record).
struct LongStatStruct {
  long double Sum;
  long double SumSqr;
  double Mean, Dev, Min, Max;
};

namespace morvane {

// The running and the shown statistics with their overflow guard. A sum of
// squares that grows too large for its record resets everything, shows one
// notice and makes the rest of that update add nothing.
class M2Statistics {
 public:
  // Shows "Resetting Statistics to zero." (caption "Statistics Overflow").
  using OverflowNotice = std::function<void()>;
  explicit M2Statistics(OverflowNotice notice);

  // Adds the n-th value.
  void Accumulate(StatStruct& s, int n, double x);
  void Accumulate(LongStatStruct& s, int n, double x);
  void Accumulate(PointStatStruct& s, int n, TDblPoint p);
  void Accumulate(PointStatStruct& s, int n, POINT p);

  // Clears the running and the shown statistics.
  void ResetStatistics();
  // Adds the results of one more run and updates the shown copy.
  void UpdateStatistics(const M2ResultsStruct& m);
  // The shown copy.
  M2StatisticsStruct GetStatistics() const { return doneStatistics_; }
  bool overflow() const { return StatisticsOverflow_; }

 private:
  void Overflow();

  OverflowNotice notice_;
  M2StatisticsStruct Statistics_{};
  M2StatisticsStruct doneStatistics_{};
  bool StatisticsOverflow_ = false;
};

}  // namespace morvane
