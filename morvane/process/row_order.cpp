#include "morvane/process/row_order.h"

namespace morvane::process {

RowOrder RowOrderFor(int height, bool flip, int interlaced) {
  // Fields come in pairs of rows, so the split uses the height rounded up to
  // even (in 64 bits: the height comes from a driver's information block).
  const long long even = (static_cast<long long>(height) + 1) / 2 * 2;
  const int r = even > 1 << 20 ? 1 << 20 : (even < 0 ? 0 : static_cast<int>(even));
  const int half = r / 2;
  if (flip) {
    if (interlaced == 0) return RowOrder{r - 1, r - 2, -2};
    if (interlaced == 1) return RowOrder{r - 1, half - 1, -1};
    return RowOrder{half - 1, r - 1, -1};
  }
  if (interlaced == 0) return RowOrder{0, 1, 2};
  if (interlaced == 1) return RowOrder{0, half, 1};
  return RowOrder{half, 0, 1};
}

}  // namespace morvane::process
