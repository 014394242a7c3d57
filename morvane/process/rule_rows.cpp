#include "morvane/process/rule_rows.h"

#include <cstring>

#include "morvane/frame_store/display_ramp_lanes.h"
#include "morvane/lib/vector_dispatch.h"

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
// `streamed`, the row's writes that are aligned for it go past the caches.
template <int kLanes, DisplayRampForm kForm, bool kStore, class Source>
int ScaleAndRenderBlocks(const DisplayRampLanes<kLanes>& lanes, const Source* __restrict in, int shift, int n,
                         std::int16_t* __restrict out, std::uint8_t* __restrict bits, bool streamed) {
  using Signed = typename DisplayRampLanes<kLanes>::Signed;
  const bool stream_out = kStore && streamed && internal::StreamAligned(out, sizeof(Signed));
  const bool stream_bits = streamed && internal::StreamAligned(bits, 2 * kLanes);
  auto store = [&](std::int16_t* to, const Signed& v) {
    if (stream_out) {
      internal::StoreStreamed(v, to);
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

template <class Source>
void ScaleAndRenderTail(const DisplayRamp& rule, int display_shift, const Source* __restrict in, int source_shift,
                        int x, int n, std::int16_t* __restrict out, std::uint8_t* __restrict bits) {
  const DisplayRamp local = rule;  // a copy the stores cannot alias
  for (; x < n; ++x) {
    const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[x] << source_shift));
    if (out) out[x] = s;
    bits[x] = local.Entry(static_cast<std::int16_t>(s >> display_shift));
  }
}

}  // namespace

// Not inlined: the pixel processor's own vector dispatch would otherwise copy
// every level's kernel into each of its builds.
template <class Source>
__attribute__((noinline)) void ScaleAndRenderRow(const DisplayRamp& rule, int display_shift, const Source* in,
                                                 int source_shift, int n, std::int16_t* out, std::uint8_t* bits,
                                                 bool streamed) {
  int x = 0;
  if (display_shift >= 0 && display_shift < 16) {
    DispatchVectorLanes16([&](auto width) {
      constexpr int kLanes = decltype(width)::value;
      const DisplayRampLanes<kLanes> lanes(rule, display_shift);
      lanes.WithForm([&](auto form) {
        constexpr DisplayRampForm kForm = decltype(form)::value;
        x = out ? ScaleAndRenderBlocks<kLanes, kForm, true>(lanes, in, source_shift, n, out, bits, streamed)
                : ScaleAndRenderBlocks<kLanes, kForm, false>(lanes, in, source_shift, n, nullptr, bits, streamed);
      });
    });
    if (streamed) internal::StreamedFence();
  }
  ScaleAndRenderTail(rule, display_shift, in, source_shift, x, n, out, bits);
}

template void ScaleAndRenderRow<std::uint8_t>(const DisplayRamp&, int, const std::uint8_t*, int, int, std::int16_t*,
                                              std::uint8_t*, bool);
template void ScaleAndRenderRow<std::uint16_t>(const DisplayRamp&, int, const std::uint16_t*, int, int, std::int16_t*,
                                               std::uint8_t*, bool);

}  // namespace morvane::process
