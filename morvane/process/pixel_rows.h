// The per-pixel work of the pixel processor as kernels over plain inputs: a
// driver buffer, the planes of the frames that correct it, the destination
// plane and the display bitmap. The processor (process.h) decides everything
// (row order, shift, which corrections, which table) before it calls one of
// these, so each kernel is a row loop over simple stages with no decision per
// pixel, and each stage is a plain loop the compiler vectorises (the table
// look-ups stay scalar; a display table that is a rule is computed in vector
// lanes, rule_rows.h). Each kernel runs in the build of the current vector
// level (morvane/lib/vector_level.h).
//
// A camera value v becomes the stored pixel s = v << source_shift taken as a
// 16-bit signed value. Values are held to -32768..32767 where a step can leave
// that range. Source rows the buffer does not hold read as 0.
//
//   PixelPass pass;                       // size, row order, shift, corrections
//   ProcessCorrected(buffer, pass, destination, bitmap);
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvane/frame_store/display_ramp.h"
#include "morvane/process/row_order.h"

namespace morvane::process {

// Frames, and so every row the processor writes, are at most this large.
inline constexpr int kMaxCols = 2048;
inline constexpr int kMaxRows = 2048;

// Rows of pixels `stride` elements apart.
template <class T>
struct Plane {
  T* pixels = nullptr;
  std::ptrdiff_t stride = 0;

  T* Row(int y) const { return pixels + y * stride; }
  bool empty() const { return pixels == nullptr; }
};

// A driver buffer: rows of `stride` camera values one after the other, as
// many whole rows as the buffer holds.
template <class Source>
struct CaptureBuffer {
  const Source* values = nullptr;
  std::ptrdiff_t stride = 0;  // values per row: the capture width
  int rows = 0;               // whole rows the buffer holds

  // Row y, or null when the buffer does not hold it.
  const Source* Row(int y) const { return y >= 0 && y < rows ? values + y * stride : nullptr; }
};

// One capture's processing, decided before any pixel is touched.
struct PixelPass {
  int cols = 0;  // pixels per row (at most kMaxCols and the buffer's stride)
  int rows = 0;  // destination rows (at most kMaxRows)
  RowOrder order;
  int source_shift = 0;                   // 0..15
  Plane<const std::int16_t> calibration;  // subtracted first; empty: none
  Plane<const std::int16_t> gain;         // fixed point, multiplied in; empty: none
  int gain_shift = 0;                     // the gain's fraction bits, 0..15
  const std::int16_t* gamma = nullptr;    // table indexed -32768..32767; null: none
  Plane<const std::int16_t> reference;    // subtracted last; empty: none
};

// The fused write into the 8-bit display bitmap: byte (x, y) of the bitmap is
// the table entry of pixel (x, y), for the pixels the bitmap covers.
struct BitmapTarget {
  Plane<std::uint8_t> bits;  // empty: no bitmap
  int rows = 0;              // the bitmap's size
  int cols = 0;
  const std::uint8_t* lut = nullptr;  // display table, indexed -4096..4095
  int scale = 0;                      // magnification 0..4 the table was built for
  // The table as a rule that gives its every entry, or null; with it the
  // bytes of stored values are computed in vectors, not looked up.
  const DisplayRamp* rule = nullptr;
};

// Live video: the bitmap only. A byte value v shows as lut[v << scale], a
// 16-bit one as lut[s >> (7 - scale)].
template <class Source>
void RenderRaw(const CaptureBuffer<Source>& buffer, const PixelPass& pass, const BitmapTarget& bitmap);

// v = s. Corrections in `pass` are ignored.
template <class Source>
void ProcessPlain(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                  const BitmapTarget& bitmap);

// v = s - calibration - reference, held to 16 bits. Gain and gamma are ignored.
template <class Source>
void ProcessSubtract(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                     const BitmapTarget& bitmap);

// The capture value w: s - calibration, times the gain >> its fraction bits,
// held to 16 bits, through the gamma table. Then v = w - reference, held to
// 16 bits.
template <class Source>
void ProcessCorrected(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                      const BitmapTarget& bitmap);

// Summing: the sums take w (the first capture of a result) or add it; the
// result is the sum of w over all the capture's pixels. The 32-bit sums are
// exact while they hold at most kExactCaptures captures; beyond that they are
// held to +-kSumLimit instead of overflowing.
enum class Accumulation { kStart, kAdd };
inline constexpr int kExactCaptures = 65535;
inline constexpr std::int32_t kSumLimit = 2147450880;  // kExactCaptures * 32768
static_assert(std::int64_t{kExactCaptures} * 32768 == kSumLimit);
static_assert(std::int64_t{kSumLimit} + 32767 <= INT32_MAX, "a sum plus one more value stays in 32 bits");

template <class Source>
std::int64_t AccumulateCapture(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int32_t> sums,
                               Accumulation accumulation, int captures_in_sums);

// The last capture of a result: t = sums + w (sums empty: t = w), divided by
// `divisor` when it is above 1 (a power of two 2^k as (t + 2^(k-1)) >> k,
// otherwise (int)(t / divisor + 0.5), truncated), minus the reference, held
// to 16 bits. The sums are not changed. Returns the sum of w.
template <class Source>
std::int64_t FinishCapture(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<const std::int32_t> sums,
                           int divisor, Plane<std::int16_t> out, const BitmapTarget& bitmap);

// Every negative pixel becomes 0.
void ChopNegative(Plane<std::int16_t> pixels, int rows, int cols);

// out = max(in - threshold, 0); threshold 0..65536. `in` and `out` may be the
// same plane.
void SubtractNoise(Plane<const std::int16_t> in, Plane<std::int16_t> out, int rows, int cols, int threshold);

}  // namespace morvane::process
