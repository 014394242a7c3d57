// The fast kernels against the plain reference, on random frames of odd sizes
// with every combination of corrections, row order, bitmap and buffer size;
// nothing outside the processed pixels may change.
#include "morvane/process/pixel_rows.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/process/row_order.h"
#include "testing/morvane/vector_levels.h"
#include "morvane/process/tests/reference_pixels.h"

namespace {

namespace mp = morvane::process;

// A plane with a stride wider than the frame and a guard band around it
// (kernels must honour the stride and stay inside).
template <class T>
class Storage {
 public:
  Storage(int cols, int rows, T guard) : stride_(cols + 5), data_(static_cast<size_t>(stride_) * (rows + 2), guard) {}
  mp::Plane<T> plane() { return mp::Plane<T>{data_.data() + stride_, stride_}; }
  mp::Plane<const T> view() const { return mp::Plane<const T>{data_.data() + stride_, stride_}; }
  std::vector<T>& data() { return data_; }
  const std::vector<T>& data() const { return data_; }

 private:
  std::ptrdiff_t stride_;
  std::vector<T> data_;
};

struct Inputs {
  int cols, rows;
  std::mt19937 rng;

  template <class T>
  T Uniform(long long lo, long long hi) {
    return static_cast<T>(std::uniform_int_distribution<long long>(lo, hi)(rng));
  }
  template <class T>
  void FillRandom(std::vector<T>& values, long long lo, long long hi) {
    for (T& v : values) v = Uniform<T>(lo, hi);
  }
};

// Everything one comparison needs; `fast` and `slow` outputs start equal.
template <class Source>
struct Case {
  Case(int cols, int rows, unsigned seed, int buffer_rows)
      : in{cols, rows, std::mt19937(seed)},
        source(static_cast<size_t>(cols) * std::max(buffer_rows, 1)),
        calibration(cols, rows, 0),
        gain(cols, rows, 0),
        reference(cols, rows, 0),
        gamma(65536),
        lut(8192),
        fast_out(cols, rows, 0x5A5A),
        slow_out(cols, rows, 0x5A5A),
        fast_bits(cols + 3, rows + 3, 0xEE),
        slow_bits(cols + 3, rows + 3, 0xEE),
        fast_sums(cols, rows, 0x1234567),
        slow_sums(cols, rows, 0x1234567) {
    in.FillRandom(source, 0, sizeof(Source) == 1 ? 255 : 65535);
    in.FillRandom(calibration.data(), -32768, 32767);
    in.FillRandom(gain.data(), -32768, 32767);
    in.FillRandom(reference.data(), -32768, 32767);
    in.FillRandom(gamma, -32768, 32767);
    in.FillRandom(lut, 0, 255);
    buffer = mp::CaptureBuffer<Source>{source.data(), cols, buffer_rows};
    pass.cols = cols;
    pass.rows = rows;
  }

  // Sums as an earlier capture may have left them, up to the held limit.
  void RandomSums(std::int32_t limit) {
    for (size_t i = 0; i < fast_sums.data().size(); ++i) {
      fast_sums.data()[i] = in.Uniform<std::int32_t>(-limit, limit);
    }
    slow_sums.data() = fast_sums.data();
  }

  mp::BitmapTarget Bitmap(Storage<std::uint8_t>& bits, int bitmap_cols, int bitmap_rows, int scale) {
    return mp::BitmapTarget{bits.plane(), bitmap_rows, bitmap_cols, lut.data() + 4096, scale};
  }

  // A table the frame store's builder could write: a random rule's entries.
  void RuleTable() {
    rule.ramp_from = in.Uniform<std::int16_t>(-4200, 4200);
    rule.saturated_from = in.Uniform<std::int16_t>(-4200, 4200);
    rule.above_from = in.Uniform<std::int16_t>(-4200, 4200);
    rule.ramp_offset = in.Uniform<std::int16_t>(0, 255);
    rule.step = in.Uniform<std::int16_t>(0, 1);
    rule.below = in.Uniform<std::uint8_t>(0, 255);
    rule.saturated = in.Uniform<std::uint8_t>(0, 255);
    rule.above = in.Uniform<std::uint8_t>(0, 255);
    for (int i = -4096; i < 4096; ++i) lut[static_cast<size_t>(i + 4096)] = rule.Entry(static_cast<std::int16_t>(i));
  }
  morvane::DisplayRamp rule;

