// The pixel processor's kernels. Each works row by row: the source row is
// found once per row by the row order, then a few plain stages run over the
// row, each a loop without branches that the compiler vectorises, through
// work rows that stay in the first-level cache. The gamma table and a display
// table that is no rule are looked up one by one; a display table that is the
// frame store's rule is computed in vector lanes by kernels of its own, for
// the plain pass and live video from the registers of the stored values
// (rule_rows.h).
#include "morvane/process/pixel_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/process/internal/source_rows.h"
#include "morvane/process/rule_rows.h"

namespace morvane::process {
namespace {

static_assert(kMaxCols * 32768 <= INT32_MAX, "a row sum of 16-bit values fits 32 bits");

using internal::kPrefetchRows;
using internal::kZeroBytes;
using internal::kZeroWords;
using internal::PrefetchRow;

alignas(64) constexpr std::int16_t kZeroPixels[kMaxCols] = {};
alignas(64) constexpr std::int32_t kZeroSums[kMaxCols] = {};

inline int Clamp16(int v) { return std::min(std::max(v, -32768), 32767); }

template <class T>
const T* RowOr(const Plane<const T>& plane, int y, const T* zeros) {
  return plane.empty() ? zeros : plane.Row(y);
}

// Calls row(y, source row) for every destination row.
template <class Source, class RowFn>
void ForEachRow(const CaptureBuffer<Source>& buffer, const PixelPass& pass, RowFn&& row) {
  internal::ForEachRow(buffer, pass.order, pass.rows, pass.cols, row);
}

// --- Stages. `n` is at most kMaxCols.

template <class Source>
void ScaleRow(const Source* __restrict in, int shift, int n, std::int16_t* __restrict out) {
  for (int x = 0; x < n; ++x) out[x] = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[x] << shift));
}

template <class Source>
void SubtractRow(const Source* __restrict in, int shift, const std::int16_t* __restrict a,
                 const std::int16_t* __restrict b, int n, std::int16_t* __restrict out) {
  for (int x = 0; x < n; ++x) {
    const int s = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[x] << shift));
    out[x] = static_cast<std::int16_t>(Clamp16(s - a[x] - b[x]));
  }
}

// w = clamp((s - calibration) [* gain >> gain_shift]).
template <class Source, bool kGain>
void CorrectRow(const Source* __restrict in, int shift, const std::int16_t* __restrict calibration,
                const std::int16_t* __restrict gain, int gain_shift, int n, std::int16_t* __restrict w) {
  for (int x = 0; x < n; ++x) {
    int v = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[x] << shift)) - calibration[x];
    // |v| <= 65535 and |gain| <= 32768: the product fits 32 bits.
    if constexpr (kGain) v = (v * gain[x]) >> gain_shift;
    w[x] = static_cast<std::int16_t>(Clamp16(v));
  }
}

// Table look-ups do not vectorise; four at a time, with one wide store, keep
// the load and store ports busy with look-ups.
void GammaRow(const std::int16_t* __restrict table, int n, std::int16_t* __restrict w) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    std::uint64_t four = 0;
    for (int i = 0; i < 4; ++i) four |= std::uint64_t{static_cast<std::uint16_t>(table[w[x + i]])} << (16 * i);
    std::memcpy(w + x, &four, sizeof four);
  }
  for (; x < n; ++x) w[x] = table[w[x]];
}

void SubtractReferenceRow(const std::int16_t* __restrict w, const std::int16_t* __restrict reference, int n,
                          std::int16_t* __restrict out) {
  for (int x = 0; x < n; ++x) out[x] = static_cast<std::int16_t>(Clamp16(w[x] - reference[x]));
}

std::int32_t SumRow(const std::int16_t* w, int n) {
  std::int32_t sum = 0;
  for (int x = 0; x < n; ++x) sum += w[x];
  return sum;
}

