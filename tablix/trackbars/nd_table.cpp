#include "tablix/trackbars/nd_table.h"

#include <cmath>
#include <vector>

namespace tablix {

std::array<NDCombined, 64> BuildNDCombinations(const std::array<double, 8>& wheel_a,
                                               const std::array<double, 8>& wheel_b) {
  // Ordered by transmission, largest first; a new pair goes before the first
  // one with a smaller transmission.
  std::vector<NDCombined> list;
  list.reserve(64);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      NDCombined entry{i, j, static_cast<double>(Hundredths(wheel_a[i] + wheel_b[j])) / 100, 0.0};
      if (entry.NDValue > 10) {
        entry.NDValue = 100;
        entry.Transmission = 0;
      } else {
        entry.Transmission = 1.0 / std::pow(10.0, entry.NDValue);
      }
      auto at = list.begin();
      while (at != list.end() && !(at->Transmission < entry.Transmission)) ++at;
      list.insert(at, entry);
    }
  }
  std::array<NDCombined, 64> table{};
  for (int k = 0; k < 64; ++k) table[63 - k] = list[k];
  return table;
}

}  // namespace tablix
