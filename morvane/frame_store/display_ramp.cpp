// The display rule's render in vector lanes: one kernel per vector level,
// with the rule's form and the source as constants, and the rows' loop inside.
#include "morvane/frame_store/display_ramp.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

// A cache line's pixels.
constexpr int kLine = 64 / sizeof(short);

// The whole blocks of kLanes pixels of a row; returns the pixels done. The
// compiler's own vectorisation of the per-pixel rule widened to 32 bits and
// emulated the byte arithmetic; here it is a held subtraction or addition, a
// shift, a few compares and selects, and a narrowing to bytes per block.
// The rows `ahead` and `other_ahead` (RenderPlane), where given, are asked
// for a line at a time in step with the blocks.
template <int kLanes, Source kSource, DisplayRampForm kForm>
int RenderBlocks(const DisplayRampLanes<kLanes>& lanes, const short* __restrict in, const short* __restrict other,
                 unsigned char* __restrict out, int n, const short* ahead, const short* other_ahead) {
  using Lanes = DisplayRampLanes<kLanes>;
  using Signed = typename Lanes::Signed;
  // The values shown: the pixels, or their difference or sum with the other
  // row's held to 16 bits.
  auto shown = [&](const Signed& w, Signed& v) {
    if constexpr (kSource == Source::kDifference) internal::SubtractHeld(Signed(v), w, v);
    if constexpr (kSource == Source::kSum) internal::AddHeld(Signed(v), w, v);
  };
  auto ask = [&](int at) {
    __builtin_prefetch(ahead + at);
    if constexpr (kSource != Source::kPixel) __builtin_prefetch(other_ahead + at);
  };
  int x = 0;
  // The loop with the asks and without, chosen once per row.
  auto pairs = [&](auto asking) {
    for (; x + 2 * kLanes <= n; x += 2 * kLanes) {
      if constexpr (decltype(asking)::value) {
        for (int k = 0; k < 2 * kLanes; k += kLine) ask(x + k);
      }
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
  };
  if (ahead) {
    pairs(std::true_type{});
  } else {
    pairs(std::false_type{});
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
  if (ahead) {
    for (int k = x; k < n; k += kLine) ask(k);
  }
  return x;
}

// Rows lie a page apart in the frame store, and the hardware's own fetching
// starts afresh on each page. The row kAhead on is asked for while one is
// worked: a short row whole, a line per pair of blocks (all its lines asked
// for at the row's start stalled the work behind them), a long one by its
// first line, after which the hardware follows on (asking for all of a long
// row measured slower).
constexpr int kAhead = 2;
constexpr int kShortRow = 1024;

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
        // The rows asked for in step with this one's blocks: the row kAhead
        // on if short, else none.
        const bool short_ahead = n <= kShortRow && y + kAhead < rows;
        const short* ahead = short_ahead ? in[y + kAhead] : nullptr;
        const short* other_ahead = kSource != Source::kPixel && short_ahead ? other[y + kAhead] : nullptr;
        if (n > kShortRow && y + kAhead < rows) {
          __builtin_prefetch(in[y + kAhead]);
          if constexpr (kSource != Source::kPixel) __builtin_prefetch(other[y + kAhead]);
        }
        const int x = RenderBlocks<decltype(width)::value, kSource, decltype(form)::value>(
            lanes, in[y], other_row, out_row, n, ahead, other_ahead);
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
