// The flatness factor's sum over the levels: runs of empty levels are added
// at once, and the result must be the plain level-by-level sum bit for bit.
#include "morvane/measure/flatness_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTableLevels = 32768;

using Counts = std::vector<std::uint32_t>;

// The sum as the factor defines it: one level at a time, in order.
double PlainSum(const Counts& counts, int P, double E) {
  const int top = std::min(P, kTableLevels);
  std::int64_t ef = static_cast<std::int64_t>(std::trunc(E));
  double F = 0.0;
  for (int i = 0; i < P; ++i) {
    const std::int64_t next = ef - std::int64_t{i} * (i < top ? counts[i] : 0u);
    F += static_cast<double>(ef + next) / E * 0.5;
    ef = next;
  }
  return F;
}

// Sum of level times count: the energy the table holds.
double Energy(const Counts& counts) {
  std::int64_t sum = 0;
  for (int i = 0; i < kTableLevels; ++i) sum += std::int64_t{i} * counts[i];
  return static_cast<double>(sum);
}

void ExpectSameBits(const Counts& counts, int P, double E) {
  const double plain = PlainSum(counts, P, E);
  const double fast = morvane::LevelFractionSum(counts.data(), kTableLevels, P, E);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(plain))
      << "P " << P << ", E " << E << ": " << fast << " against " << plain;
}

// A beam on a camera with three fraction bits: levels at multiples of 8, the
// number of pixels falling with the level, none above `peak`.
Counts CameraLevels(int peak, double pixels_at_one) {
  Counts counts(kTableLevels);
  for (int v = 8; v <= peak; v += 8) counts[v] = static_cast<std::uint32_t>(pixels_at_one * 8 / v);
  return counts;
}

