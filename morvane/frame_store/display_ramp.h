// The display table as a rule: what the frame store's table builder writes,
// computed per pixel instead of looked up, so that the render loop vectorises.
// An index below `ramp_from` is the below-range colour; from `saturated_from`
// on, the saturation colour; from `above_from` on, the above-range colour; in
// between, one palette index per two entries from the palette base up (or one
// colour throughout). The render uses the rule only after checking that it
// gives the table's every entry in the range the pixels can reach.
//
//   DisplayRamp ramp = ...;   // from the table builder's numbers
//   if (ramp.Describes(table, 32768 >> shift)) ramp.RenderRow(DisplayRamp::Source::kPixel, in, nullptr, out, n, shift);
//   ramp.RenderRows(DisplayRamp::Source::kPixel, frame.p, nullptr, bits, stride, rows, n, shift);   // a plane
#pragma once

#include <algorithm>
#include <cstddef>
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

  bool operator==(const DisplayRamp&) const = default;

  static std::int16_t Held(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
  }

  unsigned char Entry(std::int16_t i) const {
    const auto ramp = static_cast<unsigned char>(ramp_offset + step * (i >> 1));
    return i < ramp_from ? below : i >= saturated_from ? saturated : i >= above_from ? above : ramp;
  }

  // True when the rule gives table[i] for every i in [-half, half). The
  // three one-colour runs are compared eight entries at a time and only the
  // ramp entry by entry: a magnified table is 8192 entries, checked per frame.
  bool Describes(const unsigned char* table, int half) const {
    const int ramp_at = std::clamp<int>(ramp_from, -half, half);
    const int saturated_at = std::clamp<int>(saturated_from, ramp_at, half);
    const int above_at = std::clamp<int>(above_from, ramp_at, saturated_at);
    for (int i = ramp_at; i < above_at; ++i) {
      if (Entry(static_cast<std::int16_t>(i)) != table[i]) return false;
    }
    return AllOf(table - half, ramp_at + half, below) && AllOf(table + above_at, saturated_at - above_at, above) &&
           AllOf(table + saturated_at, half - saturated_at, saturated);
  }

  // What a row shows: its pixels, or their difference or sum with the
  // reference's, held to the 16-bit range.
  enum class Source { kPixel, kDifference, kSum };

  // out[x] = Entry(v >> shift) for `rows` rows of n values, v being in[y][x]
  // or in[y][x] -/+ other[y][x] held to 16 bits (`other` is unused for
  // pixels); row y's bytes go to out + y * stride. Runs in vector lanes at
  // the current vector level (display_ramp.cpp: one compiled kernel per
  // level, called, never inlined, so its callers' builds stay small).
  void RenderRows(Source source, const short* const* in, const short* const* other, unsigned char* out,
                  std::ptrdiff_t stride, int rows, int n, int shift) const;

  void RenderRow(Source source, const short* in, const short* other, unsigned char* out, int n, int shift) const {
    RenderRows(source, &in, &other, out, 0, 1, n, shift);
  }

 private:
  // True when the n bytes at p are all `colour`.
  static bool AllOf(const unsigned char* p, int n, unsigned char colour) {
    const std::uint64_t each = colour * std::uint64_t{0x0101010101010101};
    std::uint64_t differ = 0;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + k, sizeof word);
      differ |= word ^ each;
    }
    for (; k < n; ++k) differ |= p[k] ^ colour;
    return differ == 0;
  }
};

}  // namespace morvane