void StartSumsRow(const std::int16_t* __restrict w, int n, std::int32_t* __restrict sums) {
  for (int x = 0; x < n; ++x) sums[x] = w[x];
}

void AddSumsRow(const std::int16_t* __restrict w, int n, std::int32_t* __restrict sums) {
  for (int x = 0; x < n; ++x) sums[x] += w[x];
}

void AddSumsHeldRow(const std::int16_t* __restrict w, int n, std::int32_t* __restrict sums) {
  for (int x = 0; x < n; ++x) {
    const std::int64_t v = std::int64_t{sums[x]} + w[x];
    sums[x] = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kSumLimit, kSumLimit));
  }
}

// t = sums + w, averaged; then the reference comes off. A t beyond +-65535
// gives the same held result after any reference, so t is held there first
// and the rest stays in 32 bits.
enum class Divide { kNone, kShift, kDivide };

template <Divide kDivide>
void FinishRow(const std::int32_t* __restrict sums, const std::int16_t* __restrict w,
               const std::int16_t* __restrict reference, int divisor, int k, int n, std::int16_t* __restrict out) {
  for (int x = 0; x < n; ++x) {
    int t = sums[x] + w[x];
    if constexpr (kDivide == Divide::kShift) {
      // (t + 2^(k-1)) >> k without the overflow of the addition.
      t = (t >> k) + ((t >> (k - 1)) & 1);
    } else if constexpr (kDivide == Divide::kDivide) {
      t = static_cast<int>(static_cast<double>(t) / divisor + 0.5);
    }
    t = std::min(std::max(t, -65536), 65535);
    out[x] = static_cast<std::int16_t>(Clamp16(t - reference[x]));
  }
}

// The bitmap bytes of one row of stored pixels.
class BitmapWriter {
 public:
  explicit BitmapWriter(const BitmapTarget& target, int cols)
      : target_(target), cols_(std::min(cols, target.cols)), shift_(7 - target.scale) {}

  // Columns of row y the bitmap takes; 0 when it takes none.
  int Columns(int y) const { return target_.bits.empty() || y >= target_.rows ? 0 : std::max(cols_, 0); }

  void Write(int y, const std::int16_t* __restrict v) const {
    const int n = Columns(y);
    if (n == 0) return;
    // Locals: a byte store may alias anything, members included.
    std::uint8_t* __restrict out = target_.bits.Row(y);
    const std::uint8_t* __restrict lut = target_.lut;
    const int shift = shift_;
    if (target_.rule) {
      target_.rule->RenderRow(DisplayRamp::Source::kPixel, v, nullptr, out, n, shift);
      return;
    }
    int x = 0;
    for (; x + 8 <= n; x += 8) {
      std::uint64_t eight = 0;
      for (int i = 0; i < 8; ++i) eight |= std::uint64_t{lut[v[x + i] >> shift]} << (8 * i);
      std::memcpy(out + x, &eight, sizeof eight);
    }
    for (; x < n; ++x) out[x] = lut[v[x] >> shift];
  }

 private:
  const BitmapTarget& target_;
  const int cols_;
  const int shift_;
};

// The capture values w of one row, into `w`.
template <class Source, bool kGain>
void CaptureValues(const Source* in, const PixelPass& pass, int y, std::int16_t* w) {
  CorrectRow<Source, kGain>(in, pass.source_shift, RowOr(pass.calibration, y, kZeroPixels),
                            kGain ? pass.gain.Row(y) : nullptr, pass.gain_shift, pass.cols, w);
  if (pass.gamma) GammaRow(pass.gamma, pass.cols, w);
}

// With gamma the reference comes off in the look-up loop itself, which saves
// a pass over the row.
void GammaReferenceRow(const std::int16_t* __restrict table, const std::int16_t* __restrict w,
                       const std::int16_t* __restrict reference, int n, std::int16_t* __restrict out) {
  for (int x = 0; x < n; ++x) out[x] = static_cast<std::int16_t>(Clamp16(table[w[x]] - reference[x]));
}