TEST(FlatnessSum, MatchesThePlainSumOnChosenTables) {
  const struct {
    std::string name;
    std::function<Counts()> counts;
    int P;
    std::function<double(const Counts&)> E;
  } kCases[] = {
      {"multiples of 8", [] { return CameraLevels(24000, 14000); }, 24000, Energy},
      {"multiples of 8, E not an integer", [] { return CameraLevels(24000, 14000); }, 24003,
       [](const Counts& c) { return Energy(c) + 0.3717; }},
      {"dense levels",
       [] {
         Counts c(kTableLevels);
         for (int v = 1; v < 5000; ++v) c[v] = 1 + v % 7;
         return c;
       },
       5000, Energy},
      // One pixel at a few levels: runs of thousands of empty levels, F
      // crossing 1, 2, 4 .. 16384 inside runs.
      {"long runs across binades",
       [] {
         Counts c(kTableLevels);
         c[3] = c[700] = c[9000] = c[30001] = 1;
         return c;
       },
       32767, [](const Counts& c) { return Energy(c) * 1000; }},
      {"nothing but level 0", [] { return Counts(kTableLevels, 0); }, 32767, [](const Counts&) { return 77.0; }},
      {"pixels at level 0 change nothing",
       [] {
         Counts c = CameraLevels(800, 100);
         c[0] = 5000;
         return c;
       },
       801, Energy},
      {"run ends at P", [] { return CameraLevels(4000, 1000); }, 4100, Energy},
      {"occupied level just below P", [] { return CameraLevels(4000, 1000); }, 4001, Energy},
      {"P of one", [] { return CameraLevels(400, 10); }, 1, Energy},
      {"P at the table's last level", [] { return CameraLevels(32760, 20000); }, 32767, Energy},
      {"P at the table's end", [] { return CameraLevels(32767, 20000); }, 32768, Energy},
      {"P beyond the table", [] { return CameraLevels(32767, 20000); }, 40000, Energy},
      // E below the table's energy: ef falls below zero and the terms turn
      // negative.
      {"ef negative", [] { return CameraLevels(6000, 3000); }, 6000, [](const Counts& c) { return Energy(c) * 0.4; }},
      {"E negative", [] { return CameraLevels(6000, 3000); }, 6000, [](const Counts& c) { return -Energy(c); }},
      {"E large", [] { return CameraLevels(6000, 3000); }, 6000, [](const Counts&) { return 0x1p58 + 0x1p20; }},
      {"E below one: ef zero", [] { return CameraLevels(600, 30); }, 600, [](const Counts&) { return 0.75; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Counts counts = c.counts();
    ExpectSameBits(counts, c.P, c.E(counts));
  }
}

// Empty levels whose term is a tie: with E = 2^40 and F in [2^13, 2^14) the
// doubles lie u = 2^-39 apart and a term ef / E with ef odd lies halfway
// between two of them; the sum rounds to the even one, which is not the same
// step for an odd F as for an even one. Level 1 makes ef = 1 (mod 8); pixels
// at 16 k + 3 and 16 k + 1 take turns to make ef 3 and 1 (mod 8) again,
// keeping it odd, and add (ef + next) / 2 E = u (mod 2 u): F is odd when each
// run of ties starts. The same counts tie in [2^9, 2^10) with E = 2^44; with
// 14 and 4 pixels ef stays 2 (mod 4), which ties in [2^14, 2^15). The steps
// taken at odd F alternate up and down, so the sum is checked at many P.
TEST(FlatnessSum, TiesRoundToEvenAsThePlainSum) {
  const struct {
    double E;
    std::uint32_t at_one, each;
    int from, to;
  } kCases[] = {
      {0x1p40, 7, 2, 8192, 16380},
      {0x1p40, 14, 4, 16384, 32767},
      {0x1p44, 7, 2, 512, 1022},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "E " << c.E << ", ties from " << c.from);
    Counts counts(kTableLevels);
    counts[1] = c.at_one;
    for (int v = c.from, turn = 0; v + 3 < kTableLevels; v += 160, turn ^= 1) counts[v + (turn == 0 ? 3 : 1)] = c.each;
    for (int P = c.from; P <= c.to; P += (c.to - c.from) / 97) ExpectSameBits(counts, P, c.E);
  }
}

// Random tables: sparse, strided, clustered and dense levels, counts from one
// to near 2^32, energies exact, scaled, fractional, too small, negative and
// powers of two (ties), P anywhere up to beyond the table.
TEST(FlatnessSum, MatchesThePlainSumOnRandomTables) {
  std::mt19937_64 random(23);
  const auto uniform = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  for (int table = 0; table < 3000; ++table) {
    Counts counts(kTableLevels);
    const int P = static_cast<int>(uniform(0, 4) == 0 ? uniform(1, 40000) : uniform(1, 6000));
    const int top = std::min(P + 10, kTableLevels);
    const int stride = std::array{1, 2, 8, 8, 16, 64, 1000}[uniform(0, 6)];
    const double fill = std::array{1.0, 0.5, 0.05, 0.002}[uniform(0, 3)];
    const std::int64_t most = std::array<std::int64_t, 4>{3, 1000, 1 << 20, 0xffff'ffff}[uniform(0, 3)];
    const int from = static_cast<int>(uniform(0, top / 2));
    const int to = static_cast<int>(uniform(from, top));
    for (int v = from - from % stride; v < to; v += stride) {
      if (std::bernoulli_distribution(fill)(random)) counts[v] = static_cast<std::uint32_t>(uniform(1, most));
    }
    // Energies far beyond a frame's, yet ef + next within 64 bits.
    while (Energy(counts) > 0x1p57) {
      for (std::uint32_t& count : counts) count /= 16;
    }
    const double energy = Energy(counts);
    double E = energy;
    switch (uniform(0, 6)) {
      case 0:
        break;
      case 1:
        E = energy + std::uniform_real_distribution<double>(0.0, 1.0)(random);
        break;
      case 2:
        E = energy * std::uniform_real_distribution<double>(0.2, 3.0)(random);
        break;
      case 3:
        E = std::ldexp(1.0, static_cast<int>(uniform(20, 60)));
        break;
      case 4:
        E = -energy - 1;
        break;
      case 5:
        E = static_cast<double>(uniform(1, 1000));
        break;
      case 6:
        E = std::uniform_real_distribution<double>(0.5, 1e6)(random);
        break;
    }
    if (E == 0.0) E = 1.0;
    SCOPED_TRACE(testing::Message() << "table " << table << ", stride " << stride << ", levels " << from << " .. "
                                    << to);
    ExpectSameBits(counts, P, E);
    if (HasFailure()) break;
  }
}

}  // namespace