  Inputs in;
  std::vector<Source> source;
  mp::CaptureBuffer<Source> buffer;
  Storage<std::int16_t> calibration, gain, reference;
  std::vector<std::int16_t> gamma;
  std::vector<std::uint8_t> lut;
  Storage<std::int16_t> fast_out, slow_out;
  Storage<std::uint8_t> fast_bits, slow_bits;
  Storage<std::int32_t> fast_sums, slow_sums;
  mp::PixelPass pass;
};

struct Size {
  int cols, rows;
};
// Odd sizes, a single pixel, a single row or column, rows wider than a vector
// and the largest frame's width.
constexpr Size kSizes[] = {{1, 1}, {3, 5}, {17, 9}, {1, 7}, {33, 1}, {127, 45}, {641, 13}, {2048, 3}};

// What a pass may carry: each correction on or off, any row order, buffers
// missing rows, bitmaps smaller and larger than the frame.
struct Options {
  bool calibration, gain, gamma, reference, bitmap;
  bool flip;
  int interlaced;
  int shift, gain_shift, scale;
  int buffer_rows;  // rows the buffer holds
  int bitmap_cols, bitmap_rows;
};

template <class Source>
Options RandomOptions(Case<Source>& c, int cols, int rows) {
  Options o;
  o.calibration = c.in.template Uniform<int>(0, 1);
  o.gain = c.in.template Uniform<int>(0, 1);
  o.gamma = c.in.template Uniform<int>(0, 1);
  o.reference = c.in.template Uniform<int>(0, 1);
  o.bitmap = c.in.template Uniform<int>(0, 3) != 0;
  o.flip = c.in.template Uniform<int>(0, 1);
  o.interlaced = c.in.template Uniform<int>(0, 2);
  o.shift = c.in.template Uniform<int>(0, 15);
  o.gain_shift = c.in.template Uniform<int>(0, 15);
  o.scale = c.in.template Uniform<int>(0, 4);
  o.buffer_rows = rows + 1 - c.in.template Uniform<int>(0, 2);  // sometimes one short of an odd height's pairs
  o.bitmap_cols = cols + 2 - c.in.template Uniform<int>(0, 4);
  o.bitmap_rows = rows + 2 - c.in.template Uniform<int>(0, 4);
  return o;
}

std::string Describe(const Options& o, Size size, unsigned seed) {
  return "size " + std::to_string(size.cols) + "x" + std::to_string(size.rows) + " seed " + std::to_string(seed) +
         " cal " + std::to_string(o.calibration) + " gain " + std::to_string(o.gain) + " gamma " +
         std::to_string(o.gamma) + " ref " + std::to_string(o.reference) + " flip " + std::to_string(o.flip) +
         " interlaced " + std::to_string(o.interlaced) + " shift " + std::to_string(o.shift) + " buffer rows " +
         std::to_string(o.buffer_rows);
}

template <class Source>
void Apply(Case<Source>& c, const Options& o) {
  c.buffer.rows = std::min<int>(o.buffer_rows, static_cast<int>(c.source.size() / c.in.cols));
  c.pass.order = mp::RowOrderFor(c.in.rows, o.flip, o.interlaced);
  c.pass.source_shift = o.shift;
  c.pass.calibration = o.calibration ? c.calibration.view() : mp::Plane<const std::int16_t>{};
  c.pass.gain = o.gain ? c.gain.view() : mp::Plane<const std::int16_t>{};
  c.pass.gain_shift = o.gain_shift;
  c.pass.gamma = o.gamma ? c.gamma.data() + 32768 : nullptr;
  c.pass.reference = o.reference ? c.reference.view() : mp::Plane<const std::int16_t>{};
}

template <class Source>
void ExpectSame(const Case<Source>& c) {
  ASSERT_EQ(c.fast_out.data(), c.slow_out.data());
  ASSERT_EQ(c.fast_bits.data(), c.slow_bits.data());
  ASSERT_EQ(c.fast_sums.data(), c.slow_sums.data());
}

// Runs `fast` and `slow` on the same random inputs over every size, many
// times, and compares every output byte.
template <class Source, class Run>
void CompareAtLevel(Run& run) {
  unsigned seed = 1;
  for (const Size size : kSizes) {
    for (int repeat = 0; repeat < 12; ++repeat, ++seed) {
      Case<Source> c(size.cols, size.rows, seed, size.rows + 2);
      const Options o = RandomOptions(c, size.cols, size.rows);
      SCOPED_TRACE(Describe(o, size, seed) + " level " +
                   std::to_string(static_cast<int>(morvane::CurrentVectorLevel())));
      Apply(c, o);
      const mp::BitmapTarget no_bitmap{};
      mp::BitmapTarget fast_bitmap =
          o.bitmap ? c.Bitmap(c.fast_bits, o.bitmap_cols, o.bitmap_rows, o.scale) : no_bitmap;
      // Every other case the table is a rule's, which the kernel computes.
      if (o.bitmap && seed % 2 == 0) {
        c.RuleTable();
        fast_bitmap.rule = &c.rule;
      }
      const mp::BitmapTarget slow_bitmap =
          o.bitmap ? c.Bitmap(c.slow_bits, o.bitmap_cols, o.bitmap_rows, o.scale) : no_bitmap;
      run(c, fast_bitmap, slow_bitmap);
      ExpectSame(c);
    }
  }
}

template <class Source, class Run>
void Compare(Run run) {
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const testing_kit::ScopedVectorLevel scoped(level);
    CompareAtLevel<Source>(run);
  }
}

