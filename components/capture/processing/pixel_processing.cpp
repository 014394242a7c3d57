/*
 * Turns raw samples into frame pixels: each is scaled by a power of two, reduced by the reference,
 * clamped, looked up in the gamma table, then stored or accumulated. The table must be built
 * first, at the depth the road names, because the clamp trusts that depth. For a frame of several
 * captures, First fills the accumulator, Add extends it and Last joins it with the final capture.
 */
#include "components/capture/processing/pixel_processing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace components::capture {

// The sign is dropped, so -8 and 8 share a depth; 0 becomes 1 and 20 becomes 15.
int GammaDepth(int pixel_bits) {
  const long magnitude = std::labs(static_cast<long>(pixel_bits));
  return static_cast<int>(std::clamp(magnitude, 1L, 15L));
}

// Depth 8 gives 2^15 - 1 = 32767.
std::int32_t GammaLimit(int bits) { return (std::int32_t{1} << (GammaDepth(bits) + 7)) - 1; }

// centre points into the middle of the block, with GammaLimit(bits) entries writable on both sides
// of it. At 8 bits and gamma 2, index 8192 of 32768 becomes 16384, as the root of a quarter is a
// half.
void BuildGammaLUT(std::int32_t* centre, int bits, double gamma) {
  const std::int32_t n = GammaLimit(bits) + 1;
  const double e = gamma > 0 ? 1.0 / gamma : 1.0;
  const double dn = n;
  for (std::int32_t i = 0; i < n; ++i) {
    const auto entry = static_cast<std::int32_t>(dn * std::pow(i / dn, e) + 0.5);
    centre[i] = entry;
    // Mirrored so that values pushed below zero by the reference keep their sign.
    centre[-i] = -entry;
  }
}

RowOrder RowIndices(int height, bool lens, int interlaced) {
  // Rounded up in 64 bits: the largest height rounds to 2^31; every index fits an int again.
  const long long h = (static_cast<long long>(height) + 1) & ~1LL;
  const int half = static_cast<int>(h / 2);
  const int last = static_cast<int>(h - 1);
  const int before_last = static_cast<int>(h - 2);
  // For height 480 and interlaced 1, frame rows 0, 1, 2, 3 come from source rows 0, 240, 1, 241.
  if (lens) {
    if (interlaced == 0) return {0, 1, 2};
    if (interlaced == 1) return {0, half, 1};
    return {half, 0, 1};
  }
  // Without lens the walk runs from the bottom up: the same case reads 479, 239, 478, 238.
  if (interlaced == 0) return {last, before_last, -2};
  if (interlaced == 1) return {last, half - 1, -1};
  return {half - 1, last, -1};
}

// The order of the tests matters: gen2 wins over console, and the depth counts only when neither
// is set.
int SampleShift16(bool gen2, bool console, int frame_pixel_bits) {
  if (gen2) return 7;
  if (console) return 6;
  if (frame_pixel_bits == 10) return 5;
  return 7;
}

FrameStatistics AverageStatistics(const double* means, int frames) {
  double m = 0, q = 0;
  for (int i = 0; i < frames; ++i) {
    m += means[i];
    q += means[i] * means[i];
  }
  FrameStatistics s;
  s.mean = m / frames;
  if (frames > 1) {
    const double a = frames;
    // The sample variance, from the sum and the sum of squares: means 1 and 3 give (2 * 10 - 16) /
    // 2 = 2. Rounding can push nearly equal means just below zero, which the next line turns into
    // 0 before the root.
    const double under = (a * q - m * m) / ((a - 1) * a);
    s.deviation = under > 0 ? std::sqrt(under) : 0.0;
  }
  return s;
}

