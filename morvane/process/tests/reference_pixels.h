// The pixel processor's variants written the plain way, one pixel at a time
// in 64-bit arithmetic, straight from the rules: the oracle the fast kernels
// of pixel_rows.h are compared against. Same inputs, same outputs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "morvane/process/pixel_rows.h"

namespace reference {

using morvane::process::BitmapTarget;
using morvane::process::CaptureBuffer;
using morvane::process::PixelPass;
using morvane::process::Plane;

inline std::int64_t Hold16(std::int64_t v) { return std::clamp<std::int64_t>(v, -32768, 32767); }

// Destination row 2k comes from source row start + k * step, row 2k + 1 from
// end + k * step.
inline int SourceRowOf(const PixelPass& pass, int y) {
  // Both rows of a pair share k. With start 0, end 512 and step 1, rows 0 to 3 read source rows 0,
  // 512, 1 and 513.
  const int k = y / 2;
  return (y % 2 == 0 ? pass.order.start : pass.order.end) + k * pass.order.step;
}

// The camera value at (x, y) of the destination, 0 where the buffer has no
// such row.
template <class Source>
std::int64_t CameraValue(const CaptureBuffer<Source>& buffer, const PixelPass& pass, int x, int y) {
  const int row = SourceRowOf(pass, y);
  if (row < 0 || row >= buffer.rows) return 0;
  return buffer.values[static_cast<std::int64_t>(row) * buffer.stride + x];
}

// s: the camera value shifted in 16 bits and taken as signed.
template <class Source>
std::int64_t Stored(const CaptureBuffer<Source>& buffer, const PixelPass& pass, int x, int y) {
  // Bits shifted past the 16th are dropped, not held. With a shift of 4, 0x0FFF becomes 0xFFF0,
  // which then reads as 65520 - 65536 = -16.
  const auto bits = static_cast<std::uint16_t>((CameraValue(buffer, pass, x, y) << pass.source_shift) & 0xFFFF);
  return bits >= 0x8000 ? std::int64_t{bits} - 0x10000 : std::int64_t{bits};
}

// An empty plane reads as 0, so subtracting an absent calibration or reference changes nothing.
inline std::int64_t At(const Plane<const std::int16_t>& plane, int x, int y) {
  return plane.empty() ? 0 : plane.Row(y)[x];
}

// w: s - calibration; with gain (w * g) >> fraction; held; through gamma.
template <class Source>
std::int64_t CaptureValueW(const CaptureBuffer<Source>& buffer, const PixelPass& pass, int x, int y) {
  std::int64_t v = Stored(buffer, pass, x, y) - At(pass.calibration, x, y);
  // An absent gain has to be skipped: At would return 0 for it and wipe out the pixel.
  if (!pass.gain.empty()) {
    // An arithmetic shift is a division rounding toward minus infinity.
    const std::int64_t product = v * At(pass.gain, x, y);
    // With gain_shift 1, one is 2 and a product of -5 gives -((5 + 1) / 2) = -3, where plain
    // division would give -2.
    const std::int64_t one = std::int64_t{1} << pass.gain_shift;
    v = product >= 0 ? product / one : -((-product + one - 1) / one);
  }
  // The hold must come before gamma, because v becomes the index: the table has to answer for
  // -32768 to 32767, negative indexes included.
  v = Hold16(v);
  if (pass.gamma) v = pass.gamma[v];
  return v;
}

inline void BitmapPixel(const BitmapTarget& bitmap, int x, int y, std::int64_t v) {
  if (bitmap.bits.empty() || x >= bitmap.cols || y >= bitmap.rows) return;
  // Floors v / 2^(7 - scale), so scale may not exceed 7. At scale 0, 300 gives index 2 and -1
  // gives -1; lut must accept negative indexes.
  const std::int64_t index =
      v >= 0 ? v / (1 << (7 - bitmap.scale)) : -((-v + (1 << (7 - bitmap.scale)) - 1) / (1 << (7 - bitmap.scale)));
  bitmap.bits.Row(y)[x] = bitmap.lut[index];
}

template <class Source>
void RenderRaw(const CaptureBuffer<Source>& buffer, const PixelPass& pass, const BitmapTarget& bitmap) {
  for (int y = 0; y < pass.rows; ++y) {
    for (int x = 0; x < pass.cols; ++x) {
      if (bitmap.bits.empty() || x >= bitmap.cols || y >= bitmap.rows) continue;
      if constexpr (sizeof(Source) == 1) {
        // One-byte values bypass source_shift: 200 at scale 1 gives index 400, the one BitmapPixel
        // would find for 200 shifted in by 7.
        bitmap.bits.Row(y)[x] = bitmap.lut[CameraValue(buffer, pass, x, y) * (1 << bitmap.scale)];
      } else {
        BitmapPixel(bitmap, x, y, Stored(buffer, pass, x, y));
      }
    }
  }
}

template <class Source>
void ProcessPlain(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                  const BitmapTarget& bitmap) {
  for (int y = 0; y < pass.rows; ++y) {
    for (int x = 0; x < pass.cols; ++x) {
      const std::int64_t v = Stored(buffer, pass, x, y);
      out.Row(y)[x] = static_cast<std::int16_t>(v);
      BitmapPixel(bitmap, x, y, v);
    }
  }
}

template <class Source>
void ProcessSubtract(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                     const BitmapTarget& bitmap) {
  for (int y = 0; y < pass.rows; ++y) {
    for (int x = 0; x < pass.cols; ++x) {
      // One hold after both subtractions: 30000 - (-5000) - 4000 gives 31000. Holding in between
      // would give 32767 - 4000 = 28767.
      const std::int64_t v = Hold16(Stored(buffer, pass, x, y) - At(pass.calibration, x, y) - At(pass.reference, x, y));
      out.Row(y)[x] = static_cast<std::int16_t>(v);
      BitmapPixel(bitmap, x, y, v);
    }
  }
}

template <class Source>
void ProcessCorrected(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int16_t> out,
                      const BitmapTarget& bitmap) {
  for (int y = 0; y < pass.rows; ++y) {
    for (int x = 0; x < pass.cols; ++x) {
      // Held twice, in CaptureValueW and again after the reference, so the numbers of
      // ProcessSubtract's example end at 28767 here when gain and gamma are absent.
      const std::int64_t v = Hold16(CaptureValueW(buffer, pass, x, y) - At(pass.reference, x, y));
      out.Row(y)[x] = static_cast<std::int16_t>(v);
      BitmapPixel(bitmap, x, y, v);
    }
  }
}

template <class Source>
std::int64_t AccumulateCapture(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<std::int32_t> sums,
                               morvane::process::Accumulation accumulation) {
  std::int64_t total = 0;
  for (int y = 0; y < pass.rows; ++y) {
    for (int x = 0; x < pass.cols; ++x) {
      const std::int64_t w = CaptureValueW(buffer, pass, x, y);
      // The total takes w before the sum is limited, so it covers this capture alone even where a
      // sum saturates.
      total += w;
      std::int32_t& sum = sums.Row(y)[x];
      // kStart ignores what sums held, so the plane needs no clearing first.
      const std::int64_t next = accumulation == morvane::process::Accumulation::kStart ? w : sum + w;
      sum = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(next, -morvane::process::kSumLimit, morvane::process::kSumLimit));
    }
  }
  return total;
}

