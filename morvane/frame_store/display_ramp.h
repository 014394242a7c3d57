// The display table as a rule: what the frame store's table builder writes,
// computed per pixel instead of looked up, so that the render loop vectorises.
// An index below `ramp_from` is the below-range colour; from `saturated_from`
// on, the saturation colour; from `above_from` on, the above-range colour; in
// between, one palette index per two entries from the palette base up (or one
// colour throughout). The render uses the rule only after checking that it
// gives the table's every entry in the range the pixels can reach.
//
//   DisplayRamp ramp = ...;   // from the table builder's numbers
//   if (ramp.Describes(table, 32768 >> shift)) ramp.RenderRow(in, nullptr, out, n, shift);
//   ramp.RenderRows(frame.p, nullptr, bits, stride, rows, n, shift);   // a whole plane
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "morvane/lib/vector_level.h"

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
inline void StoreLowBytes(const U16x8& wide, unsigned char* out) { StoreNarrowed<U8x8>(wide, out); }
inline void StoreLowBytes(const U16x16& wide, unsigned char* out) { StoreNarrowed<U8x16>(wide, out); }
inline void StoreLowBytes(const U16x32& wide, unsigned char* out) { StoreNarrowed<U8x32>(wide, out); }

// Two blocks narrowed in registers and stored as one: a narrowing straight to
// memory is a slow instruction on some processors (AMD's AVX-512 ones).
template <class Bytes, class Pair, class Wide, int... kIndex>
inline void StorePairNarrowed(const Wide& a, const Wide& b, unsigned char* out, std::integer_sequence<int, kIndex...>) {
  const Bytes low = __builtin_convertvector(a, Bytes), high = __builtin_convertvector(b, Bytes);
  const Pair both = __builtin_shufflevector(low, high, kIndex...);
  std::memcpy(out, &both, sizeof both);
}
template <class Bytes, class Pair, class Wide>
inline void StorePairNarrowed(const Wide& a, const Wide& b, unsigned char* out) {
  StorePairNarrowed<Bytes, Pair>(a, b, out, std::make_integer_sequence<int, 2 * sizeof(Bytes)>{});
}
inline void StoreLowBytes(const U16x8& a, const U16x8& b, unsigned char* out) {
  StorePairNarrowed<U8x8, U8x16>(a, b, out);
}
inline void StoreLowBytes(const U16x16& a, const U16x16& b, unsigned char* out) {
  StorePairNarrowed<U8x16, U8x32>(a, b, out);
}
inline void StoreLowBytes(const U16x32& a, const U16x32& b, unsigned char* out) {
  StorePairNarrowed<U8x32, U8x64>(a, b, out);
}

template <int kLanes>
struct Lanes16;
template <>
struct Lanes16<8> {
  using Signed = I16x8;
  using Unsigned = U16x8;
};
template <>
struct Lanes16<16> {
  using Signed = I16x16;
  using Unsigned = U16x16;
};
template <>
struct Lanes16<32> {
  using Signed = I16x32;
  using Unsigned = U16x32;
};

}  // namespace internal

struct DisplayRamp {
  // Thresholds held to the 16-bit range: indexes never leave it, so every
  // comparison keeps its answer.
  std::int16_t ramp_from = 0;
  std::int16_t saturated_from = 0;
  std::int16_t above_from = 0;
  std::int16_t ramp_offset = 0;  // the ramp's entry i is ramp_offset + step * (i >> 1), mod 256
  std::int16_t step = 0;         // 1: the ramp; 0: one colour
  unsigned char below = 0, saturated = 0, above = 0;

  static std::int16_t Held(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
  }

  unsigned char Entry(std::int16_t i) const {
    const auto ramp = static_cast<unsigned char>(ramp_offset + step * (i >> 1));
    return i < ramp_from ? below : i >= saturated_from ? saturated : i >= above_from ? above : ramp;
  }

  // True when the rule gives table[i] for every i in [-half, half).
  bool Describes(const unsigned char* table, int half) const {
    for (int i = -half; i < half; ++i) {
      if (Entry(static_cast<std::int16_t>(i)) != table[i]) return false;
    }
    return true;
  }

