#include "morvane/measure/flatness_sum.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "morvane/measure/internal/occupied_levels.h"

namespace morvane {

namespace {

// Most levels hold no pixels (a camera's values are multiples of 2^fraction
// bits, and near the peak levels are sparse). An empty level leaves ef as it
// was, so a run of m empty levels adds the same term t m times; it is added
// at once, with the same bits as m additions:
//
// Let F lie in the binade [2^e, 2^(e+1)), whose doubles are the multiples of
// u = 2^(e-52), and t >= 0. Write t = q u + s, 0 <= s < u, s != u/2 (no tie),
// and r = q u (s < u/2) or (q + 1) u (s > u/2). For any double G of the
// binade with G + r < 2^(e+1), G + t lies less than u/2 from the double
// G + r and at least u/2 from every other double (those below 2^e lie below
// G <= G + t), so fl(G + t) = G + r. By induction m additions from F give
// F + m r while that stays below 2^(e+1). Then m r and F + m r are multiples
// of u below 2^(e+1), computed exactly; a true F + m r at or above 2^(e+1)
// computes to 2^(e+1) or more (rounding is monotonic), so checking the
// computed sum is enough. r = fl(2^e + t) - 2^e when that sum stays in the
// binade, and t - r is exact (Fast2Sum, 2^e > t): |t - r| = u/2 only on a tie.
// Anything else (F zero, subnormal or huge, t negative or not a number, a
// tie, the binade left) goes level by level.
struct Binade {
  // None: holds nothing.
  double low = INFINITY;
  double high = 0.0;
  double half_ulp = 0.0;

  static Binade Of(double F) {
    if (!(F >= 0x1p-960 && F < 0x1p1023)) return {};
    const double low = std::bit_cast<double>(std::bit_cast<std::uint64_t>(F) & 0xfff0'0000'0000'0000u);
    return {low, 2.0 * low, low * 0x1p-53};
  }
  bool Holds(double F) const { return F >= low && F < high; }
  // What adding t to any F of the binade adds, when the sum stays inside.
  bool Step(double t, double& r) const {
    if (!(t >= 0.0)) return false;
    const double s = low + t;
    if (!(s < high)) return false;
    r = s - low;
    return std::fabs(t - r) != half_ulp;
  }
};

// F + t added m times, in order, one by one where a run cannot be taken at
// once.
[[gnu::noinline]] double AddRepeatedSlowly(double F, double t, std::int64_t m, Binade& binade) {
  while (m > 0) {
    if (!binade.Holds(F)) binade = Binade::Of(F);
    std::int64_t n = 0;
    double r;
    if (binade.Holds(F) && binade.Step(t, r)) {
      // The binade's end may lie inside the run: take as much as stays in.
      for (n = m; n > 0; n /= 2) {
        const double sum = F + static_cast<double>(n) * r;
        if (sum < binade.high) {
          F = sum;
          break;
        }
      }
    }
    if (n == 0) {
      F += t;
      n = 1;
    }
    m -= n;
  }
  return F;
}

inline double AddRepeated(double F, double t, std::int64_t m, Binade& binade) {
  double r;
  if (binade.Holds(F) && binade.Step(t, r)) {
    const double sum = F + static_cast<double>(m) * r;
    if (sum < binade.high) return sum;
  }
  return AddRepeatedSlowly(F, t, m, binade);
}

constexpr int kMaxTableLevels = 32768;

}  // namespace

double LevelFractionSum(const std::uint32_t* counts, int table_levels, int P, double E) {
  const auto term = [E](std::int64_t ef, std::int64_t next) { return static_cast<double>(ef + next) / E * 0.5; };
  const int levels = std::clamp(std::min(P, table_levels), 0, kMaxTableLevels);
  std::int64_t ef = static_cast<std::int64_t>(std::trunc(E));
  double F = 0.0;
  Binade binade;
  std::int64_t i = 0;  // the next level to add
  for (int at = 0; at < levels; at += internal::kWordLevels) {
    std::uint64_t w = internal::OccupiedWord(counts, at, levels);
    // Level 0 changes no ef: its term is the run's.
    if (at == 0) w &= ~std::uint64_t{1};
    for (; w != 0; w &= w - 1) {
      const int level = at + std::countr_zero(w);
      if (level > i) F = AddRepeated(F, term(ef, ef), level - i, binade);
      const std::int64_t next = ef - std::int64_t{level} * counts[level];
      F += term(ef, next);
      ef = next;
      i = level + 1;
    }
  }
  if (P > i) F = AddRepeated(F, term(ef, ef), P - i, binade);
  return F;
}

}  // namespace morvane
