#include "morvane/process/rule_rows.h"

#include <algorithm>
#include <cstdint>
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

// The stored values of one colour around a row's first value: a camera's
// dark field takes few values, which mostly show as one colour, so a pair of
// blocks whose values all lie there takes that colour's bytes without the
// rule's lanes (measured on the bench's 640 x 480 frame: the rows 6-13 %
// faster; they are bound by their traffic with the second-level cache more
// than by their instructions).
struct ColourRun {
  std::int16_t low = 0;    // the lowest stored value of the run
  std::uint16_t span = 0;  // its highest less its lowest
  unsigned char colour = 0;
};

// The run of the indexes that share i's colour by the rule's own regions
// (below, saturated, above, one ramp entry), as stored values at `shift`.
inline ColourRun ColourRunOf(const DisplayRamp& rule, std::int16_t s, int shift) {
  const int i = s >> shift;
  int low = INT16_MIN, high = INT16_MAX;
  if (i < rule.ramp_from) {
    high = rule.ramp_from - 1;
  } else if (i >= rule.saturated_from) {
    low = std::max(rule.saturated_from, rule.ramp_from);
  } else if (i >= rule.above_from) {
    low = std::max(rule.above_from, rule.ramp_from);
    high = rule.saturated_from - 1;
  } else {
    low = rule.ramp_from;
    high = std::min(rule.saturated_from, rule.above_from) - 1;
    // With a step, each pair of indexes (i >> 1) has its own entry.
    if (rule.step != 0) low = std::max(low, i & ~1), high = std::min(high, i | 1);
  }
  // The stored values whose index lies in low..high; s among them.
  const long long from = std::max<long long>(static_cast<long long>(low) * (1LL << shift), INT16_MIN);
  const long long to = std::min<long long>((static_cast<long long>(high) + 1) * (1LL << shift) - 1, INT16_MAX);
  return ColourRun{static_cast<std::int16_t>(from), static_cast<std::uint16_t>(to - from),
                   rule.Entry(static_cast<std::int16_t>(i))};
}

// The whole blocks of the first n values; returns the values done. With
// kStreamed, the row's writes that are aligned for it go past the caches (a
// constant: a test of it in every block cost a few per cent at 640 columns).
// A pair of blocks within `run` takes its colour.
template <int kLanes, DisplayRampForm kForm, bool kStore, bool kStreamed, class Source>
int ScaleAndRenderBlocks(const DisplayRampLanes<kLanes>& lanes, const ColourRun& run, const Source* __restrict in,
                         int shift, int n, std::int16_t* __restrict out, std::uint8_t* __restrict bits) {
  using Lanes = DisplayRampLanes<kLanes>;
  using Signed = typename Lanes::Signed;
  const bool stream_out = kStore && kStreamed && morvane::internal::StreamAligned(out, sizeof(Signed));
  const bool stream_bits = kStreamed && morvane::internal::StreamAligned(bits, 2 * kLanes);
  auto store = [&](std::int16_t* to, const Signed& v) {
    if (stream_out) {
      morvane::internal::StoreStreamed(v, to);
    } else {
      std::memcpy(to, &v, sizeof v);
    }
  };
  const Signed run_low = Signed{} + run.low;
  const typename Lanes::Unsigned run_span = typename Lanes::Unsigned{} + run.span;
  const typename Lanes::Pair run_bytes = typename Lanes::Pair{} + run.colour;
  int x = 0;
  for (; x + 2 * kLanes <= n; x += 2 * kLanes) {
    Signed v, w;
    ScaledBlock<kLanes>(in + x, shift, v);
    ScaledBlock<kLanes>(in + x + kLanes, shift, w);
    if constexpr (kStore) {
      store(out + x, v);
      store(out + x + kLanes, w);
    }
    if (morvane::internal::Within(v, w, run_low, run_span)) {
      if (stream_bits) {
        morvane::internal::StoreStreamed(run_bytes, bits + x);
      } else {
        std::memcpy(bits + x, &run_bytes, sizeof run_bytes);
      }
    } else {
      lanes.template StorePair<kForm>(v, w, bits + x, stream_bits);
    }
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
          const ColourRun run =
              n > 0 ? ColourRunOf(rule, static_cast<std::int16_t>(static_cast<std::uint16_t>(in[0] << shift)),
                                  display_shift)
                    : ColourRun{};
          const int x =
              row ? ScaleAndRenderBlocks<kLanes, kForm, true, kStreamed>(lanes, run, in, shift, n, row, bits)
                  : ScaleAndRenderBlocks<kLanes, kForm, false, kStreamed>(lanes, run, in, shift, n, nullptr, bits);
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
