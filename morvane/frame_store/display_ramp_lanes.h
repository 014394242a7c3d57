// The display rule (display_ramp.h) over blocks of 16-bit lanes, for the few
// kernels that compute it in vectors: the frame store's render
// (display_ramp.cpp) and the pixel processor's plain rows (rule_rows.cpp).
// Include it only in a kernel built once per vector level: every use
// instantiates the rule's forms.
//
//   const DisplayRampLanes<16> lanes(rule, shift);
//   lanes.WithForm([&](auto form) { lanes.StorePair<decltype(form)::value>(v, w, out); });
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "morvane/frame_store/display_ramp.h"
#include "morvane/lib/vector_lanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include "morvane/frame_store/display_ramp_lanes_avx2.h"
#include "morvane/frame_store/display_ramp_lanes_sse2.h"
#endif

namespace morvane {
namespace internal {

template <class Bytes, class Wide>
inline void StoreNarrowed(const Wide& wide, unsigned char* out) {
  const Bytes bytes = __builtin_convertvector(wide, Bytes);
  std::memcpy(out, &bytes, sizeof bytes);
}

// Two blocks narrowed in registers into one: the low bytes of both taken in
// one shuffle, which the compiler makes a mask, a pack and at most a lane
// permutation (narrowing each block apart costs twice the packs).
template <class Pair, class Wide, int... kIndex>
inline void NarrowPair(const Wide& a, const Wide& b, Pair& both, std::integer_sequence<int, kIndex...>) {
  static_assert(sizeof(Pair) == sizeof(Wide));
  constexpr int kLow = std::endian::native == std::endian::little ? 0 : 1;
  Pair low, high;
  std::memcpy(&low, &a, sizeof low);
  std::memcpy(&high, &b, sizeof high);
  both = __builtin_shufflevector(low, high, (2 * kIndex + kLow)...);
}

// The vectors of each width (the vector levels' registers'), and the
// narrowing of their lanes to bytes, spelt out per width: the compiler takes
// no vector width from a template parameter.
template <int kLanes>
struct Lanes16;
template <>
struct Lanes16<8> {
  using Signed = I16x8;
  using Unsigned = U16x8;
  using Bytes = U8x8;
  using Pair = U8x16;
  using SignedPair = I8x16;
};
template <>
struct Lanes16<16> {
  using Signed = I16x16;
  using Unsigned = U16x16;
  using Bytes = U8x16;
  using Pair = U8x32;
  using SignedPair = I8x32;
};

// What the compiler has no vector-type form for: two blocks of 16-bit lanes
// held to 0..255 (or to -128..127) and narrowed to bytes in order (a's, then
// b's), and the packs without that ordering (PackHeldInLanes), for a block
// worked on bytes lane by lane before one ordering at the end
// (PackedInOrder): the wider packs interleave a's and b's 128-bit lanes; two
// blocks of the 2 x lanes values at `p` in the order the in-lane packs leave
// bytes (LoadInPackOrder; LoadedPairInOrder does what is left); the mean of
// bytes rounded up; a - b and a + b held to the 16-bit range, a - b to the
// byte range; a whole vector written past the caches to `out`, aligned to its
// size, and the fence that orders such writes before any that follow;
// whether every lane of v and w lies in low .. low + span. On x86 each width
// is its instruction set's (display_ramp_lanes_sse2.h, _avx2.h); these are
// the forms for other processors.
#if !defined(__x86_64__) && !defined(__i386__)
template <class Signed, class Pair>
inline void PackHeld(const Signed& a, const Signed& b, Pair& out) {
  constexpr int kLanes = sizeof(Signed) / 2;
  for (int k = 0; k < kLanes; ++k) {
    out[k] = static_cast<std::uint8_t>(std::clamp<int>(a[k], 0, 255));
    out[k + kLanes] = static_cast<std::uint8_t>(std::clamp<int>(b[k], 0, 255));
  }
}
template <class Signed, class Pair>
inline void PackSignedHeld(const Signed& a, const Signed& b, Pair& out) {
  constexpr int kLanes = sizeof(Signed) / 2;
  for (int k = 0; k < kLanes; ++k) {
    out[k] = static_cast<std::uint8_t>(std::clamp<int>(a[k], -128, 127));
    out[k + kLanes] = static_cast<std::uint8_t>(std::clamp<int>(b[k], -128, 127));
  }
}
template <class Signed, class Pair>
inline void PackHeldInLanes(const Signed& a, const Signed& b, Pair& out) {
  PackHeld(a, b, out);
}
template <class Signed, class Pair>
inline void PackSignedHeldInLanes(const Signed& a, const Signed& b, Pair& out) {
  PackSignedHeld(a, b, out);
}
template <class Pair>
inline void PackedInOrder(Pair&) {}
template <class Signed>
inline void LoadInPackOrder(const std::int16_t* p, Signed& a, Signed& b) {
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + sizeof a / 2, sizeof b);
}
template <class Pair>
inline void LoadedPairInOrder(Pair&) {}
template <class Pair>
inline void MeanUp(const Pair& a, const Pair& b, Pair& out) {
  for (int k = 0; k < static_cast<int>(sizeof(Pair)); ++k) out[k] = static_cast<std::uint8_t>((a[k] + b[k] + 1) >> 1);
}
template <class Signed>
inline void SubtractHeld(const Signed& a, const Signed& b, Signed& out) {
  for (int k = 0; k < static_cast<int>(sizeof(Signed) / 2); ++k) {
    out[k] = static_cast<std::int16_t>(std::clamp<int>(a[k] - b[k], INT16_MIN, INT16_MAX));
  }
}
template <class Signed>
inline void AddHeld(const Signed& a, const Signed& b, Signed& out) {
  for (int k = 0; k < static_cast<int>(sizeof(Signed) / 2); ++k) {
    out[k] = static_cast<std::int16_t>(std::clamp<int>(a[k] + b[k], INT16_MIN, INT16_MAX));
  }
}
template <class Bytes>
inline void SubtractHeldBytes(const Bytes& a, const Bytes& b, Bytes& out) {
  for (int k = 0; k < static_cast<int>(sizeof(Bytes)); ++k) {
    out[k] = static_cast<std::int8_t>(std::clamp<int>(a[k] - b[k], -128, 127));
  }
}
template <class Vector>
inline void StoreStreamed(const Vector& v, void* out) {
  std::memcpy(out, &v, sizeof v);
}
inline void StreamedFence() {}
template <class Signed, class Unsigned>
inline bool Within(const Signed& v, const Signed& w, const Signed& low, const Unsigned& span) {
  const Unsigned a = Unsigned(v - low), b = Unsigned(w - low);
  bool within = true;
  for (int k = 0; k < static_cast<int>(sizeof(Signed) / 2); ++k) within = within && a[k] <= span[k] && b[k] <= span[k];
  return within;
}
#endif

// The baseline's width shifts.
template <class Signed>
inline void ShiftedDown(const Signed& v, int shift, bool, const Signed&, Signed& out) {
  out = v >> shift;
}

// Whether `p` may take a streamed store of `bytes` (a vector's size).
inline bool StreamAligned(const void* p, std::size_t bytes) { return reinterpret_cast<std::uintptr_t>(p) % bytes == 0; }

}  // namespace internal

