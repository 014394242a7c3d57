#include <benchmark/benchmark.h>

#include "platform/win/kernel/handle_table.h"

namespace {

// Every wait and every file call looks its handle up first.
void BM_LookupHandle(benchmark::State& state) {
  HANDLE handle = winlayer::InsertHandle(std::make_shared<winlayer::KernelObject>());
  for (auto _ : state) benchmark::DoNotOptimize(winlayer::LookupHandle(handle));
  CloseHandle(handle);
}
BENCHMARK(BM_LookupHandle);

}  // namespace
