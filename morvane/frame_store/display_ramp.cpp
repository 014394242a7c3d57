// The display rule's render in vector lanes: one kernel per vector level,
// with the rule's form and the source as constants, and the rows' loop inside.
#include "morvane/frame_store/display_ramp.h"

#include <algorithm>
#include <cstring>

#include "morvane/frame_store/display_ramp_lanes.h"
#include "morvane/lib/vector_dispatch.h"

namespace morvane {
namespace {

using Source = DisplayRamp::Source;

// Pixels x..n-1 of a row one by one.
template <Source kSource>
void RenderTail(const DisplayRamp& ramp, const short* __restrict in, const short* __restrict other,
                unsigned char* __restrict out, int x, int n, int shift) {
  const DisplayRamp rule = ramp;  // a copy the stores cannot alias
  for (; x < n; ++x) {
    int v = in[x];
    if constexpr (kSource == Source::kDifference) v = std::clamp(v - other[x], INT16_MIN, INT16_MAX);
    if constexpr (kSource == Source::kSum) v = std::clamp(v + other[x], INT16_MIN, INT16_MAX);
    out[x] = rule.Entry(static_cast<std::int16_t>(v >> shift));
  }
}

// The whole blocks of kLanes pixels of a row; returns the pixels done. The
// compiler's own vectorisation of the per-pixel rule widened to 32 bits and
// emulated the byte arithmetic; here it is a held subtraction or addition, a
// shift, a few compares and selects, and a narrowing to bytes per block.
template <int kLanes, Source kSource, DisplayRampForm kForm>
int RenderBlocks(const DisplayRampLanes<kLanes>& lanes, const short* __restrict in, const short* __restrict other,
                 unsigned char* __restrict out, int n) {
  using Lanes = DisplayRampLanes<kLanes>;
  using Signed = typename Lanes::Signed;
  // The values shown: the pixels, or their difference or sum with the other
  // row's held to 16 bits.
  auto shown = [&](const Signed& w, Signed& v) {
    if constexpr (kSource == Source::kDifference) internal::SubtractHeld(Signed(v), w, v);
    if constexpr (kSource == Source::kSum) internal::AddHeld(Signed(v), w, v);
  };
  int x = 0;
  for (; x + 2 * kLanes <= n; x += 2 * kLanes) {
    Signed v, w;
    Lanes::LoadPair(in + x, v, w);
    if constexpr (kSource != Source::kPixel) {
      Signed ov, ow;
      Lanes::LoadPair(other + x, ov, ow);
      shown(ov, v);
      shown(ow, w);
    }
    lanes.template StoreLoadedPair<kForm>(v, w, out + x);
  }
  if (x + kLanes <= n) {
    Signed v;
    std::memcpy(&v, in + x, sizeof v);
    if constexpr (kSource != Source::kPixel) {
      Signed ov;
      std::memcpy(&ov, other + x, sizeof ov);
      shown(ov, v);
    }
    lanes.template Store<kForm>(v, out + x);
    x += kLanes;
  }
  return x;
}

// Rows lie a page apart in the frame store, and the hardware's own fetching
// starts afresh on each page. The row kAhead on is asked for while one is
// worked: a short row whole, a long one by its first line, after which the
// hardware follows on (asking for all of a long row measured slower).
constexpr int kAhead = 2;
constexpr int kShortRow = 1024;
inline void PrefetchAhead(const short* row, int n) {
  const int ask = n <= kShortRow ? n : 1;
  for (int x = 0; x < ask; x += 32) __builtin_prefetch(row + x);
}

template <Source kSource>
void RenderPlane(const DisplayRamp& rule, const short* const* in, const short* const* other, unsigned char* out,
                 std::ptrdiff_t stride, int rows, int n, int shift) {
  if (shift < 0 || shift > 15) {
    for (int y = 0; y < rows; ++y) {
      RenderTail<kSource>(rule, in[y], kSource == Source::kPixel ? nullptr : other[y], out + y * stride, 0, n, shift);
    }
    return;
  }
  DispatchVectorLanes16([&](auto width) {
    const DisplayRampLanes<decltype(width)::value> lanes(rule, shift);
    lanes.WithForm([&](auto form) {
      for (int y = 0; y < rows; ++y) {
        const short* other_row = kSource == Source::kPixel ? nullptr : other[y];
        unsigned char* out_row = out + y * stride;
        if (y + kAhead < rows) {
          PrefetchAhead(in[y + kAhead], n);
          if constexpr (kSource != Source::kPixel) PrefetchAhead(other[y + kAhead], n);
        }
        const int x =
            RenderBlocks<decltype(width)::value, kSource, decltype(form)::value>(lanes, in[y], other_row, out_row, n);
        RenderTail<kSource>(rule, in[y], other_row, out_row, x, n, shift);
      }
    });
  });
}

}  // namespace

// Not inlined: a caller's own vector dispatch would otherwise copy every
// level's kernel into each of its builds.
__attribute__((noinline)) void DisplayRamp::RenderRows(Source source, const short* const* in, const short* const* other,
                                                       unsigned char* out, std::ptrdiff_t stride, int rows, int n,
                                                       int shift) const {
  switch (source) {
    case Source::kPixel:
      RenderPlane<Source::kPixel>(*this, in, other, out, stride, rows, n, shift);
      break;
    case Source::kDifference:
      RenderPlane<Source::kDifference>(*this, in, other, out, stride, rows, n, shift);
      break;
    case Source::kSum:
      RenderPlane<Source::kSum>(*this, in, other, out, stride, rows, n, shift);
      break;
  }
}

}  // namespace morvane
