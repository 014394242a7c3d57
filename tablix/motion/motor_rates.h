// The motion settings the track bars give the two-axis controller's axes, by
// its variant: the type query's answer (kAskType) holds "Slow" on the slow
// variants, whose motors start at a higher first rate.
//
//   const TableRates& rates = kTableRates[SlowVariant(motor->NewXData())];
//   SendAndWait(FirstRateX(rates.first_rate));
#pragma once

#include <cstdint>
#include <string>

namespace tablix {

// Axis X, the table.
struct TableRates {
  std::int32_t first_rate;  // "FX"
  std::int32_t rate;        // "RX"
  double slope;             // "SX"
  std::int32_t brake_hold;  // "BHX"
};

// Axis Y, the wheels (their slope and brake are fixed lines: kSlopeY, kBrakeOffY).
struct WheelRates {
  std::int32_t first_rate;  // "FY"
  std::int32_t rate;        // "RY"
};

// Indexed by SlowVariant: [0] the usual variant, [1] a slow one.
inline constexpr TableRates kTableRates[2] = {{400, 2500, 1.0, 5}, {800, 2500, 1.0, 5}};
inline constexpr WheelRates kWheelRates[2] = {{70, 120}, {140, 250}};

inline bool SlowVariant(const std::string& type_answer) { return type_answer.find("Slow") != std::string::npos; }

}  // namespace tablix