  // What a row shows: its pixels, or their difference or sum with the
  // reference's, held to the 16-bit range.
  enum class Source { kPixel, kDifference, kSum };

  // What a block's entries need of the rule: the above-range select only
  // where that colour can show at all (with the default numbers the
  // saturation colour hides it), and for a step of 1 an addition where other
  // steps take a multiplication.
  struct Form {
    bool above = true;
    bool step_one = false;
  };
  template <Form kForm>
  struct FormTag {
    static constexpr Form value = kForm;
  };

  // The rule over blocks of kLanes 16-bit values at one shift, its numbers
  // broadcast to lanes once.
  template <int kLanes>
  class Lanes {
   public:
    static constexpr int kWidth = kLanes;
    using Signed = typename internal::Lanes16<kLanes>::Signed;
    using Unsigned = typename internal::Lanes16<kLanes>::Unsigned;

    Lanes(const DisplayRamp& rule, int shift)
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
      // index at or past above_from, ramp_from and lowest, below
      // saturated_from and past highest.
      const int lowest = INT16_MIN >> shift, highest = INT16_MAX >> shift;
      form_.above = std::max({int{rule.above_from}, int{rule.ramp_from}, lowest}) <
                    std::min(int{rule.saturated_from}, highest + 1);
      form_.step_one = rule.step == 1;
    }

    // Calls fn(FormTag<form>{}) with this rule's form as a constant.
    template <class Fn>
    void WithForm(Fn&& fn) const {
      if (form_.above) {
        form_.step_one ? fn(FormTag<Form{true, true}>{}) : fn(FormTag<Form{true, false}>{});
      } else {
        form_.step_one ? fn(FormTag<Form{false, true}>{}) : fn(FormTag<Form{false, false}>{});
      }
    }

    // The entries of the values `v`, in the low byte of each lane of `out`,
    // for this rule's form. Vectors go by reference: a vector argument's
    // passing would depend on the build's instruction set.
    template <Form kForm>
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

    // The entries of `v`, as bytes at `out`.
    template <Form kForm>
    void Store(const Signed& v, unsigned char* out) const {
      Unsigned entries;
      Entries<kForm>(v, entries);
      internal::StoreLowBytes(entries, out);
    }

    // The entries of `v` and then of `w`, as 2 x kLanes bytes at `out`.
    template <Form kForm>
    void StorePair(const Signed& v, const Signed& w, unsigned char* out) const {
      Unsigned first, second;
      Entries<kForm>(v, first);
      Entries<kForm>(w, second);
      internal::StoreLowBytes(first, second, out);
    }