template <class Source>
class PixelRowsTest : public testing::Test {};
using SourceTypes = testing::Types<std::uint8_t, std::uint16_t>;
TYPED_TEST_SUITE(PixelRowsTest, SourceTypes);

TYPED_TEST(PixelRowsTest, RawBitmapEqualsReference) {
  Compare<TypeParam>([](Case<TypeParam>& c, const mp::BitmapTarget& fast, const mp::BitmapTarget& slow) {
    mp::RenderRaw(c.buffer, c.pass, fast);
    reference::RenderRaw(c.buffer, c.pass, slow);
  });
}

TYPED_TEST(PixelRowsTest, PlainEqualsReference) {
  Compare<TypeParam>([](Case<TypeParam>& c, const mp::BitmapTarget& fast, const mp::BitmapTarget& slow) {
    mp::ProcessPlain(c.buffer, c.pass, c.fast_out.plane(), fast);
    reference::ProcessPlain(c.buffer, c.pass, c.slow_out.plane(), slow);
  });
}

TYPED_TEST(PixelRowsTest, SubtractEqualsReference) {
  Compare<TypeParam>([](Case<TypeParam>& c, const mp::BitmapTarget& fast, const mp::BitmapTarget& slow) {
    // The subtraction takes no gain or gamma.
    c.pass.gain = {};
    c.pass.gamma = nullptr;
    mp::ProcessSubtract(c.buffer, c.pass, c.fast_out.plane(), fast);
    reference::ProcessSubtract(c.buffer, c.pass, c.slow_out.plane(), slow);
  });
}

TYPED_TEST(PixelRowsTest, CorrectedEqualsReference) {
  Compare<TypeParam>([](Case<TypeParam>& c, const mp::BitmapTarget& fast, const mp::BitmapTarget& slow) {
    mp::ProcessCorrected(c.buffer, c.pass, c.fast_out.plane(), fast);
    reference::ProcessCorrected(c.buffer, c.pass, c.slow_out.plane(), slow);
  });
}