template <class Source, bool kGain>
void Corrected(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
               const BitmapTarget& bitmap) {
  const BitmapWriter writer(bitmap, pass.cols);
  alignas(64) std::int16_t w[kMaxCols];
  ForEachRow(buffer, pass, [&](int y, const Source* in) {
    CorrectRow<Source, kGain>(in, pass.source_shift, RowOr(pass.calibration, y, kZeroPixels),
                              kGain ? pass.gain.Row(y) : nullptr, pass.gain_shift, pass.cols, w);
    std::int16_t* row = out.Row(y);
    const std::int16_t* reference = RowOr(pass.reference, y, kZeroPixels);
    if (pass.gamma) {
      GammaReferenceRow(pass.gamma, w, reference, pass.cols, row);
    } else {
      SubtractReferenceRow(w, reference, pass.cols, row);
    }
    writer.Write(y, row);
  });
}

template <class Source, bool kGain>
std::int64_t Accumulate(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int32_t> sums,
                        Accumulation accumulation, bool exact) {
  std::int64_t total = 0;
  alignas(64) std::int16_t w[kMaxCols];
  ForEachRow(buffer, pass, [&](int y, const Source* in) {
    CaptureValues<Source, kGain>(in, pass, y, w);
    total += SumRow(w, pass.cols);
    if (sums.empty()) return;
    std::int32_t* row = sums.Row(y);
    if (accumulation == Accumulation::kStart) {
      StartSumsRow(w, pass.cols, row);
    } else if (exact) {
      AddSumsRow(w, pass.cols, row);
    } else {
      AddSumsHeldRow(w, pass.cols, row);
    }
  });
  return total;
}

template <class Source, bool kGain, Divide kDivide>
std::int64_t Finish(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<const std::int32_t> sums,
                    int divisor, Plane<std::int16_t> out, const BitmapTarget& bitmap) {
  const BitmapWriter writer(bitmap, pass.cols);
  const int k = std::countr_zero(static_cast<unsigned>(divisor));
  std::int64_t total = 0;
  alignas(64) std::int16_t w[kMaxCols];
  ForEachRow(buffer, pass, [&](int y, const Source* in) {
    CaptureValues<Source, kGain>(in, pass, y, w);
    total += SumRow(w, pass.cols);
    std::int16_t* row = out.Row(y);
    FinishRow<kDivide>(RowOr(sums, y, kZeroSums), w, RowOr(pass.reference, y, kZeroPixels), divisor, k, pass.cols, row);
    writer.Write(y, row);
  });
  return total;
}

template <class Source, bool kGain>
std::int64_t FinishBy(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<const std::int32_t> sums,
                      int divisor, Plane<std::int16_t> out, const BitmapTarget& bitmap) {
  if (divisor <= 1) return Finish<Source, kGain, Divide::kNone>(buffer, pass, sums, 1, out, bitmap);
  if (std::has_single_bit(static_cast<unsigned>(divisor))) {
    return Finish<Source, kGain, Divide::kShift>(buffer, pass, sums, divisor, out, bitmap);
  }
  return Finish<Source, kGain, Divide::kDivide>(buffer, pass, sums, divisor, out, bitmap);
}

