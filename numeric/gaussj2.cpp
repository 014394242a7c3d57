/*
 * Fixes the elimination template to 4x4 arrays and to continuing past zero pivots.
 */
#include "numeric/gaussj2.h"

namespace numeric {

void gaussj2(double a[][4], int n, double b[][2], int m) { GaussJordan<4>(a, n, b, m, Singular::kZeroUnknown); }

}  // namespace numeric