TYPED_TEST(PixelRowsTest, AccumulationEqualsReference) {
  Compare<TypeParam>([](Case<TypeParam>& c, const mp::BitmapTarget&, const mp::BitmapTarget&) {
    for (const mp::Accumulation accumulation : {mp::Accumulation::kStart, mp::Accumulation::kAdd}) {
      // Sums that hold many captures already; near the limit the addition is
      // held instead of wrapping.
      c.RandomSums(mp::kSumLimit);
      const int held = c.in.template Uniform<int>(0, 1) ? mp::kExactCaptures : 3;
      const std::int64_t fast = mp::AccumulateCapture(c.buffer, c.pass, c.fast_sums.plane(), accumulation, held);
      const std::int64_t slow = reference::AccumulateCapture(c.buffer, c.pass, c.slow_sums.plane(), accumulation);
      ASSERT_EQ(fast, slow);
    }
  });
}

// Below kExactCaptures captures the sums cannot reach the limit, so the plain
// addition must be exact: sums of exactly that many full-scale captures.
TYPED_TEST(PixelRowsTest, SumsOfTheMostCapturesAreExact) {
  Case<TypeParam> c(9, 3, 7, 3);
  for (auto& v : c.source) v = 0;
  c.pass.order = mp::RowOrderFor(3, false, 0);
  c.pass.gamma = c.gamma.data() + 32768;
  for (auto& g : c.gamma) g = 32767;
  for (const std::int32_t start : {mp::kSumLimit - 32767, -mp::kSumLimit + 32768}) {
    if (start < 0) {
      for (auto& g : c.gamma) g = -32768;
    }
    for (auto& s : c.fast_sums.data()) s = start;
    (void)mp::AccumulateCapture(c.buffer, c.pass, c.fast_sums.plane(), mp::Accumulation::kAdd, mp::kExactCaptures - 1);
    EXPECT_EQ(c.fast_sums.plane().Row(1)[4], start > 0 ? mp::kSumLimit : -mp::kSumLimit);
  }
}

TYPED_TEST(PixelRowsTest, FinishEqualsReference) {
  // Divisors: none, powers of two, others; sums present or not.
  const int kDivisors[] = {1, 2, 3, 6, 8, 256, 255, 65536, 65535};
  int which = 0;
  Compare<TypeParam>([&](Case<TypeParam>& c, const mp::BitmapTarget& fast, const mp::BitmapTarget& slow) {
    const int divisor = kDivisors[which++ % std::size(kDivisors)];
    c.RandomSums(mp::kSumLimit);
    const bool with_sums = c.in.template Uniform<int>(0, 3) != 0;
    const mp::Plane<const std::int32_t> sums = with_sums ? c.fast_sums.view() : mp::Plane<const std::int32_t>{};
    const std::int64_t a = mp::FinishCapture(c.buffer, c.pass, sums, divisor, c.fast_out.plane(), fast);
    const std::int64_t b = reference::FinishCapture(c.buffer, c.pass, sums, divisor, c.slow_out.plane(), slow);
    ASSERT_EQ(a, b) << "divisor " << divisor;
  });
}

