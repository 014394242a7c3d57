// The yardstick's portable build and the choice among the builds.
#include "bench/read_pass.h"

#include "bench/read_pass_kernels.h"
#include "morvane/lib/vector_level.h"

namespace bench_kit {
namespace kernels {

std::int64_t SumPortable(const WordRows& rows) {
  std::int64_t total = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    std::int64_t a[4] = {};
    std::ptrdiff_t x = 0;
    for (; x + 4 <= rows.words; x += 4) {
      for (int k = 0; k < 4; ++k) a[k] += row[x + k];
    }
    for (; x < rows.words; ++x) a[0] += row[x];
    total += a[0] + a[1] + a[2] + a[3];
  }
  return total;
}

std::uint64_t LoadPortable(const WordRows& rows) {
  std::uint16_t any = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    for (std::ptrdiff_t x = 0; x < rows.words; ++x) any |= static_cast<std::uint16_t>(row[x]);
  }
  return any;
}

}  // namespace kernels

std::int64_t SumWords(const WordRows& rows) {
#if defined(__x86_64__)
  switch (morvane::CurrentVectorLevel()) {
    case morvane::VectorLevel::kAvx512:
      return kernels::SumAvx512(rows);
    case morvane::VectorLevel::kAvx2:
      return kernels::SumAvx2(rows);
    case morvane::VectorLevel::kBaseline:
      return kernels::SumSse2(rows);
  }
#endif
  return kernels::SumPortable(rows);
}

std::uint64_t LoadWords(const WordRows& rows) {
#if defined(__x86_64__)
  switch (morvane::CurrentVectorLevel()) {
    case morvane::VectorLevel::kAvx512:
      return kernels::LoadAvx512(rows);
    case morvane::VectorLevel::kAvx2:
      return kernels::LoadAvx2(rows);
    case morvane::VectorLevel::kBaseline:
      return kernels::LoadSse2(rows);
  }
#endif
  return kernels::LoadPortable(rows);
}

}  // namespace bench_kit