template <class Source>
void Raw(const CaptureBuffer<Source>& buffer, const PixelPass& pass, const BitmapTarget& bitmap) {
  const int rows = std::min(pass.rows, bitmap.rows);
  const int cols = std::min(pass.cols, bitmap.cols);
  if (cols <= 0) return;
  if constexpr (sizeof(Source) == 1) {
    // A byte's bitmap value depends on the byte alone: one table of 256,
    // looked up eight at a time with one wide store.
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = bitmap.lut[v << bitmap.scale];
    for (int y = 0; y < rows; ++y) {
      const Source* __restrict in = buffer.Row(pass.order.SourceRow(y));
      PrefetchRow(buffer.Row(pass.order.SourceRow(y + kPrefetchRows)), cols);
      if (!in) in = kZeroBytes;
      std::uint8_t* __restrict out = bitmap.bits.Row(y);
      int x = 0;
      for (; x + 8 <= cols; x += 8) {
        std::uint64_t eight = 0;
        for (int i = 0; i < 8; ++i) eight |= std::uint64_t{table[in[x + i]]} << (8 * i);
        std::memcpy(out + x, &eight, sizeof eight);
      }
      for (; x < cols; ++x) out[x] = table[in[x]];
    }
  } else {
    const BitmapWriter writer(bitmap, cols);
    alignas(64) std::int16_t s[kMaxCols];
    for (int y = 0; y < rows; ++y) {
      const Source* in = buffer.Row(pass.order.SourceRow(y));
      PrefetchRow(buffer.Row(pass.order.SourceRow(y + kPrefetchRows)), cols);
      ScaleRow(in ? in : kZeroWords, pass.source_shift, cols, s);
      writer.Write(y, s);
    }
  }
}

// Live video of 16-bit values with the table's rule: the rows' kernel
// computes the bytes from the scaled values' registers. False, doing
// nothing, without a rule.
template <class Source>
bool RawByRule(const CaptureBuffer<Source>& buffer, const PixelPass& pass, const BitmapTarget& bitmap) {
  if constexpr (sizeof(Source) == 1) return false;
  if (!bitmap.rule) return false;
  ScaleAndRenderRows(buffer, pass, Plane<std::int16_t>{}, bitmap);
  return true;
}

// The plain pass with the table's rule: each row's bitmap bytes come from
// the registers its stored values were written from. False, doing nothing,
// without a rule. A frame of kStreamedFramePixels or more and its bitmap are
// written past the caches: they would leave them before the computations or
// the display read them, and a write that goes through the caches first reads
// the memory it overwrites (measured: the 2048 x 2048 road's pass a quarter
// faster, and the computations' read after it too; smaller frames slower).
inline constexpr std::int64_t kStreamedFramePixels = std::int64_t{2048} * 2048;

template <class Source>
bool PlainByRule(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                 const BitmapTarget& bitmap) {
  if (!bitmap.rule || bitmap.bits.empty()) return false;
  const bool streamed = std::int64_t{pass.rows} * pass.cols >= kStreamedFramePixels;
  ScaleAndRenderRows(buffer, pass, out, bitmap, streamed);
  return true;
}

template <class Source>
void Plain(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
           const BitmapTarget& bitmap) {
  const BitmapWriter writer(bitmap, pass.cols);
  ForEachRow(buffer, pass, [&](int y, const Source* in) {
    std::int16_t* row = out.Row(y);
    ScaleRow(in, pass.source_shift, pass.cols, row);
    writer.Write(y, row);
  });
}

template <class Source>
void Subtract(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
              const BitmapTarget& bitmap) {
  const BitmapWriter writer(bitmap, pass.cols);
  ForEachRow(buffer, pass, [&](int y, const Source* in) {
    std::int16_t* row = out.Row(y);
    SubtractRow(in, pass.source_shift, RowOr(pass.calibration, y, kZeroPixels), RowOr(pass.reference, y, kZeroPixels),
                pass.cols, row);
    writer.Write(y, row);
  });
}

}  // namespace

// Each kernel runs in the build of the current vector level.

template <class Source>
void RenderRaw(const CaptureBuffer<Source>& buffer, const PixelPass& pass, const BitmapTarget& bitmap) {
  if (bitmap.bits.empty() || RawByRule(buffer, pass, bitmap)) return;
  DispatchVector([&] { Raw(buffer, pass, bitmap); });
}

template <class Source>
void ProcessPlain(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                  const BitmapTarget& bitmap) {
  // The rule's rows dispatch by themselves.
  if (PlainByRule(buffer, pass, out, bitmap)) return;
  DispatchVector([&] { Plain(buffer, pass, out, bitmap); });
}