// What a block's entries need of the rule: the above-range select only where
// that colour can show at all (with the default numbers the saturation colour
// hides it), and for a step of 1 an addition where other steps take a
// multiplication. `bytes`: the default numbers' form, worked in bytes (see
// DisplayRampLanes).
struct DisplayRampForm {
  bool above = true;
  bool step_one = false;
  bool bytes = false;
  bool halves = false;  // the magnified scales' numbers, worked in bytes (see DisplayRampLanes)
};
template <DisplayRampForm kForm>
struct DisplayRampFormTag {
  static constexpr DisplayRampForm value = kForm;
};

// The rule over blocks of kLanes 16-bit values at one shift, its numbers
// broadcast to lanes once. Vectors go by reference: a vector argument's
// passing would depend on the build's instruction set.
template <int kLanes>
class DisplayRampLanes {
 public:
  static constexpr int kWidth = kLanes;
  using Signed = typename internal::Lanes16<kLanes>::Signed;
  using Unsigned = typename internal::Lanes16<kLanes>::Unsigned;
  using Bytes = typename internal::Lanes16<kLanes>::Bytes;
  using Pair = typename internal::Lanes16<kLanes>::Pair;

  // `shift` is 0..15. `stored_too`: the caller also stores the values it
  // hands over (internal::ShiftedDown).
  DisplayRampLanes(const DisplayRamp& rule, int shift, bool stored_too = false)
      : shift_(shift),
        multiply_(stored_too && shift >= 2),
        ramp_from_(Signed{} + rule.ramp_from),
        saturated_from_(Signed{} + rule.saturated_from),
        above_from_(Signed{} + rule.above_from),
        below_(Signed{} + static_cast<std::int16_t>(rule.below)),
        saturated_(Signed{} + static_cast<std::int16_t>(rule.saturated)),
        above_(Signed{} + static_cast<std::int16_t>(rule.above)),
        step_(Unsigned{} + static_cast<std::uint16_t>(rule.step)),
        offset_(Unsigned{} + static_cast<std::uint16_t>(rule.ramp_offset)),
        below_bytes_(Pair{} + rule.below),
        saturated_bytes_(Pair{} + rule.saturated) {
    if (multiply_) down_ += static_cast<std::int16_t>(1 << (16 - shift));
    // Indexes reach [lowest, highest]; the above-range colour shows for an
    // index at or past above_from, ramp_from and lowest, below saturated_from
    // and past highest.
    const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
    form_.above =
        std::max({int{rule.above_from}, int{rule.ramp_from}, lowest}) < std::min(int{rule.saturated_from}, highest + 1);
    form_.step_one = rule.step == 1;
    // The byte form: an index i becomes q = i - (ramp_from - 1) held to
    // 0..255, so 0 is below the ramp and the ramp's at most 254 indexes are
    // 1..in_ramp; past that, saturation. That needs no wrap in the
    // subtraction and a ramp of at most 254 reachable indexes.
    const int from = rule.ramp_from;
    const int in_ramp = std::min(int{rule.saturated_from}, highest + 1) - from;
    form_.bytes = !form_.above && form_.step_one && lowest - (from - 1) >= INT16_MIN &&
                  highest - (from - 1) <= INT16_MAX && in_ramp <= 254;
    if (form_.bytes) {
      // The ramp's entry offset + (i >> 1) as offset + m + ((q + k + 1) >> 1),
      // k of the parity that makes m whole.
      const int k = from & 1;
      const int m = (from - 2 - k) / 2;
      ramp_start_ = Signed{} + static_cast<std::int16_t>(from - 1);
      ramp_last_ = Pair{} + static_cast<std::uint8_t>(std::max(in_ramp, 0));
      parity_ = Pair{} + static_cast<std::uint8_t>(k);
      ramp_base_ = Pair{} + static_cast<std::uint8_t>((rule.ramp_offset + m) & 0xFF);
      return;
    }
    HalvesForm(rule, shift, lowest, highest);
  }

