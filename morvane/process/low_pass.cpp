/*
 * Smooths a frame of 16-bit pixels with one of five small weighted averages fixed at compile time.
 * Each kernel is one Separable constant, and both its published integer list and its Filter
 * instantiation derive from that constant, so the two can't drift apart. LowPass limits the size,
 * uses the list table to tell whether a number has a kernel, and runs the matching filter, or a
 * plain copy, through DispatchVector.
 */
#include "morvane/process/low_pass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "morvane/lib/vector_dispatch.h"

namespace morvane::process {
namespace {

// A kernel as a column of weights times a row of weights, plus an extra
// weight on the centre element (LPF2 is the 3 x 3 box with its centre
// doubled).
template <int kRows, int kCols>
struct Separable {
  std::array<int, kRows> column;
  std::array<int, kCols> row;
  int centre_extra = 0;

  constexpr int Weight(int i, int j) const {
    return column[i] * row[j] + (i == kRows / 2 && j == kCols / 2 ? centre_extra : 0);
  }
  // Summing through Weight counts the extra centre too: 9 for kBox3, 10 for kCentred3, 16 for
  // kBinomial3.
  constexpr int Divisor() const {
    int sum = 0;
    for (int i = 0; i < kRows; ++i)
      for (int j = 0; j < kCols; ++j) sum += Weight(i, j);
    return sum;
  }
};

constexpr Separable<3, 3> kBox3{{1, 1, 1}, {1, 1, 1}};
constexpr Separable<5, 5> kBox5{{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
constexpr Separable<7, 7> kBox7{{1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}};
constexpr Separable<3, 3> kCentred3{{1, 1, 1}, {1, 1, 1}, 1};
constexpr Separable<3, 3> kBinomial3{{1, 2, 1}, {1, 2, 1}};

// The list form of a kernel: marker, rows, columns, (shift, weight) pairs.
template <int kRows, int kCols>
constexpr std::array<std::int32_t, 3 + 2 * kRows * kCols> ListOf(const Separable<kRows, kCols>& kernel) {
  std::array<std::int32_t, 3 + 2 * kRows * kCols> list{1, kRows, kCols};
  for (int i = 0; i < kRows; ++i) {
    for (int j = 0; j < kCols; ++j) {
      const int weight = kernel.Weight(i, j);
      // Finds the smallest shift whose power of two reaches the weight: 1 gives 0, 4 gives 2. A
      // weight of 3 would give 2, and the pair would no longer agree.
      int shift = 0;
      while ((1 << shift) < weight) ++shift;
      list[3 + 2 * (i * kCols + j)] = shift;
      list[4 + 2 * (i * kCols + j)] = weight;
    }
  }
  return list;
}

constexpr auto kList1 = ListOf(kBox3);
constexpr auto kList2 = ListOf(kBox5);
constexpr auto kList3 = ListOf(kBox7);
constexpr auto kList4 = ListOf(kCentred3);
constexpr auto kList5 = ListOf(kBinomial3);
// Every weight is a power of two, as the list form requires.
static_assert(kList4[3 + 2 * 4] == 1 && kList4[4 + 2 * 4] == 2);
static_assert(kList5[3 + 2 * 4] == 2 && kList5[4 + 2 * 4] == 4);

// The index is the kernel number, so the order must match the switch in LowPass.
constexpr const std::int32_t* kKernels[kLowPassSlots] = {
    nullptr, kList1.data(), kList2.data(), kList3.data(), kList4.data(), kList5.data(), nullptr, nullptr,
};

void CopyRow(const std::int16_t* in, int cols, std::int16_t* out) {
  std::memcpy(out, in, static_cast<std::size_t>(cols) * sizeof(std::int16_t));
}

// Taking the kernel as a template argument makes its weights, loop bounds and divisor compile-time
// constants.
template <const auto& kKernel>
void Filter(Plane<const std::int16_t> in, Plane<std::int16_t> out, int rows, int cols) {
  constexpr int kRows = static_cast<int>(kKernel.column.size());
  constexpr int kCols = static_cast<int>(kKernel.row.size());
  constexpr int kHalfRows = kRows / 2;
  constexpr int kHalfCols = kCols / 2;
  constexpr int kDivisor = kKernel.Divisor();
  static_assert(kDivisor * 32768 <= INT32_MAX, "a weighted sum of 16-bit pixels fits 32 bits");

  alignas(64) std::int32_t column_sums[kMaxCols];
  for (int r = 0; r < rows; ++r) {
    const std::int16_t* centre = in.Row(r);
    std::int16_t* target = out.Row(r);
    // This also keeps the row pointers below inside the plane. With 4 rows and a 5 x 5 kernel,
    // every row is copied.
    if (r < kHalfRows || r >= rows - kHalfRows) {
      CopyRow(centre, cols, target);
      continue;
    }
    const std::int16_t* source[kRows];
    for (int i = 0; i < kRows; ++i) source[i] = in.Row(r - kHalfRows + i);
    // Sums cover the edge columns too, because the pixels next to the edge need them.
    for (int x = 0; x < cols; ++x) {
      int sum = 0;
      for (int i = 0; i < kRows; ++i) sum += kKernel.column[i] * source[i][x];
      column_sums[x] = sum;
    }
    // On a row narrower than the kernel the two copied edges must not overlap: 2 columns under
    // kBox7 give first = last = 2.
    const int first = std::min(kHalfCols, cols);
    const int last = std::max(cols - kHalfCols, first);
    for (int c = 0; c < first; ++c) target[c] = centre[c];
    for (int c = first; c < last; ++c) {
      // The column sums can't carry the extra centre weight, so it is added here. Under kCentred3,
      // pixels all 10 give 10 + 90 = 100, and 100 / 10 = 10.
      int sum = kKernel.centre_extra * centre[c];
      for (int j = 0; j < kCols; ++j) sum += kKernel.row[j] * column_sums[c - kHalfCols + j];
      target[c] = static_cast<std::int16_t>(sum / kDivisor);
    }
    for (int c = last; c < cols; ++c) target[c] = centre[c];
  }
}

}  // namespace

const std::int32_t* LowPassKernel(int number) {
  return number >= 0 && number < kLowPassSlots ? kKernels[number] : nullptr;
}

void LowPass(int number, Plane<const std::int16_t> in, Plane<std::int16_t> out, int rows, int cols) {
  // Negative sizes become 0, and the column limit keeps Filter within its column_sums array.
  rows = std::clamp(rows, 0, kMaxRows);
  cols = std::clamp(cols, 0, kMaxCols);
  DispatchVector([&] {
    switch (LowPassKernel(number) ? number : 0) {
      case 1:
        return Filter<kBox3>(in, out, rows, cols);
      case 2:
        return Filter<kBox5>(in, out, rows, cols);
      case 3:
        return Filter<kBox7>(in, out, rows, cols);
      case 4:
        return Filter<kCentred3>(in, out, rows, cols);
      case 5:
        return Filter<kBinomial3>(in, out, rows, cols);
      default:
        for (int r = 0; r < rows; ++r) CopyRow(in.Row(r), cols, out.Row(r));
        return;
    }
  });
}

}  // namespace morvane::process
