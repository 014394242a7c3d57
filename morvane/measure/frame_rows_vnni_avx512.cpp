// The frame-sums rows in 512-bit vectors with VNNI's dot products
// (internal/frame_rows_512.h), for processors that have them.
#include "morvane/measure/internal/vector_targets.h"

#define FRAME_ROWS_TARGET MEASURE_TARGET_AVX512_VNNI
#include "morvane/measure/internal/frame_rows_512.h"

#if defined(__x86_64__)
namespace morvane::internal {

void SumRowsVnniAvx512(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                       std::int16_t* column_high, RowLevels* out);

MEASURE_TARGET_AVX512_VNNI void SumRowsVnniAvx512(const std::int16_t* const* rows, int n, int first, int last,
                                                  std::int32_t* columns, std::int16_t* column_high, RowLevels* out) {
  SumRowGroup<true>(rows, n, first, last, columns, column_high, out);
}

}  // namespace morvane::internal
#endif
