// Small integer helpers of the configuration object, shared by its source
// files. Binning exponents and pixel depths come from settings files, so a
// damaged value must give a defined result rather than an undefined shift.
#pragma once

#include <cstdint>

namespace morvane {

// value * 2^bits in 32-bit two's complement; `bits` outside 0..30 counts as
// the nearest end of that range.
inline std::int32_t ShiftLeft(std::int32_t value, std::int32_t bits) {
  const int n = bits < 0 ? 0 : (bits > 30 ? 30 : bits);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << n);
}

// value / 2^bits, rounding toward minus infinity; `bits` limited as above.
inline std::int32_t ShiftRight(std::int32_t value, std::int32_t bits) {
  const int n = bits < 0 ? 0 : (bits > 30 ? 30 : bits);
  return value >> n;
}

// |value|, with the most negative value giving the largest positive one.
inline std::int32_t Magnitude(std::int32_t value) {
  if (value >= 0) return value;
  return value == INT32_MIN ? INT32_MAX : -value;
}

// A 64-bit result narrowed to 32 bits, saturating at either end.
inline std::int32_t Saturate(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace morvane