  // Calls fn(DisplayRampFormTag<form>{}) with this rule's form as a constant:
  // the form of the default numbers (no above-range colour, a step of 1,
  // worked in bytes), that of the default numbers magnified (the same with
  // the above-range colour, on halved indexes), or the whole rule. Each form
  // is a copy of every kernel at every level, so there are only these three.
  template <class Fn>
  void WithForm(Fn&& fn) const {
    if (form_.bytes) {
      fn(DisplayRampFormTag<DisplayRampForm{false, true, true}>{});
    } else if (form_.halves) {
      fn(DisplayRampFormTag<DisplayRampForm{true, true, false, true}>{});
    } else {
      fn(DisplayRampFormTag<DisplayRampForm{true, false, false}>{});
    }
  }

  // The entries of the values `v`, in the low byte of each lane of `out`.
  template <DisplayRampForm kForm>
  void Entries(const Signed& v, Unsigned& out) const {
    const Signed i = v >> shift_;
    // Lane arithmetic that may wrap is done on unsigned lanes.
    Signed entry;
    if constexpr (kForm.step_one) {
      entry = Signed(offset_ + Unsigned(i >> 1));
    } else {
      entry = Signed(offset_ + Unsigned(i >> 1) * step_);
    }
    if constexpr (kForm.above) entry = i >= above_from_ ? above_ : entry;
    entry = i >= saturated_from_ ? saturated_ : entry;
    entry = i < ramp_from_ ? below_ : entry;
    out = Unsigned(entry);
  }

