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

namespace morvane {
namespace internal {

// Vectors of 16-bit lanes as wide as each vector level's registers, and the
// narrowing of their lanes to bytes, spelt out per width: the compiler takes
// no vector width from a template parameter.
typedef std::int16_t I16x8 __attribute__((vector_size(16)));
typedef std::int16_t I16x16 __attribute__((vector_size(32)));
typedef std::int16_t I16x32 __attribute__((vector_size(64)));
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));
typedef std::uint16_t U16x16 __attribute__((vector_size(32)));
typedef std::uint16_t U16x32 __attribute__((vector_size(64)));
typedef std::uint8_t U8x8 __attribute__((vector_size(8)));
typedef std::uint8_t U8x16 __attribute__((vector_size(16)));
typedef std::uint8_t U8x32 __attribute__((vector_size(32)));
typedef std::uint8_t U8x64 __attribute__((vector_size(64)));

template <class Bytes, class Wide>
inline void StoreNarrowed(const Wide& wide, unsigned char* out) {
  const Bytes bytes = __builtin_convertvector(wide, Bytes);
  std::memcpy(out, &bytes, sizeof bytes);
}

// Two blocks narrowed in registers and stored as one: the low bytes of both
// taken in one shuffle, which the compiler makes a mask, a pack and at most a
// lane permutation (a narrowing straight to memory is a slow instruction on
// some processors, AMD's AVX-512 ones, and narrowing each block apart costs
// twice the packs).
template <class Pair, class Wide, int... kIndex>
inline void StorePairNarrowed(const Wide& a, const Wide& b, unsigned char* out, std::integer_sequence<int, kIndex...>) {
  static_assert(sizeof(Pair) == sizeof(Wide));
  constexpr int kLow = std::endian::native == std::endian::little ? 0 : 1;
  Pair low, high;
  std::memcpy(&low, &a, sizeof low);
  std::memcpy(&high, &b, sizeof high);
  const Pair both = __builtin_shufflevector(low, high, (2 * kIndex + kLow)...);
  std::memcpy(out, &both, sizeof both);
}

template <int kLanes>
struct Lanes16;
template <>
struct Lanes16<8> {
  using Signed = I16x8;
  using Unsigned = U16x8;
  using Bytes = U8x8;
  using Pair = U8x16;
};
template <>
struct Lanes16<16> {
  using Signed = I16x16;
  using Unsigned = U16x16;
  using Bytes = U8x16;
  using Pair = U8x32;
};
template <>
struct Lanes16<32> {
  using Signed = I16x32;
  using Unsigned = U16x32;
  using Bytes = U8x32;
  using Pair = U8x64;
};

}  // namespace internal

// What a block's entries need of the rule: the above-range select only where
// that colour can show at all (with the default numbers the saturation colour
// hides it), and for a step of 1 an addition where other steps take a
// multiplication.
struct DisplayRampForm {
  bool above = true;
  bool step_one = false;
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

  // `shift` is 0..15.
  DisplayRampLanes(const DisplayRamp& rule, int shift)
      : shift_(shift),
        ramp_from_(Signed{} + rule.ramp_from),
        saturated_from_(Signed{} + rule.saturated_from),
        above_from_(Signed{} + rule.above_from),
        below_(Signed{} + static_cast<std::int16_t>(rule.below)),
        saturated_(Signed{} + static_cast<std::int16_t>(rule.saturated)),
        above_(Signed{} + static_cast<std::int16_t>(rule.above)),
        step_(Unsigned{} + static_cast<std::uint16_t>(rule.step)),
        offset_(Unsigned{} + static_cast<std::uint16_t>(rule.ramp_offset)) {
    // Indexes reach [lowest, highest]; the above-range colour shows for an
    // index at or past above_from, ramp_from and lowest, below saturated_from
    // and past highest.
    const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
    form_.above =
        std::max({int{rule.above_from}, int{rule.ramp_from}, lowest}) < std::min(int{rule.saturated_from}, highest + 1);
    form_.step_one = rule.step == 1;
  }

  // Calls fn(DisplayRampFormTag<form>{}) with this rule's form as a constant:
  // the form of the default numbers (no above-range colour, a step of 1) or
  // the whole rule. Each form is a copy of every kernel at every level, so
  // there are only these two.
  template <class Fn>
  void WithForm(Fn&& fn) const {
    if (!form_.above && form_.step_one) {
      fn(DisplayRampFormTag<DisplayRampForm{false, true}>{});
    } else {
      fn(DisplayRampFormTag<DisplayRampForm{true, false}>{});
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

  // The entries of `v`, as kLanes bytes at `out`.
  template <DisplayRampForm kForm>
  void Store(const Signed& v, unsigned char* out) const {
    Unsigned entries;
    Entries<kForm>(v, entries);
    internal::StoreNarrowed<Bytes>(entries, out);
  }

  // The entries of `v` and then of `w`, as 2 x kLanes bytes at `out`.
  template <DisplayRampForm kForm>
  void StorePair(const Signed& v, const Signed& w, unsigned char* out) const {
    Unsigned first, second;
    Entries<kForm>(v, first);
    Entries<kForm>(w, second);
    internal::StorePairNarrowed<typename internal::Lanes16<kLanes>::Pair>(
        first, second, out, std::make_integer_sequence<int, 2 * kLanes>{});
  }

 private:
  int shift_;
  Signed ramp_from_, saturated_from_, above_from_;
  Signed below_, saturated_, above_;
  Unsigned step_, offset_;
  DisplayRampForm form_;
};

}  // namespace morvane
