/*
 * Allocates the buffers as a unit, links the frame sums to the aperture spans and sets up the
 * worker threads.
 */
#include "morvane/compute/compute_work.h"

#include <algorithm>
#include <new>
#include <thread>

namespace morvane {

std::unique_ptr<ComputeWork> ComputeWork::Allocate(int threads) {
  auto work = std::unique_ptr<ComputeWork>(new (std::nothrow) ComputeWork);
  if (!work) return nullptr;
  work->Sums = FrameSums::Allocate();
  work->yxx.reset(new (std::nothrow) SpanTable());
  work->region.reset(new (std::nothrow) SpanTable());
  work->Histogram.reset(new (std::nothrow) HistStruct());
  if (!work->Sums || !work->yxx || !work->region || !work->Histogram) return nullptr;
  (*work->yxx)[0] = kEndSpan;
  work->Sums->yxx = work->yxx->data();
  work->Histogram->BarMax = 0;
  work->SetThreads(threads > 0 ? threads : DefaultThreads());
  return work;
}

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, and 16
// becomes 4.
int ComputeWork::DefaultThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4); }

void ComputeWork::SetThreads(int threads) {
  // If the allocation fails, Workers is null, the same state as for one thread.
  Workers.reset(threads > 1 ? new (std::nothrow) RowWorkers(threads) : nullptr);
  Sums->workers = Workers.get();
}

}  // namespace morvane