// Camera-like frames, as the plain pass with the rule sees them: each row a
// few values from its own dark level up, with runs of one value, a spike now
// and then, and the rule's thresholds around the dark level's index, so that
// blocks lie within one colour, cross a threshold or a ramp entry's edge, or
// start a row on a spike.
TYPED_TEST(PixelRowsTest, PlainOfDarkFramesByRuleEqualsReference) {
  constexpr Size kDarkSizes[] = {{127, 45}, {641, 13}, {2048, 3}};
  const long long top = sizeof(TypeParam) == 1 ? 255 : 65535;
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const testing_kit::ScopedVectorLevel scoped(level);
    unsigned seed = 1;
    for (const Size size : kDarkSizes) {
      for (int repeat = 0; repeat < 24; ++repeat, ++seed) {
        Case<TypeParam> c(size.cols, size.rows, seed, size.rows);
        c.pass.order = mp::RowOrderFor(size.rows, c.in.template Uniform<int>(0, 1), 0);
        c.pass.source_shift = c.in.template Uniform<int>(0, 15);
        const int scale = c.in.template Uniform<int>(0, 4);
        for (int y = 0; y < size.rows; ++y) {
          const long long dark = c.in.template Uniform<long long>(0, top);
          const long long noise = c.in.template Uniform<long long>(0, 3);
          TypeParam* row = c.source.data() + static_cast<std::size_t>(y) * size.cols;
          for (int x = 0; x < size.cols; ++x) {
            const int kind = c.in.template Uniform<int>(0, 255);
            const long long v = kind == 0    ? c.in.template Uniform<long long>(0, top)
                                : kind < 128 ? dark
                                             : dark + c.in.template Uniform<long long>(0, noise);
            row[x] = static_cast<TypeParam>(std::clamp(v, 0LL, top));
          }
        }
        // Thresholds near the index of a dark level.
        const long long dark = c.source[c.in.template Uniform<std::size_t>(0, c.source.size() - 1)];
        const int index =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(dark << c.pass.source_shift)) >> (7 - scale);
        auto near = [&] {
          return static_cast<std::int16_t>(std::clamp(index + c.in.template Uniform<int>(-3, 3), -4096, 4095));
        };
        c.rule.ramp_from = near();
        c.rule.saturated_from = near();
        c.rule.above_from = near();
        c.rule.ramp_offset = c.in.template Uniform<std::int16_t>(0, 255);
        c.rule.step = c.in.template Uniform<std::int16_t>(0, 1);
        c.rule.below = c.in.template Uniform<std::uint8_t>(0, 255);
        c.rule.saturated = c.in.template Uniform<std::uint8_t>(0, 255);
        c.rule.above = c.in.template Uniform<std::uint8_t>(0, 255);
        for (int i = -4096; i < 4096; ++i)
          c.lut[static_cast<std::size_t>(i + 4096)] = c.rule.Entry(static_cast<std::int16_t>(i));
        SCOPED_TRACE(testing::Message() << morvane::VectorLevelName(level) << " seed " << seed << " shift "
                                        << c.pass.source_shift << " scale " << scale);
        mp::BitmapTarget fast = c.Bitmap(c.fast_bits, size.cols, size.rows, scale);
        fast.rule = &c.rule;
        mp::ProcessPlain(c.buffer, c.pass, c.fast_out.plane(), fast);
        reference::ProcessPlain(c.buffer, c.pass, c.slow_out.plane(),
                                c.Bitmap(c.slow_bits, size.cols, size.rows, scale));
        ExpectSame(c);
      }
    }
  }
}

// Rows of `T` `stride` apart, the first on a cache line, with a guard band
// of `guard` values before and after.
template <class T>
class LinePlane {
 public:
  LinePlane(std::ptrdiff_t stride, int rows, T guard)
      : stride_(stride), rows_(rows), data_(static_cast<std::size_t>(stride) * rows + 3 * kGuard, guard) {
    const auto start = reinterpret_cast<std::uintptr_t>(data_.data() + kGuard);
    first_ = data_.data() + kGuard + (64 - start % 64) % 64 / sizeof(T);
  }
  mp::Plane<T> plane() { return mp::Plane<T>{first_, stride_}; }
  // The rows and the guard bands around them.
  std::vector<T> Whole() const { return std::vector<T>(first_ - kGuard, first_ + stride_ * rows_ + kGuard); }

 private:
  static constexpr std::ptrdiff_t kGuard = 64;
  std::ptrdiff_t stride_;
  int rows_;
  std::vector<T> data_;
  T* first_;
};

