// The motors' tuning values in the registry: 32-bit numbers under the current
// user's key "SOFTWARE\Quorveld\ZevM2", each taken only when present, so that
// a value set there overrides the motion defaults of the controller kind.
//
//   ReadTuning({{"RATE_X", &RATE_X}}, {{"SLOPE_X", &SLOPE_X}});
#pragma once

#include <cstdint>
#include <initializer_list>

namespace morvane::m2 {

struct TuningInt {
  const char* name;
  std::int32_t* member;
};

// A whole number in the registry, turned into a double.
struct TuningDouble {
  const char* name;
  double* member;
};

void ReadTuning(std::initializer_list<TuningInt> ints, std::initializer_list<TuningDouble> doubles = {});

}  // namespace morvane::m2
