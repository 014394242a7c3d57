// The yardstick's portable build and the choice among the builds.
#include "bench/read_pass.h"

#include "bench/read_pass_kernels.h"
#include "morvane/lib/vector_level.h"

namespace bench_kit {
namespace kernels {

// The reference result: the sum of the words modulo 2^16, which the vector builds reach by other
// groupings, since wrapping addition gives the same total in any order.
std::uint64_t SumPortable(const WordRows& rows) {
  std::uint16_t total = 0;
  for (int y = 0; y < rows.rows; ++y) {
    const std::int16_t* row = rows.Row(y);
    // The signed word is added as int and the cast wraps the result: 65535 plus 2 gives 1, and 0
    // plus -1 gives 65535.
    for (std::ptrdiff_t x = 0; x < rows.words; ++x) total = static_cast<std::uint16_t>(total + row[x]);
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

std::uint64_t SumWords(const WordRows& rows) {
#if defined(__x86_64__)
  // There is no default case, so a level that matches neither case falls through to the portable
  // build, which is also the whole body on other architectures.
  switch (morvane::CurrentVectorLevel()) {
    case morvane::VectorLevel::kAvx2:
      return kernels::SumAvx2(rows);
    case morvane::VectorLevel::kBaseline:
      return kernels::SumSse2(rows);
  }
#endif
  return kernels::SumPortable(rows);
}

// Only the reads matter here. The value differs between builds, as the portable one returns the OR
// itself and the vector ones a byte mask mixed with their tail, so it must not be compared across
// levels.
std::uint64_t LoadWords(const WordRows& rows) {
#if defined(__x86_64__)
  switch (morvane::CurrentVectorLevel()) {
    case morvane::VectorLevel::kAvx2:
      return kernels::LoadAvx2(rows);
    case morvane::VectorLevel::kBaseline:
      return kernels::LoadSse2(rows);
  }
#endif
  return kernels::LoadPortable(rows);
}

}  // namespace bench_kit