namespace {

// The divisor of an averaged frame: a rounded shift when it is a power of two.
struct Divide {
  bool average;
  bool pow2;
  int m;
  std::int64_t r;
  double a;
  std::int64_t clip;
};

Divide MakeDivide(const Finish& f) {
  Divide d{f.average, true, 0, 0, static_cast<double>(std::max(f.frames, 1)), f.clip};
  if (f.average) {
    std::int64_t p = 1;
    // Finds the first power of two not below the frame count: 8 frames give m = 3 and r = 4, while
    // 5 stops at 8 and is divided by a instead.
    while (p < f.frames) {
      p *= 2;
      ++d.m;
    }
    d.pow2 = p == f.frames || f.frames < 1;
    if (d.pow2 && d.m > 0) d.r = std::int64_t{1} << (d.m - 1);
  }
  return d;
}

template <class Src, class Op>
std::int64_t WalkRow(const Src* row, const std::int32_t* ref, const PixelRoad& road, std::int32_t limit, Op op) {
  std::int64_t sum = 0;
  const std::int64_t scale = std::int64_t{1} << road.shift;
  for (int x = 0; x < road.width; ++x) {
    // Multiplied rather than shifted, since 16-bit samples can be negative.
    std::int64_t p = static_cast<std::int64_t>(row[x]) * scale;
    if (ref) p -= ref[x];
    p = std::clamp<std::int64_t>(p, -limit, limit);  // never read an entry that was not built
    const std::int32_t q = road.lut[p];
    // Sums the capture's own looked-up values, before op adds earlier captures, so the total
    // describes this capture alone.
    sum += q;
    op(x, q);
  }
  return sum;
}

template <class Src>
double Process(const Src* source, int source_rows, const PixelRoad& road, RowOrder order, Pass pass,
               std::int32_t* target, std::int32_t* acc, const Finish& finish) {
  if (road.width <= 0 || road.height <= 0) return 0.0;
  const std::int32_t limit = GammaLimit(road.bits);
  const Divide d = MakeDivide(finish);
  const std::vector<Src> zeros(static_cast<std::size_t>(road.width), Src{0});
  const auto w = static_cast<std::size_t>(road.width);
  double total = 0;
  for (int y = 0; y < road.height; ++y) {
    const int j = y / 2;
    const long long r = ((y & 1) ? order.second : order.first) + static_cast<long long>(j) * order.step;
    // The substitute row still goes through the reference and the table, so its pixels need not be
    // zero.
    const Src* row = (r >= 0 && r < source_rows) ? source + static_cast<std::size_t>(r) * w : zeros.data();
    const std::int32_t* ref = road.reference ? road.reference + static_cast<std::size_t>(y) * w : nullptr;
    std::int32_t* out = target ? target + static_cast<std::size_t>(y) * w : nullptr;
    std::int32_t* a = acc ? acc + static_cast<std::size_t>(y) * w : nullptr;
    std::int64_t sum = 0;
    switch (pass) {
      case Pass::Store:
        sum = WalkRow(row, ref, road, limit, [out](int x, std::int32_t q) { out[x] = q; });
        break;
      case Pass::First:
        sum = WalkRow(row, ref, road, limit, [a](int x, std::int32_t q) { a[x] = q; });
        break;
      case Pass::Add:
        sum = WalkRow(row, ref, road, limit, [a](int x, std::int32_t q) { a[x] += q; });
        break;
      // A null accumulator counts as zeros, which lets a single capture go straight to Last.
      case Pass::Last: {
        // One loop per way of finishing, so that none branches per pixel.
        auto prior = [a](int x) { return a ? std::int64_t{a[x]} : std::int64_t{0}; };
        if (!d.average) {
          sum = WalkRow(row, ref, road, limit, [&](int x, std::int32_t q) {
            out[x] = static_cast<std::int32_t>(std::min(q + prior(x), d.clip));
          });
        } else if (d.pow2) {
          // Adding half the divisor first rounds to nearest: with 4 frames, a sum of 10 gives (10
          // + 2) >> 2 = 3.
          sum = WalkRow(row, ref, road, limit, [&](int x, std::int32_t q) {
            out[x] = static_cast<std::int32_t>((q + prior(x) + d.r) >> d.m);
          });
        } else {
          sum = WalkRow(row, ref, road, limit, [&](int x, std::int32_t q) {
            out[x] = static_cast<std::int32_t>(static_cast<std::int64_t>((q + prior(x)) / d.a + 0.5));
          });
        }
        break;
      }
    }
    // Each row is summed exactly in 64-bit integers and only then joins the floating total.
    total += static_cast<double>(sum);
  }
  return total;
}

}  // namespace

// The two overloads differ only in sample type, so a change to Process reaches both.
double ProcessCapture(const std::uint8_t* source, int source_rows, const PixelRoad& road, RowOrder order, Pass pass,
                      std::int32_t* target, std::int32_t* accumulator, const Finish& finish) {
  return Process(source, source_rows, road, order, pass, target, accumulator, finish);
}

double ProcessCapture(const std::int16_t* source, int source_rows, const PixelRoad& road, RowOrder order, Pass pass,
                      std::int32_t* target, std::int32_t* accumulator, const Finish& finish) {
  return Process(source, source_rows, road, order, pass, target, accumulator, finish);
}

}  // namespace components::capture