  // The byte form's entries of `v` and then of `w`: one narrowing, then the
  // ramp and the two selects on bytes, twice the lanes per instruction.
  void ByteEntries(const Signed& v, const Signed& w, Pair& out) const {
    PairEntriesInLanes<DisplayRampForm{false, true, true}>(v, w, out);
    internal::PackedInOrder(out);
  }

  // The halved form's entries of `v` and then of `w`: the rule's colours
  // change only from an even index on, so they are a function of j = i >> 1
  // (ramp entry offset + j). q = j - (first ramp j - 1) held to 0..255 tells
  // below (0), the ramp (1..ramp_last) and past it, where q held to
  // ramp_last + 1 gives the above-range colour as the ramp's next one, with no
  // compare; saturation is told on the 16-bit j, as at magnifications its
  // index lies past what a byte holds.
  void HalfEntries(const Signed& v, const Signed& w, Pair& out) const {
    PairEntriesInLanes<DisplayRampForm{true, true, false, true}>(v, w, out);
    internal::PackedInOrder(out);
  }

  // A pair of blocks as LoadPair reads them and StoreLoadedPair writes their
  // entries: 2 x kLanes values from `p`, in the order that spares the byte
  // forms a lane-crossing permutation where that is the cheaper way
  // (internal::LoadInPackOrder).
  static void LoadPair(const std::int16_t* p, Signed& v, Signed& w) { internal::LoadInPackOrder(p, v, w); }
  template <DisplayRampForm kForm>
  void StoreLoadedPair(const Signed& v, const Signed& w, unsigned char* out) const {
    Pair entries;
    PairEntriesInLanes<kForm>(v, w, entries);
    internal::LoadedPairInOrder(entries);
    std::memcpy(out, &entries, sizeof entries);
  }

  // The entries of `v`, as kLanes bytes at `out`.
  template <DisplayRampForm kForm>
  void Store(const Signed& v, unsigned char* out) const {
    if constexpr (kForm.bytes || kForm.halves) {
      Pair entries;
      if constexpr (kForm.bytes) {
        ByteEntries(v, v, entries);
      } else {
        HalfEntries(v, v, entries);
      }
      std::memcpy(out, &entries, kLanes);
    } else {
      Unsigned entries;
      Entries<kForm>(v, entries);
      internal::StoreNarrowed<Bytes>(entries, out);
    }
  }

  // The entries of `v` and then of `w`, as 2 x kLanes bytes at `out`;
  // `streamed`: past the caches (internal::StoreStreamed, `out` aligned to
  // 2 x kLanes).
  template <DisplayRampForm kForm>
  void StorePair(const Signed& v, const Signed& w, unsigned char* out, bool streamed = false) const {
    Pair entries;
    if constexpr (kForm.bytes) {
      ByteEntries(v, w, entries);
    } else if constexpr (kForm.halves) {
      HalfEntries(v, w, entries);
    } else {
      Unsigned first, second;
      Entries<kForm>(v, first);
      Entries<kForm>(w, second);
      internal::NarrowPair(first, second, entries, std::make_integer_sequence<int, 2 * kLanes>{});
    }
    if (streamed) {
      internal::StoreStreamed(entries, out);
    } else {
      std::memcpy(out, &entries, sizeof entries);
    }
  }

