// The work buffers of the per-frame computations, allocated once when the
// computations object is made: the frame sums (the level table, the column
// and row sums and the rest, frame_sums.h), the aperture spans (and a second
// span table for the shape before clipping), the histogram record, and the
// worker threads that share the passes over large frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "morvane/lib/row_workers.h"
#include "morvane/measure/aperture_spans.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/records/results_records.h"

namespace morvane {

struct ComputeWork {
  std::unique_ptr<FrameSums> Sums;        // of the frame being measured; its spans are yxx
  std::unique_ptr<SpanTable> yxx;         // the aperture of the frame being measured
  std::unique_ptr<SpanTable> region;      // a shape before it is clipped to the frame
  std::unique_ptr<HistStruct> Histogram;  // allocated with BarMax 0; filled by nothing here
  std::unique_ptr<RowWorkers> Workers;    // threads of the passes over frames of a megapixel and more
  // The frame total found by the automatic aperture's pass at level shift 0,
  // which the frame's own pass then need not read again.
  std::optional<std::int64_t> FrameTotal;

  // All buffers, or null when one of them cannot be allocated. The passes use
  // `threads` threads (DefaultThreads() when 0).
  static std::unique_ptr<ComputeWork> Allocate(int threads = 0);
  // Up to four: a large frame's passes are memory-bound beyond that, and the
  // capture and display want the other cores.
  static int DefaultThreads();
  // Changes the number of threads (1: the calling thread alone).
  void SetThreads(int threads);
};

}  // namespace morvane