   private:
    int shift_;
    Signed ramp_from_, saturated_from_, above_from_;
    Signed below_, saturated_, above_;
    Unsigned step_, offset_;
    Form form_;
  };

  // out[x] = Entry(v >> shift) for a row, v being in[x] or in[x] -/+ other[x]
  // held to 16 bits (`other` is unused for pixels). The pixels go in blocks as
  // wide as the vector level's registers, in 16-bit lanes: one shift, a few
  // compares and selects, and a narrowing to bytes per block, where the
  // compiler's own vectorisation widened to 32 bits and emulated the byte
  // arithmetic. The tail runs one by one. A caller whose build is capped below
  // the current level (DispatchVector<kWidest>) names its cap: blocks wider
  // than its registers would be taken apart lane by lane.
  template <Source kSource = Source::kPixel, VectorLevel kWidest = VectorLevel::kAvx512>
  void RenderRow(const short* in, const short* other, unsigned char* out, int n, int shift) const {
    RenderRows<kSource, kWidest>(&in, &other, out, 0, 1, n, shift);
  }

  // The same for `rows` rows: row y from in[y] (and other[y]) into
  // out + y * stride. The lanes and the form are set up once for all rows.
  template <Source kSource = Source::kPixel, VectorLevel kWidest = VectorLevel::kAvx512>
  void RenderRows(const short* const* in, const short* const* other, unsigned char* out, std::ptrdiff_t stride,
                  int rows, int n, int shift) const {
    if (shift >= 0 && shift < 16) {
      const VectorLevel level = std::min(CurrentVectorLevel(), kWidest);
      if (level >= VectorLevel::kAvx512) {
        RenderPlane<32, kSource>(in, other, out, stride, rows, n, shift);
      } else if (level >= VectorLevel::kAvx2) {
        RenderPlane<16, kSource>(in, other, out, stride, rows, n, shift);
      } else {
        RenderPlane<8, kSource>(in, other, out, stride, rows, n, shift);
      }
      return;
    }
    for (int y = 0; y < rows; ++y) {
      RenderTail<kSource>(in[y], kSource == Source::kPixel ? nullptr : other[y], out + y * stride, 0, n, shift);
    }
  }

 private:
  // Pixels x..n-1 of a row one by one.
  template <Source kSource>
  void RenderTail(const short* __restrict in, const short* __restrict other, unsigned char* __restrict out, int x,
                  int n, int shift) const {
    const DisplayRamp rule = *this;  // a copy the stores cannot alias
    for (; x < n; ++x) {
      int v = in[x];
      if constexpr (kSource == Source::kDifference) v = std::clamp(v - other[x], INT16_MIN, INT16_MAX);
      if constexpr (kSource == Source::kSum) v = std::clamp(v + other[x], INT16_MIN, INT16_MAX);
      out[x] = rule.Entry(static_cast<std::int16_t>(v >> shift));
    }
  }

  template <int kLanes, Source kSource>
  void RenderPlane(const short* const* in, const short* const* other, unsigned char* out, std::ptrdiff_t stride,
                   int rows, int n, int shift) const {
    const Lanes<kLanes> lanes(*this, shift);
    lanes.WithForm([&](auto form) {
      for (int y = 0; y < rows; ++y) {
        const short* other_row = kSource == Source::kPixel ? nullptr : other[y];
        unsigned char* out_row = out + y * stride;
        const int x = RenderBlocks<kLanes, kSource, decltype(form)::value>(lanes, in[y], other_row, out_row, n);
        RenderTail<kSource>(in[y], other_row, out_row, x, n, shift);
      }
    });
  }

  // The whole blocks of kLanes pixels of a row; returns the pixels done.
  template <int kLanes, Source kSource, Form kForm>
  static int RenderBlocks(const Lanes<kLanes>& lanes, const short* __restrict in, const short* __restrict other,
                          unsigned char* __restrict out, int n) {
    using Signed = typename Lanes<kLanes>::Signed;
    using Unsigned = typename Lanes<kLanes>::Unsigned;
    // The values a block shows: its pixels, or their difference or sum
    // with the other row's held to 16 bits.
    auto shown = [&](int x, Signed& v) {
      std::memcpy(&v, in + x, sizeof v);
      if constexpr (kSource != Source::kPixel) {
        Signed w;
        std::memcpy(&w, other + x, sizeof w);
        const Signed r =
            kSource == Source::kDifference ? Signed(Unsigned(v) - Unsigned(w)) : Signed(Unsigned(v) + Unsigned(w));
        // Overflow when the result's sign is not the one the operands allow;
        // then the bound on the first operand's side.
        const Signed crossed = kSource == Source::kDifference ? ((v ^ w) & (v ^ r)) : (~(v ^ w) & (v ^ r));
        v = crossed < 0 ? ((v >> 15) ^ 0x7FFF) : r;
      }
    };
    int x = 0;
    for (; x + 2 * kLanes <= n; x += 2 * kLanes) {
      Signed v, w;
      shown(x, v);
      shown(x + kLanes, w);
      lanes.template StorePair<kForm>(v, w, out + x);
    }
    if (x + kLanes <= n) {
      Signed v;
      shown(x, v);
      lanes.template Store<kForm>(v, out + x);
      x += kLanes;
    }
    return x;
  }
};

}  // namespace morvane
