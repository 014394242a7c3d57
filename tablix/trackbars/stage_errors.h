// The errors the two stage track bars raise, each with a one-byte code the
// main form turns into its messages, and one wheel combination.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/exceptions.h"

namespace tablix {

// Why a stage's initialisation failed: the one-byte Code of ETableError and
// EWheelError, by which the main form picks its message. Written qualified
// (StageErrorCode::kCancelled); unscoped so that Code stays a plain byte.
enum StageErrorCode : std::uint8_t {
  kNoController = 0,    // neither the two-axis nor a serial controller
  kCancelled = 1,       // the user cancelled the initialisation
  kNotResponding = 2,   // no limit within 180 s (table), no homing within 8 s (wheels)
  kCounterWrapped = 3,  // table only: the position counter passed below zero during calibration
};
static_assert(sizeof(StageErrorCode) == 1);

class ETableError : public vcl::Exception {
 public:
  explicit ETableError(StageErrorCode code) : vcl::Exception("Translation Table Error"), Code(code) {}
  std::string ClassName() const override { return "ETableError"; }
  StageErrorCode Code;
};

// Any code but StageErrorCode::kCounterWrapped.
class EWheelError : public vcl::Exception {
 public:
  explicit EWheelError(StageErrorCode code) : vcl::Exception("Filter Wheel Error"), Code(code) {}
  std::string ClassName() const override { return "EWheelError"; }
  StageErrorCode Code;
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
