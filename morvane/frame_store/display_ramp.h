// The display table as a rule: what the frame store's table builder writes,
// computed per pixel instead of looked up, so that the render loop vectorises.
// An index below `ramp_from` is the below-range colour; from `saturated_from`
// on, the saturation colour; from `above_from` on, the above-range colour; in
// between, one palette index per two entries from the palette base up (or one
// colour throughout). The render uses the rule only after checking that it
// gives the table's every entry in the range the pixels can reach.
//
//   DisplayRamp ramp = ...;   // from the table builder's numbers
//   if (ramp.Describes(table, 32768 >> shift)) ramp.RenderRow(in, nullptr, out, n, shift);
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace morvane {

struct DisplayRamp {
  // Thresholds held to the 16-bit range: indexes never leave it, so every
  // comparison keeps its answer.
  std::int16_t ramp_from = 0;
  std::int16_t saturated_from = 0;
  std::int16_t above_from = 0;
  std::int16_t ramp_offset = 0;  // the ramp's entry i is ramp_offset + step * (i >> 1), mod 256
  std::int16_t step = 0;         // 1: the ramp; 0: one colour
  unsigned char below = 0, saturated = 0, above = 0;

  static std::int16_t Held(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
  }

  unsigned char Entry(std::int16_t i) const {
    const auto ramp = static_cast<unsigned char>(ramp_offset + step * (i >> 1));
    return i < ramp_from ? below : i >= saturated_from ? saturated : i >= above_from ? above : ramp;
  }

  // True when the rule gives table[i] for every i in [-half, half).
  bool Describes(const unsigned char* table, int half) const {
    for (int i = -half; i < half; ++i) {
      if (Entry(static_cast<std::int16_t>(i)) != table[i]) return false;
    }
    return true;
  }

  // What a row shows: its pixels, or their difference or sum with the
  // reference's, held to the 16-bit range.
  enum class Source { kPixel, kDifference, kSum };

  // out[x] = Entry(v >> shift) for a row, v being in[x] or in[x] -/+ other[x]
  // held to 16 bits (`other` is unused for pixels). The pixels are taken 32 at
  // a time in 16-bit lanes, which every vector level has (narrower builds split
  // the vectors): one shift, a few compares and selects, and a narrowing to
  // bytes per block, where the compiler's own vectorisation widened to 32 bits
  // and emulated the byte arithmetic. The tail runs one by one.
  template <Source kSource = Source::kPixel>
  void RenderRow(const short* __restrict in, const short* __restrict other, unsigned char* __restrict out, int n,
                 int shift) const {
    const DisplayRamp rule = *this;  // a copy the stores cannot alias
    int x = 0;
    if (shift >= 0 && shift < 16) {
      // Lane arithmetic that may wrap is done on unsigned lanes.
      using Lanes = std::int16_t __attribute__((vector_size(64)));
      using Unsigned = std::uint16_t __attribute__((vector_size(64)));
      using Bytes = std::uint8_t __attribute__((vector_size(32)));
      constexpr int kLanes = 32;
      const Lanes zero{};
      const Lanes below = zero + static_cast<std::int16_t>(rule.below);
      const Lanes saturated = zero + static_cast<std::int16_t>(rule.saturated);
      const Lanes above = zero + static_cast<std::int16_t>(rule.above);
      for (; x + kLanes <= n; x += kLanes) {
        Lanes v;
        std::memcpy(&v, in + x, sizeof v);
        if constexpr (kSource != Source::kPixel) {
          Lanes w;
          std::memcpy(&w, other + x, sizeof w);
          const Lanes r =
              kSource == Source::kDifference ? Lanes(Unsigned(v) - Unsigned(w)) : Lanes(Unsigned(v) + Unsigned(w));
          // Overflow when the result's sign is not the one the operands allow;
          // then the bound on the first operand's side.
          const Lanes crossed = kSource == Source::kDifference ? ((v ^ w) & (v ^ r)) : (~(v ^ w) & (v ^ r));
          v = crossed < 0 ? ((v >> 15) ^ 0x7FFF) : r;
        }
        const Lanes i = v >> shift;
        const Unsigned step = Unsigned(zero + rule.step), offset = Unsigned(zero + rule.ramp_offset);
        Lanes entry = Lanes(offset + Unsigned(i >> 1) * step);
        entry = i >= rule.above_from ? above : entry;
        entry = i >= rule.saturated_from ? saturated : entry;
        entry = i < rule.ramp_from ? below : entry;
        const Bytes bytes = __builtin_convertvector(Unsigned(entry), Bytes);
        std::memcpy(out + x, &bytes, sizeof bytes);
      }
    }
    for (; x < n; ++x) {
      int v = in[x];
      if constexpr (kSource == Source::kDifference) v = std::clamp(v - other[x], INT16_MIN, INT16_MAX);
      if constexpr (kSource == Source::kSum) v = std::clamp(v + other[x], INT16_MIN, INT16_MAX);
      out[x] = rule.Entry(static_cast<std::int16_t>(v >> shift));
    }
  }
};

}  // namespace morvane