template <class Source>
void ProcessSubtract(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                     const BitmapTarget& bitmap) {
  DispatchVector([&] { Subtract(buffer, pass, out, bitmap); });
}

template <class Source>
void ProcessCorrected(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                      const BitmapTarget& bitmap) {
  DispatchVector([&] {
    if (pass.gain.empty()) {
      Corrected<Source, false>(buffer, pass, out, bitmap);
    } else {
      Corrected<Source, true>(buffer, pass, out, bitmap);
    }
  });
}

template <class Source>
std::int64_t AccumulateCapture(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int32_t> sums,
                               Accumulation accumulation, int captures_in_sums) {
  // After this capture the sums hold captures_in_sums + 1 captures.
  const bool exact = captures_in_sums < kExactCaptures;
  std::int64_t total = 0;
  DispatchVector([&] {
    total = pass.gain.empty() ? Accumulate<Source, false>(buffer, pass, sums, accumulation, exact)
                              : Accumulate<Source, true>(buffer, pass, sums, accumulation, exact);
  });
  return total;
}

template <class Source>
std::int64_t FinishCapture(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<const std::int32_t> sums,
                           int divisor, Plane<std::int16_t> out, const BitmapTarget& bitmap) {
  std::int64_t total = 0;
  DispatchVector([&] {
    total = pass.gain.empty() ? FinishBy<Source, false>(buffer, pass, sums, divisor, out, bitmap)
                              : FinishBy<Source, true>(buffer, pass, sums, divisor, out, bitmap);
  });
  return total;
}

void ChopNegative(Plane<std::int16_t> pixels, int rows, int cols) {
  DispatchVector([&] {
    for (int y = 0; y < rows; ++y) {
      std::int16_t* row = pixels.Row(y);
      for (int x = 0; x < cols; ++x) row[x] = std::max<std::int16_t>(row[x], 0);
    }
  });
}

void SubtractNoise(Plane<const std::int16_t> in, Plane<std::int16_t> out, int rows, int cols, int threshold) {
  DispatchVector([&] {
    for (int y = 0; y < rows; ++y) {
      // In place is allowed: each pixel is read before it is written.
      const std::int16_t* src = in.Row(y);
      std::int16_t* dst = out.Row(y);
      for (int x = 0; x < cols; ++x) dst[x] = static_cast<std::int16_t>(std::max(src[x] - threshold, 0));
    }
  });
}

#define MORVANE_PROCESS_KERNELS(Source)                                                                                \
  template void RenderRaw<Source>(const CaptureBuffer<Source>&, const PixelPass&, const BitmapTarget&);                \
  template void ProcessPlain<Source>(const CaptureBuffer<Source>&, const PixelPass&, Plane<std::int16_t>,              \
                                     const BitmapTarget&);                                                             \
  template void ProcessSubtract<Source>(const CaptureBuffer<Source>&, const PixelPass&, Plane<std::int16_t>,           \
                                        const BitmapTarget&);                                                          \
  template void ProcessCorrected<Source>(const CaptureBuffer<Source>&, const PixelPass&, Plane<std::int16_t>,          \
                                         const BitmapTarget&);                                                         \
  template std::int64_t AccumulateCapture<Source>(const CaptureBuffer<Source>&, const PixelPass&, Plane<std::int32_t>, \
                                                  Accumulation, int);                                                  \
  template std::int64_t FinishCapture<Source>(const CaptureBuffer<Source>&, const PixelPass&,                          \
                                              Plane<const std::int32_t>, int, Plane<std::int16_t>,                     \
                                              const BitmapTarget&);
MORVANE_PROCESS_KERNELS(std::uint8_t)
MORVANE_PROCESS_KERNELS(std::uint16_t)
#undef MORVANE_PROCESS_KERNELS

}  // namespace morvane::process