 private:
  // The entries of `v` and `w` in the bytes of the in-lane packs' order
  // (internal::PackHeldInLanes): every step after the narrowing works byte by
  // byte, so the order is set once, by the caller.
  template <DisplayRampForm kForm>
  void PairEntriesInLanes(const Signed& v, const Signed& w, Pair& out) const {
    if constexpr (kForm.bytes) {
      Signed i, j;
      internal::ShiftedDown(v, shift_, multiply_, down_, i);
      internal::ShiftedDown(w, shift_, multiply_, down_, j);
      Pair q, ramp;
      internal::PackHeldInLanes(Signed(i - ramp_start_), Signed(j - ramp_start_), q);
      internal::MeanUp(q, parity_, ramp);
      ramp += ramp_base_;
      const Pair entry = q <= ramp_last_ ? ramp : saturated_bytes_;
      out = q == Pair{} ? below_bytes_ : entry;
    } else if constexpr (kForm.halves) {
      const Signed j = v >> half_shift_, k = w >> half_shift_;
      Signed jq, kq;
      internal::SubtractHeld(j, ramp_start_, jq);
      internal::SubtractHeld(k, ramp_start_, kq);
      Pair q, saturated;
      internal::PackHeldInLanes(jq, kq, q);
      internal::PackSignedHeldInLanes(Signed(j > half_saturated_after_), Signed(k > half_saturated_after_), saturated);
      // Past the ramp, its next colour: the above-range one (HalvesForm).
      const Pair ramp = (q < ramp_past_ ? q : ramp_past_) + ramp_base_;
      // The mask's sign selects: one blend, no comparison.
      using SignedPair = typename internal::Lanes16<kLanes>::SignedPair;
      const Pair entry = SignedPair(saturated) < 0 ? saturated_bytes_ : ramp;
      out = q == Pair{} ? below_bytes_ : entry;
    } else {
      // Each entry is the low byte of its lane.
      Unsigned first, second;
      Entries<kForm>(v, first);
      Entries<kForm>(w, second);
      internal::PackHeldInLanes(Signed(first & 0xFF), Signed(second & 0xFF), out);
    }
  }

  // The halved form (HalfEntries), where the rule allows it: a step of 1,
  // every threshold within the indexes' reach even, the ramp's reachable
  // indexes at most 2 x 254, and the above-range colour, where it shows, the
  // ramp's next one (the table builder's palette has it so).
  void HalvesForm(const DisplayRamp& rule, int shift, int lowest, int highest) {
    if (rule.step != 1 || shift > 14) return;
    // A threshold t as one on j: i >= t exactly when j >= Half(t).
    bool even = true;
    auto half = [&](int t) {
      if (t <= lowest) return int{INT16_MIN};
      if (t > highest) return int{INT16_MAX};
      even = even && t % 2 == 0;
      return t / 2;
    };
    const int ramp_from = std::max(half(rule.ramp_from), lowest >> 1);
    const int saturated_from = half(rule.saturated_from);
    const int above_from = half(rule.above_from);
    const int ramp_end = std::min({above_from, saturated_from, (highest >> 1) + 1});
    const int past = std::max(ramp_end, ramp_from);
    const bool above_shows = past < std::min(saturated_from, (highest >> 1) + 1);
    const bool above_next = ((rule.ramp_offset + past) & 0xFF) == rule.above;
    if (!even || ramp_end - ramp_from > 254 || (above_shows && !above_next)) return;
    form_.halves = true;
    half_shift_ = shift + 1;
    ramp_start_ = Signed{} + static_cast<std::int16_t>(ramp_from - 1);
    // Held up to the lowest j, so that the one before it is a 16-bit value.
    half_saturated_after_ = Signed{} + static_cast<std::int16_t>(std::max(saturated_from, lowest >> 1) - 1);
    ramp_past_ = Pair{} + static_cast<std::uint8_t>(std::max(ramp_end - ramp_from, 0) + 1);
    ramp_base_ = Pair{} + static_cast<std::uint8_t>((rule.ramp_offset + ramp_from - 1) & 0xFF);
  }

  int shift_;
  bool multiply_;
  Signed down_{};  // 2^(16 - shift_) with multiply_ (internal::ShiftedDown)
  int half_shift_ = 0;
  Signed ramp_from_, saturated_from_, above_from_;
  Signed below_, saturated_, above_;
  Unsigned step_, offset_;
  // The byte forms' numbers.
  Signed ramp_start_{}, half_saturated_after_{};
  Pair ramp_last_{}, ramp_past_{}, parity_{}, ramp_base_{}, below_bytes_, saturated_bytes_;
  DisplayRampForm form_;
};

}  // namespace morvane
