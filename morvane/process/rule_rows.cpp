#include "morvane/process/rule_rows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "morvane/frame_store/display_ramp_lanes.h"
#include "morvane/lib/vector_dispatch.h"
#include "morvane/process/internal/source_rows.h"

namespace morvane::process {
namespace {

// The stored values s of kLanes camera values.
template <int kLanes, class Source>
void ScaledBlock(const Source* in, int shift, typename DisplayRampLanes<kLanes>::Signed& s) {
  using Lanes = DisplayRampLanes<kLanes>;
  typename Lanes::Unsigned wide;
  if constexpr (sizeof(Source) == 1) {
    typename Lanes::Bytes bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    wide = __builtin_convertvector(bytes, typename Lanes::Unsigned);
  } else {
    std::memcpy(&wide, in, sizeof wide);
  }
  s = typename Lanes::Signed(wide << shift);
}

// The whole blocks of the first n values; returns the values done. With
// kStreamed, the row's writes that are aligned for it go past the caches (a
// constant: a test of it in every block cost a few per cent at 640 columns).
template <int kLanes, DisplayRampForm kForm, bool kStore, bool kStreamed, class Source>
int ScaleAndRenderBlocks(const DisplayRampLanes<kLanes>& lanes, const Source* __restrict in, int shift, int n,
                         std::int16_t* __restrict out, std::uint8_t* __restrict bits) {
  using Signed = typename DisplayRampLanes<kLanes>::Signed;
  const bool stream_out = kStore && kStreamed && morvane::internal::StreamAligned(out, sizeof(Signed));
  const bool stream_bits = kStreamed && morvane::internal::StreamAligned(bits, 2 * kLanes);
  auto store = [&](std::int16_t* to, const Signed& v) {
    if (stream_out) {
      morvane::internal::StoreStreamed(v, to);
    } else {
      std::memcpy(to, &v, sizeof v);
    }
  };
  int x = 0;
  for (; x + 2 * kLanes <= n; x += 2 * kLanes) {
    Signed v, w;
    ScaledBlock<kLanes>(in + x, shift, v);
    ScaledBlock<kLanes>(in + x + kLanes, shift, w);
    if constexpr (kStore) {
      store(out + x, v);
      store(out + x + kLanes, w);
    }
    lanes.template StorePair<kForm>(v, w, bits + x, stream_bits);
  }
  if (x + kLanes <= n) {
    Signed v;
    ScaledBlock<kLanes>(in + x, shift, v);
    if constexpr (kStore) std::memcpy(out + x, &v, sizeof v);
    lanes.template Store<kForm>(v, bits + x);
    x += kLanes;
  }
  return x;
}

// Values x..n-1 with their bytes, then n..cols-1 without.
template <class Source>
void ScaleAndRenderTail(const DisplayRamp& rule, int display_shift, const Source* __restrict in, int source_shift,
                        int x, int n, int cols, std::int16_t* __restrict out, std::uint8_t* __restrict bits) {
  const DisplayRamp local = rule;  // a copy the stores cannot alias
  for (; x < n; ++x) {
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[x] << source_shift));
    if (out) out[x] = s;
    bits[x] = local.Entry(static_cast<std::int16_t>(s >> display_shift));
  }
  if (!out) return;
  for (; x < cols; ++x) out[x] = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[x] << source_shift));
}

}  // namespace

// Not inlined: the pixel processor's own vector dispatch would otherwise copy
// every level's kernel into each of its builds.
template <class Source>
__attribute__((noinline)) void ScaleAndRenderRows(const CaptureBuffer<Source>& buffer, const PixelPass& pass,
                                                  Plane<std::int16_t> out, const BitmapTarget& bitmap, bool streamed) {
  const DisplayRamp& rule = *bitmap.rule;
  const int display_shift = 7 - bitmap.scale;
  const int shift = pass.source_shift;
  const int cols = pass.cols;
  const int rows = out.empty() ? std::min(pass.rows, bitmap.rows) : pass.rows;
  const int bitmap_cols = std::max(std::min(cols, bitmap.cols), 0);
  // Row y's columns with bytes, and where they go.
  auto row_bits = [&](int y, std::uint8_t*& bits) {
    bits = y < bitmap.rows ? bitmap.bits.Row(y) : nullptr;
    return bits ? bitmap_cols : 0;
  };
  if (display_shift < 0 || display_shift >= 16) {
    internal::ForEachRow(buffer, pass.order, rows, cols, [&](int y, const Source* in) {
      std::uint8_t* bits = nullptr;
      const int n = row_bits(y, bits);
      ScaleAndRenderTail(rule, display_shift, in, shift, 0, n, cols, out.empty() ? nullptr : out.Row(y), bits);
    });
    return;
  }
  DispatchVectorLanes16([&](auto width) {
    constexpr int kLanes = decltype(width)::value;
    const DisplayRampLanes<kLanes> lanes(rule, display_shift, !out.empty());
    lanes.WithForm([&](auto form) {
      constexpr DisplayRampForm kForm = decltype(form)::value;
      auto each_row = [&](auto stream) {
        constexpr bool kStreamed = decltype(stream)::value;
        internal::ForEachRow<internal::Walk::kForward>(buffer, pass.order, rows, cols, [&](int y, const Source* in) {
          std::uint8_t* bits = nullptr;
          const int n = row_bits(y, bits);
          std::int16_t* row = out.empty() ? nullptr : out.Row(y);
          const int x = row ? ScaleAndRenderBlocks<kLanes, kForm, true, kStreamed>(lanes, in, shift, n, row, bits)
                            : ScaleAndRenderBlocks<kLanes, kForm, false, kStreamed>(lanes, in, shift, n, nullptr, bits);
          ScaleAndRenderTail(rule, display_shift, in, shift, x, n, cols, row, bits);
        });
      };
      if (streamed) {
        each_row(std::true_type{});
      } else {
        each_row(std::false_type{});
      }
    });
  });
  if (streamed) morvane::internal::StreamedFence();
}

template void ScaleAndRenderRows<std::uint8_t>(const CaptureBuffer<std::uint8_t>&, const PixelPass&,
                                               Plane<std::int16_t>, const BitmapTarget&, bool);
template void ScaleAndRenderRows<std::uint16_t>(const CaptureBuffer<std::uint16_t>&, const PixelPass&,
                                                Plane<std::int16_t>, const BitmapTarget&, bool);

}  // namespace morvane::process
