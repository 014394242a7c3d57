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

#include "morvane/lib/vector_level.h"

namespace morvane {
namespace internal {

// Vectors of 16-bit lanes as wide as each vector level's registers, and the
// narrowing of their lanes to bytes, spelt out per width: the compiler takes
// no vector width from a template parameter.
typedef std::int16_t I16x8 __attribute__((vector_size(16)));
typedef std::int16_t I16x16 __attribute__((vector_size(32)));
typedef std::int16_t I16x32 __attribute__((vector_size(64)));
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));
typedef std::uint16_t U16x16 __attribute__((vector_size(32)));
typedef std::uint16_t U16x32 __attribute__((vector_size(64)));
typedef std::uint8_t U8x8 __attribute__((vector_size(8)));
typedef std::uint8_t U8x16 __attribute__((vector_size(16)));
typedef std::uint8_t U8x32 __attribute__((vector_size(32)));

template <class Bytes, class Wide>
inline void StoreNarrowed(const Wide& wide, unsigned char* out) {
  const Bytes bytes = __builtin_convertvector(wide, Bytes);
  std::memcpy(out, &bytes, sizeof bytes);
}
inline void StoreLowBytes(const U16x8& wide, unsigned char* out) { StoreNarrowed<U8x8>(wide, out); }
inline void StoreLowBytes(const U16x16& wide, unsigned char* out) { StoreNarrowed<U8x16>(wide, out); }
inline void StoreLowBytes(const U16x32& wide, unsigned char* out) { StoreNarrowed<U8x32>(wide, out); }

template <int kLanes>
struct Lanes16;
template <>
struct Lanes16<8> {
  using Signed = I16x8;
  using Unsigned = U16x8;
};
template <>
struct Lanes16<16> {
  using Signed = I16x16;
  using Unsigned = U16x16;
};
template <>
struct Lanes16<32> {
  using Signed = I16x32;
  using Unsigned = U16x32;
};

}  // namespace internal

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
  // held to 16 bits (`other` is unused for pixels). The pixels go in blocks as
  // wide as the vector level's registers, in 16-bit lanes: one shift, a few
  // compares and selects, and a narrowing to bytes per block, where the
  // compiler's own vectorisation widened to 32 bits and emulated the byte
  // arithmetic. The tail runs one by one. A caller whose build is capped below
  // the current level (DispatchVector<kWidest>) names its cap: blocks wider
  // than its registers would be taken apart lane by lane.
  template <Source kSource = Source::kPixel, VectorLevel kWidest = VectorLevel::kAvx512>
  void RenderRow(const short* __restrict in, const short* __restrict other, unsigned char* __restrict out, int n,
                 int shift) const {
    int x = 0;
    if (shift >= 0 && shift < 16) {
      const VectorLevel level = std::min(CurrentVectorLevel(), kWidest);
      x = level >= VectorLevel::kAvx512 ? RenderBlocks<32, kSource>(in, other, out, n, shift)
          : level >= VectorLevel::kAvx2 ? RenderBlocks<16, kSource>(in, other, out, n, shift)
                                        : RenderBlocks<8, kSource>(in, other, out, n, shift);
    }
    const DisplayRamp rule = *this;  // a copy the stores cannot alias
    for (; x < n; ++x) {
      int v = in[x];
      if constexpr (kSource == Source::kDifference) v = std::clamp(v - other[x], INT16_MIN, INT16_MAX);
      if constexpr (kSource == Source::kSum) v = std::clamp(v + other[x], INT16_MIN, INT16_MAX);
      out[x] = rule.Entry(static_cast<std::int16_t>(v >> shift));
    }
  }

 private:
  // The whole blocks of kLanes pixels of a row; returns the pixels done.
  template <int kLanes, Source kSource>
  int RenderBlocks(const short* __restrict in, const short* __restrict other, unsigned char* __restrict out, int n,
                   int shift) const {
    // Lane arithmetic that may wrap is done on unsigned lanes.
    using Lanes = typename internal::Lanes16<kLanes>::Signed;
    using Unsigned = typename internal::Lanes16<kLanes>::Unsigned;
    const DisplayRamp rule = *this;
    const Lanes zero{};
    const Lanes below = zero + static_cast<std::int16_t>(rule.below);
    const Lanes saturated = zero + static_cast<std::int16_t>(rule.saturated);
    const Lanes above = zero + static_cast<std::int16_t>(rule.above);
    const Unsigned step = Unsigned(zero + rule.step), offset = Unsigned(zero + rule.ramp_offset);
    int x = 0;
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
      Lanes entry = Lanes(offset + Unsigned(i >> 1) * step);
      entry = i >= rule.above_from ? above : entry;
      entry = i >= rule.saturated_from ? saturated : entry;
      entry = i < rule.ramp_from ? below : entry;
      internal::StoreLowBytes(Unsigned(entry), out + x);
    }
    return x;
  }
};

}  // namespace morvane
