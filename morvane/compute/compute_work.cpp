#include "morvane/compute/compute_work.h"

#include <new>

namespace morvane {

std::unique_ptr<ComputeWork> ComputeWork::Allocate() {
  auto work = std::unique_ptr<ComputeWork>(new (std::nothrow) ComputeWork);
  if (!work) return nullptr;
  work->Sums.reset(new (std::nothrow) tagSumStruct[kLevels]());
  work->Lanes = SumLanes::Allocate();
  work->Columns.reset(new (std::nothrow) int[kMaxFrameCols]());
  work->Rows.reset(new (std::nothrow) int[kMaxFrameRows]());
  work->yxx.reset(new (std::nothrow) SpanTable());
  work->region.reset(new (std::nothrow) SpanTable());
  work->Histogram.reset(new (std::nothrow) HistStruct());
  if (!work->Sums || !work->Lanes || !work->Columns || !work->Rows || !work->yxx || !work->region || !work->Histogram) {
    return nullptr;
  }
  (*work->yxx)[0] = kEndSpan;
  work->Histogram->BarMax = 0;
  return work;
}

}  // namespace morvane
