// The display rule's render in vector lanes: one kernel per vector level,
// with the rule's form and the source as constants, and the rows' loop inside.
#include "morvane/frame_store/display_ramp.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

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

// The high bytes of a's and b's lanes in the in-lane packs' order
// (internal::PackHeldInLanes): the compiler makes two byte shuffles and a
// blend of them (at SSE2, shifts and a pack).
template <class Pair, class Wide, int... kIndex>
inline void HighBytesInLanes(const Wide& a, const Wide& b, Pair& out, std::integer_sequence<int, kIndex...>) {
  static_assert(sizeof(Pair) == sizeof(Wide));
  constexpr int kBytes = sizeof(Pair), kHigh = std::endian::native == std::endian::little ? 1 : 0;
  constexpr auto from = [](int k) {
    const int lane = k / 16 * 16, at = k % 16;
    return at < 8 ? lane + 2 * at + kHigh : kBytes + lane + 2 * (at - 8) + kHigh;
  };
  Pair x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  out = __builtin_shufflevector(x, y, from(kIndex)...);
}

// The rule's form at this level (DisplayRampLanes::WithForm) as RenderBlocks
// takes it.
template <int kLanes, DisplayRampForm kForm>
struct FormBlocks {
  using Signed = typename DisplayRampLanes<kLanes>::Signed;
  void StoreLoadedPair(const Signed& v, const Signed& w, unsigned char* out) const {
    lanes.template StoreLoadedPair<kForm>(v, w, out);
  }
  void Store(const Signed& v, unsigned char* out) const { lanes.template Store<kForm>(v, out); }
  const DisplayRampLanes<kLanes>& lanes;
};

// The default numbers at magnification x1 where their thresholds are even
// (or out of reach), in a form of the render's own: the rule is then a
// function of j = v >> (shift + 1), the ramp's colour being offset + j, and
// q = j - (the ramp's first j) held to a signed byte tells below (q < 0: its
// sign selects), the ramp (0..last) and saturation (past last). One
// subtraction, narrowing, addition and compare and two selects per pair of
// blocks, where the byte form (DisplayRampLanes) takes a mean and two compares
// more: the render is bound by the vector ports, not by its reads.
// kHighBytes: at shift 7, j is the pixel's high byte, taken by byte shuffles
// with no shift (Zen's vector shifts share a port with its stores) and held
// as a byte; the ramp's first j must then be one.
template <int kLanes, bool kHighBytes>
class SignedHalves {
 public:
  using Signed = typename DisplayRampLanes<kLanes>::Signed;
  using Pair = typename internal::Lanes16<kLanes>::Pair;
  using SignedPair = typename internal::Lanes16<kLanes>::SignedPair;

  // Whether the rule at `shift` (0..15) has this form; its numbers if so.
  bool Set(const DisplayRamp& rule, int shift) {
    if (rule.step != 1 || shift > 14) return false;
    const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
    // The above-range colour shows nowhere.
    if (std::max({int{rule.above_from}, int{rule.ramp_from}, lowest}) <
        std::min(int{rule.saturated_from}, highest + 1)) {
      return false;
    }
    // A threshold t as one on j: i >= t exactly when j >= t / 2.
    bool even = true;
    auto half = [&](int t) {
      if (t <= lowest) return lowest >> 1;
      if (t > highest) return (highest >> 1) + 1;
      even = even && t % 2 == 0;
      return t / 2;
    };
    const int first = half(rule.ramp_from);
    const int last = half(rule.saturated_from) - first;  // q from which on pixels saturate
    if (!even || last > 127) return false;
    if (kHighBytes && (shift != 7 || first < -128 || first > 127)) return false;
    half_shift_ = shift + 1;
    first_bytes_ = SignedPair{} + static_cast<std::int8_t>(std::clamp(first, -128, 127));
    first_ = Signed{} + static_cast<std::int16_t>(first);
    saturated_after_ = SignedPair{} + static_cast<std::int8_t>(std::clamp(last - 1, -128, 127));
    base_ = Pair{} + static_cast<std::uint8_t>((rule.ramp_offset + first) & 0xFF);
    below_ = Pair{} + rule.below;
    saturated_ = Pair{} + rule.saturated;
    return true;
  }

  // As DisplayRampLanes::StoreLoadedPair and Store.
  void StoreLoadedPair(const Signed& v, const Signed& w, unsigned char* out) const {
    Pair entries;
    EntriesInLanes(v, w, entries);
    internal::LoadedPairInOrder(entries);
    std::memcpy(out, &entries, sizeof entries);
  }
  void Store(const Signed& v, unsigned char* out) const {
    Pair entries;
    EntriesInLanes(v, v, entries);
    internal::PackedInOrder(entries);
    std::memcpy(out, &entries, kLanes);
  }

 private:
  // The entries of v and w in the in-lane packs' order.
  void EntriesInLanes(const Signed& v, const Signed& w, Pair& out) const {
    Pair q;
    if constexpr (kHighBytes) {
      Pair high;
      HighBytesInLanes(v, w, high, std::make_integer_sequence<int, 2 * kLanes>{});
      SignedPair held;
      internal::SubtractHeldBytes(SignedPair(high), first_bytes_, held);
      q = Pair(held);
    } else {
      Signed jq, kq;
      internal::SubtractHeld(Signed(v >> half_shift_), first_, jq);
      internal::SubtractHeld(Signed(w >> half_shift_), first_, kq);
      internal::PackSignedHeldInLanes(jq, kq, q);
    }
    const Pair ramp = q + base_;
    const Pair entry = SignedPair(q) > saturated_after_ ? saturated_ : ramp;
    out = SignedPair(q) < 0 ? below_ : entry;
  }

  int half_shift_ = 0;
  Signed first_{};
  SignedPair first_bytes_{}, saturated_after_{};
  Pair base_{}, below_{}, saturated_{};
};

// The whole blocks of kLanes pixels of a row; returns the pixels done. The
// compiler's own vectorisation of the per-pixel rule widened to 32 bits and
// emulated the byte arithmetic; here it is a held subtraction or addition, a
// shift, a few compares and selects, and a narrowing to bytes per block.
// The rows `ahead` and `other_ahead` (RenderPlane), where given, are asked
// for a line at a time in step with the blocks.
template <int kLanes, Source kSource, class Blocks>
int RenderBlocks(const Blocks& blocks, const short* __restrict in, const short* __restrict other,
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
      blocks.StoreLoadedPair(v, w, out + x);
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
    blocks.Store(v, out + x);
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
    constexpr int kLanes = decltype(width)::value;
    auto rows_of = [&](const auto& blocks) {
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
        const int x = RenderBlocks<kLanes, kSource>(blocks, in[y], other_row, out_row, n, ahead, other_ahead);
        RenderTail<kSource>(rule, in[y], other_row, out_row, x, n, shift);
      }
    };
    SignedHalves<kLanes, true> high_bytes;
    if (high_bytes.Set(rule, shift)) {
      rows_of(high_bytes);
      return;
    }
    SignedHalves<kLanes, false> halves;
    if (halves.Set(rule, shift)) {
      rows_of(halves);
      return;
    }
    const DisplayRampLanes<kLanes> lanes(rule, shift);
    lanes.WithForm([&](auto form) { rows_of(FormBlocks<kLanes, decltype(form)::value>{lanes}); });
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
