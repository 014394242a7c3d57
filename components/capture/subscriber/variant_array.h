// The arrays the console subscriber exports, shaped as the automation
// variant arrays its hosts expect: an element type, the bounds of each
// dimension (first index varies fastest) and the elements.
//
//   VariantArray data;
//   subscriber->GetData(&data);           // VT_R8, [0..123] x [0..123]
//   double pixel = data.doubles[r + 124 * c];
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace components::capture {

inline constexpr unsigned short VT_EMPTY = 0;
inline constexpr unsigned short VT_R8 = 5;
inline constexpr unsigned short VT_UI1 = 17;
inline constexpr unsigned short VT_ARRAY = 0x2000;

struct VariantArray {
  unsigned short vt = VT_EMPTY;
  std::vector<std::pair<int, int>> bounds;  // low and high index of each dimension
  std::vector<double> doubles;              // VT_R8
  std::vector<std::uint8_t> bytes;          // VT_UI1

  static VariantArray Doubles(std::vector<double> values, std::vector<std::pair<int, int>> bounds) {
    return {VT_ARRAY | VT_R8, std::move(bounds), std::move(values), {}};
  }
  static VariantArray Bytes(std::vector<std::uint8_t> values) {
    const int high = static_cast<int>(values.size()) - 1;
    return {VT_ARRAY | VT_UI1, {{0, high}}, {}, std::move(values)};
  }
};

}  // namespace components::capture
