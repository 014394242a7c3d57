// Rows of levels for the tests of the per-frame kernels.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace measure_test {

// `cols` levels drawn uniformly from low..high.
inline std::vector<std::int16_t> UniformLevels(int cols, int low, int high, std::mt19937& rng) {
  std::uniform_int_distribution<int> value(low, high);
  std::vector<std::int16_t> row(cols);
  for (auto& v : row) v = static_cast<std::int16_t>(value(rng));
  return row;
}
inline std::vector<std::int16_t> UniformLevels(int cols, int low, int high, unsigned seed) {
  std::mt19937 rng(seed);
  return UniformLevels(cols, low, high, rng);
}

}  // namespace measure_test
