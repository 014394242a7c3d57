// Where each row of a captured frame comes from in the driver buffer.
//
// A board delivers a progressive frame bottom-up unless a lens has already
// turned the image over, and an interlaced frame as two fields, one in each
// half of the buffer. The processor reads destination row 2k from source row
// start + k * step and row 2k + 1 from source row end + k * step, which turns
// a progressive buffer upside down (or not) and weaves the two fields together.
//
//   RowOrder order = RowOrderFor(/*height=*/480, /*flip=*/true, /*interlaced=*/0);
//   const int source_row = order.SourceRow(17);
#pragma once

namespace morvane::process {

struct RowOrder {
  int start = 0;  // source row of destination row 0
  int end = 1;    // source row of destination row 1
  int step = 2;   // source rows from one destination row pair to the next

  int SourceRow(int row) const { return ((row & 1) ? end : start) + (row >> 1) * step; }
};

// The order of a buffer `height` rows high. The fields split the buffer at
// half the height rounded up to even; `interlaced` 1 has the first field in the
// upper half, any other non-zero value in the lower half. `flip` turns the
// image over (no lens in the optical path).
RowOrder RowOrderFor(int height, bool flip, int interlaced);

}  // namespace morvane::process
