// The work buffers of the per-frame computations, allocated once when the
// computations object is made: the level table (and the lanes it is summed
// in), the column and row sums, the aperture spans (and a second span table
// for the shape before clipping) and the histogram record.
#pragma once

#include <memory>

#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/records/results_records.h"

namespace morvane {

struct ComputeWork {
  std::unique_ptr<tagSumStruct[]> Sums;   // kLevels
  std::unique_ptr<SumLanes> Lanes;        // scratch of the frame-sums pass
  std::unique_ptr<int[]> Columns;         // kMaxFrameCols
  std::unique_ptr<int[]> Rows;            // kMaxFrameRows
  std::unique_ptr<SpanTable> yxx;         // the aperture of the frame being measured
  std::unique_ptr<SpanTable> region;      // a shape before it is clipped to the frame
  std::unique_ptr<HistStruct> Histogram;  // allocated with BarMax 0; filled by nothing here

  // All buffers, or null when one of them cannot be allocated.
  static std::unique_ptr<ComputeWork> Allocate();

  FrameSums frame_sums() { return FrameSums{Sums.get(), Columns.get(), Rows.get(), yxx->data()}; }
};

}  // namespace morvane
