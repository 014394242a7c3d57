// The frame-sums rows in 512-bit vectors with a multiply-add and an add per
// pair of words (internal/frame_rows_512.h), and the choice of the form with
// VNNI's dot products (frame_rows_vnni_avx512.cpp) where the processor has it.
#include "morvane/measure/internal/vector_targets.h"

#define FRAME_ROWS_TARGET MEASURE_TARGET_AVX512
#include "morvane/measure/internal/frame_rows_512.h"

#if defined(__x86_64__)
namespace morvane::internal {

void SumRowsVnniAvx512(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                       std::int16_t* column_high, RowLevels* out);

bool Avx512Dot() {
  static const bool dot = __builtin_cpu_supports("avx512vnni");
  return dot;
}

MEASURE_TARGET_AVX512 void SumRowsAvx512(const std::int16_t* const* rows, int n, int first, int last,
                                         std::int32_t* columns, std::int16_t* column_high, RowLevels* out, bool dot) {
  if (dot) return SumRowsVnniAvx512(rows, n, first, last, columns, column_high, out);
  SumRowGroup<false>(rows, n, first, last, columns, column_high, out);
}

}  // namespace morvane::internal
#endif