template <class Source>
std::int64_t FinishCapture(const CaptureBuffer<Source>& buffer, const PixelPass& pass, Plane<const std::int32_t> sums,
                           int divisor, Plane<std::int16_t> out, const BitmapTarget& bitmap) {
  std::int64_t total = 0;
  for (int y = 0; y < pass.rows; ++y) {
    for (int x = 0; x < pass.cols; ++x) {
      const std::int64_t w = CaptureValueW(buffer, pass, x, y);
      total += w;
      // The last capture is added here without writing to sums and without the kSumLimit clamp.
      // Empty sums leave w alone.
      std::int64_t t = (sums.empty() ? 0 : sums.Row(y)[x]) + w;
      if (divisor > 1) {
        int k = 0;
        while ((1 << k) < divisor) ++k;
        // A power of two adds half and floors: t = -6 with divisor 4 gives k = 2, up = -4 and a
        // result of -1.
        if ((1 << k) == divisor) {
          // Arithmetic shift of the rounded value.
          const std::int64_t up = t + (std::int64_t{1} << (k - 1));
          t = up >= 0 ? up / (std::int64_t{1} << k) : -((-up + (std::int64_t{1} << k) - 1) / (std::int64_t{1} << k));
        } else {
          // The cast truncates toward zero after the half is added: with divisor 3, t = 5 gives 2
          // and t = -5 gives -1.
          t = static_cast<std::int64_t>(static_cast<double>(t) / divisor + 0.5);
        }
      }
      // The reference comes off the average, not the sum.
      const std::int64_t v = Hold16(t - At(pass.reference, x, y));
      out.Row(y)[x] = static_cast<std::int16_t>(v);
      BitmapPixel(bitmap, x, y, v);
    }
  }
  return total;
}

}  // namespace reference