// The largest frame's plain pass writes its frame and bitmap past the caches
// where rows are aligned for it: the same values as the reference, with the
// frame's rows on cache lines and the bitmap's only every eighth, for the
// rule's three forms.
TYPED_TEST(PixelRowsTest, PlainOfTheLargestFrameByRuleEqualsReference) {
  constexpr int kSide = mp::kMaxCols;
  std::mt19937 random(3);
  std::vector<TypeParam> source(static_cast<std::size_t>(kSide) * kSide);
  for (TypeParam& v : source) v = static_cast<TypeParam>(random() & (sizeof(TypeParam) == 1 ? 0xFF : 0xFFF));
  mp::PixelPass pass;
  pass.cols = kSide;
  pass.rows = kSide;
  pass.order = mp::RowOrderFor(kSide, true, 0);
  pass.source_shift = sizeof(TypeParam) == 1 ? 7 : 3;
  const mp::CaptureBuffer<TypeParam> buffer{source.data(), kSide, kSide};
  // The table builder's default numbers at magnification 0 (worked in bytes),
  // with a ramp longer than the byte form holds (worked in bytes on halved
  // indexes), and that from an odd index (the whole rule).
  struct Numbers {
    int ramp_from, saturated_from;
  };
  for (const auto [ramp_from, saturated_from] : {Numbers{0, 252}, Numbers{0, 2016}, Numbers{1, 2016}}) {
    morvane::DisplayRamp rule;
    rule.ramp_from = static_cast<std::int16_t>(ramp_from);
    rule.saturated_from = static_cast<std::int16_t>(saturated_from);
    rule.above_from = 256;
    rule.ramp_offset = 10;
    rule.step = 1;
    rule.below = 139;
    rule.saturated = 140;
    rule.above = 138;
    std::vector<std::uint8_t> lut(8192);
    for (int i = -4096; i < 4096; ++i)
      lut[static_cast<std::size_t>(i + 4096)] = rule.Entry(static_cast<std::int16_t>(i));
    {
      const std::ptrdiff_t bits_stride = kSide + 4;
      for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
        const testing_kit::ScopedVectorLevel scoped(level);
        SCOPED_TRACE(testing::Message() << morvane::VectorLevelName(level) << ", ramp from " << ramp_from
                                        << ", saturated from " << saturated_from << ", bitmap stride " << bits_stride);
        LinePlane<std::int16_t> fast_out(kSide, kSide, 0x5A5A), slow_out(kSide, kSide, 0x5A5A);
        LinePlane<std::uint8_t> fast_bits(bits_stride, kSide, 0xEE), slow_bits(bits_stride, kSide, 0xEE);
        const mp::BitmapTarget fast{fast_bits.plane(), kSide, kSide, lut.data() + 4096, 0, &rule};
        const mp::BitmapTarget slow{slow_bits.plane(), kSide, kSide, lut.data() + 4096, 0};
        mp::ProcessPlain(buffer, pass, fast_out.plane(), fast);
        reference::ProcessPlain(buffer, pass, slow_out.plane(), slow);
        ASSERT_EQ(fast_out.Whole(), slow_out.Whole());
        ASSERT_EQ(fast_bits.Whole(), slow_bits.Whole());
      }
    }
  }
}

TEST(PixelKernels, ChopAndNoiseTouchOnlyTheirPixels) {
  Storage<std::int16_t> frame(7, 3, -5);
  const std::vector<std::int16_t> before = frame.data();
  mp::ChopNegative(frame.plane(), 2, 5);
  for (int y = -1; y <= 3; ++y) {
    for (int x = 0; x < 12; ++x) {
      const std::int16_t expected = (y >= 0 && y < 2 && x < 5) ? 0 : -5;
      EXPECT_EQ(frame.plane().Row(y)[x], expected) << x << "," << y;
    }
  }
  Storage<std::int16_t> values(4, 1, 0);
  const std::int16_t in[] = {-32768, 99, 100, 32767};
  for (int x = 0; x < 4; ++x) values.plane().Row(0)[x] = in[x];
  // In place, with the largest threshold a pixel can lose and an ordinary one.
  mp::SubtractNoise(values.view(), values.plane(), 1, 4, 100);
  EXPECT_EQ(values.plane().Row(0)[0], 0);
  EXPECT_EQ(values.plane().Row(0)[1], 0);
  EXPECT_EQ(values.plane().Row(0)[2], 0);
  EXPECT_EQ(values.plane().Row(0)[3], 32667);
  mp::SubtractNoise(values.view(), values.plane(), 1, 4, 65536);
  EXPECT_EQ(values.plane().Row(0)[3], 0);
}

}  // namespace
