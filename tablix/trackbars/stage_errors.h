// The errors the two stage track bars raise, each with a one-byte code the
// main form turns into its messages, and one wheel combination.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/exceptions.h"

namespace tablix {

// 0 no controller, 1 cancelled by the user, 2 no limit within 180 s,
// 3 the position counter passed below zero during calibration.
class ETableError : public vcl::Exception {
 public:
  explicit ETableError(std::uint8_t code) : vcl::Exception("Translation Table Error"), Code(code) {}
  std::string ClassName() const override { return "ETableError"; }
  std::uint8_t Code;
};

// 0 no controller, 1 cancelled by the user, 2 homing not done within 8 s.
class EWheelError : public vcl::Exception {
 public:
  explicit EWheelError(std::uint8_t code) : vcl::Exception("Filter Wheel Error"), Code(code) {}
  std::string ClassName() const override { return "EWheelError"; }
  std::uint8_t Code;
};

// One pair of slots of the two wheels.
struct NDCombined {
  std::int32_t WheelA;
  std::int32_t WheelB;
  double NDValue;       // 100 for an opaque pair
  double Transmission;  // 10^-NDValue, 0 for an opaque pair
};
static_assert(sizeof(NDCombined) == 24);
static_assert(offsetof(NDCombined, NDValue) == 8);
static_assert(offsetof(NDCombined, Transmission) == 16);

}  // namespace tablix
