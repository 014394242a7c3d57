#include "morvane/measure/tophat.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "morvane/measure/flatness_sum.h"
#include "morvane/measure/internal/occupied_levels.h"
#include "morvane/records/settings_analysis.h"

namespace morvane {

namespace {

constexpr double kPi = 3.141592653589793;

// Sums of raw pixel values: v and v^2 are exact in 64 bits (2^22 pixels of at
// most 2^30 squared), and scaling by a power of two afterwards gives the same
// doubles as summing the counts.
class RawStatistics {
 public:
  void Add(int raw) {
    ++n_;
    sum_ += raw;
    sum_squares_ += std::int64_t{raw} * raw;
    min_ = std::min(min_, raw);
    max_ = std::max(max_, raw);
  }
  ValueStatistics Finish(int pixel_bits_fraction) const {
    const double scale = std::ldexp(1.0, -pixel_bits_fraction);
    return TophatStatistics(n_, static_cast<double>(sum_) * scale, static_cast<double>(sum_squares_) * scale * scale,
                            n_ > 0 ? min_ * scale : 32767.0, n_ > 0 ? max_ * scale : -32768.0);
  }

 private:
  std::int64_t n_ = 0, sum_ = 0, sum_squares_ = 0;
  int min_ = 32767, max_ = -32768;
};

template <typename Record>
void Store(const ValueStatistics& s, Record& r) {
  r.Mean = s.Mean;
  r.StdDev = s.StdDev;
  r.SDMean = s.SDMean;
  r.Min = s.Min;
  r.Max = s.Max;
}

// Methods 0 and 1: the aperture pixels whose raw value reaches `min_raw`.
ValueStatistics AperturePixels(const FrameView& frame, const SpanView& aperture, std::int64_t min_raw) {
  RawStatistics stats;
  const int last_row = std::min(aperture.last_row(), frame.n_rows - 1);
  for (int y = std::max(0, aperture.first_row()); y <= last_row; ++y) {
    const Span* span = aperture.RowSpan(y);
    const std::int16_t* row = frame.Row(y);
    const int last = std::min<int>(span->last, frame.n_cols - 1);
    for (int x = std::max<int>(0, span->first); x <= last; ++x) {
      if (row[x] >= min_raw) stats.Add(row[x]);
    }
  }
  return stats.Finish(frame.pixel_bits_fraction);
}

// The same statistics from the level table: with no level shift a level is
// the raw pixel value, so the table's counts hold every selected pixel.
ValueStatistics LevelTablePixels(const FrameView& frame, FrameSums& sums, int valley, int peak, std::int64_t min_raw,
                                 int pixel_bits_fraction) {
  const int from = static_cast<int>(std::max<std::int64_t>(valley, std::max<std::int64_t>(min_raw, -32768)));
  sums.CountLevelsFrom(frame, from);
  // Only the levels between the lowest and the highest that hold pixels are
  // walked, and of those only the ones that hold pixels (a camera's levels
  // are multiples of 2^fraction bits): there the sums are exact in 64 bits
  // whatever their order.
  int low = std::max(from, sums.valley_level());
  int high = std::min(peak, sums.peak_level());
  while (low <= high && sums.LevelCount(low) == 0) ++low;
  while (high >= low && sums.LevelCount(high) == 0) --high;
  std::int64_t n = 0, sum = 0, sum_squares = 0;
  if (low <= high) {
    // A level is taken as low + w, 0 <= w < 2^16, and the products are of
    // unsigned 32-bit numbers.
    const std::uint32_t* const counts = sums.LevelCounts() + low;
    const int end = high - low + 1;
    std::uint64_t c = 0, cw = 0, cvv = 0;
    for (int at = 0; at < end; at += internal::kWordLevels) {
      for (std::uint64_t word = internal::OccupiedWord(counts, at, end); word != 0; word &= word - 1) {
        const int w = at + std::countr_zero(word);
        const int v = low + w;
        const std::uint32_t k = counts[w];
        c += k;
        cw += std::uint64_t{k} * static_cast<std::uint32_t>(w);
        cvv += std::uint64_t{k} * static_cast<std::uint32_t>(v * v);
      }
    }
    n = static_cast<std::int64_t>(c);
    sum = static_cast<std::int64_t>(cw) + std::int64_t{low} * n;
    sum_squares = static_cast<std::int64_t>(cvv);
  } else {
    low = 32767;
    high = -32768;
  }
  const double scale = std::ldexp(1.0, -pixel_bits_fraction);
  return TophatStatistics(n, static_cast<double>(sum) * scale, static_cast<double>(sum_squares) * scale * scale,
                          n > 0 ? low * scale : 32767.0, n > 0 ? high * scale : -32768.0);
}

// Method 2: the line through (ax, ay) along direction (1, t) or across it
// (-t, 1), walked by columns when it is shallow and by rows when it is steep,
// points inside the aperture.
ValueStatistics LinePixels(const FrameView& frame, const SpanView& aperture, double ax, double ay, double t,
                           bool along) {
  RawStatistics stats;
  auto add = [&](int x, int y) {
    if (aperture.Contains(x, y) && x < frame.n_cols && y < frame.n_rows) stats.Add(frame.Row(y)[x]);
  };
  // Slope of the line in rows per column.
  const double slope = along ? t : -1.0 / t;
  if (std::fabs(slope) <= 1.0) {
    for (int x = 0; x < frame.n_cols; ++x) {
      const double y = (x - ax) * slope + ay;
      if (y >= 0.0 && y < frame.n_rows) add(x, static_cast<int>(y));
    }
  } else {
    for (int y = 0; y < frame.n_rows; ++y) {
      const double x = (y - ay) / slope + ax;
      if (x >= 0.0 && x < frame.n_cols) add(static_cast<int>(x), y);
    }
  }
  return stats.Finish(frame.pixel_bits_fraction);
}

// The mean over the levels 0 .. P of the fraction of the energy at or above
// each level.
double FlatnessFactor(const FrameView& frame, FrameSums& sums, const ResultsStruct::QuantStruct& quant, int k) {
  const double scale = std::ldexp(1.0, k);
  const double E = quant.ApertureTotal * scale;
  const int P = TruncateToInt(quant.Peak * scale);
  const int V = TruncateToInt(quant.Valley * scale);
  // Nothing above level 0 has no flatness either.
  if (E == 0.0 || V == P || P <= 0) return 1.0;
  sums.CountLevelsFrom(frame, 0);
  // The table's levels 0 .. 32767; levels beyond it hold no pixels.
  const double F = LevelFractionSum(sums.LevelCounts(), kLevels - kLevelOffset, P, E);
  return std::min(F / P, 1.0);
}

}  // namespace

ValueStatistics TophatStatistics(std::int64_t n, double sum, double sum_squares, double min, double max) {
  ValueStatistics s{};
  double variance = 0.0;
  if (n > 1) {
    s.Mean = sum / static_cast<double>(n);
    variance = (sum_squares - static_cast<double>(n) * s.Mean * s.Mean) / static_cast<double>(n - 1);
  } else if (n == 1) {
    s.Mean = max;
  }
  s.StdDev = variance > 0.0 ? std::sqrt(variance) : 0.0;
  s.SDMean = s.Mean != 0.0 ? s.StdDev / s.Mean : 0.0;
  s.Min = min;
  s.Max = max;
  return s;
}

void Tophat(const FrameView& frame, int shift, FrameSums& sums, int clip, int tophat_method,
            const ApertureStruct& drawn, ResultsStruct& results) {
  const SpanView aperture(sums.yxx);
  if (aperture.empty()) return;
  const int k = frame.pixel_bits_fraction - shift;
  auto& tophat = results.Tophat;
  if (tophat_method == morvane::tophat_method::kAboveClip || tophat_method == morvane::tophat_method::kAperture) {
    // v >= clip >> k in counts is raw >= (clip >> k) * 2^PixelBitsFraction.
    const std::int64_t min_raw =
        tophat_method == morvane::tophat_method::kAboveClip
            ? static_cast<std::int64_t>(std::ldexp(k >= 0 ? clip >> k : clip << -k, frame.pixel_bits_fraction))
            : INT64_MIN;
    if (shift == 0) {
      // The aperture's pixels lie between its valley and its peak.
      const double raw = std::ldexp(1.0, frame.pixel_bits_fraction);
      Store(LevelTablePixels(frame, sums, TruncateToInt(results.Quant.Valley * raw),
                             TruncateToInt(results.Quant.Peak * raw), min_raw, frame.pixel_bits_fraction),
            tophat.Whole);
    } else {
      Store(AperturePixels(frame, aperture, min_raw), tophat.Whole);
    }
  } else if (tophat_method == morvane::tophat_method::kLines) {
    const double t = std::tan(-drawn.Rotation * kPi / 180.0);
    Store(LinePixels(frame, aperture, drawn.CenterXLoc, drawn.CenterYLoc, t, true), tophat.Major);
    Store(LinePixels(frame, aperture, drawn.CenterXLoc, drawn.CenterYLoc, t, false), tophat.Minor);
  } else {
    Store(RawStatistics().Finish(frame.pixel_bits_fraction), tophat.Whole);
  }
  tophat.Whole.EffectiveDiameter = 2.0 * std::sqrt(tophat.Whole.EffectiveArea / kPi);
  tophat.Whole.Factor = FlatnessFactor(frame, sums, results.Quant, k);
}

}  // namespace morvane
