// Every per-frame figure beside a plain pass over the same data, timed in the
// same run: the ratio of the two says how far a routine is from memory speed,
// and it can be compared across machines and under a loaded machine, where the
// absolute times cannot.
//
// Each iteration runs the plain pass and then the routine, and times both; the
// iteration's time is the routine's. Counters:
//   "passes"   median routine time / median plain-pass time
//   "plain_us" median plain-pass time in microseconds
//   "ms_MP"    median routine time in milliseconds per megapixel (frames only)
//
//   BENCHMARK(BM_X)->UseManualTime();
//   void BM_X(benchmark::State& state) {
//     bench_kit::AgainstPlainPass(state, [&] { bench_kit::ReadPass(view); }, [&] { Routine(); }, megapixels);
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/measure/frame_view.h"

namespace bench_kit {

// One read of every pixel of the frame (their sum), in the widest build this
// processor runs: the fastest plain pass, so that ratios to it are not
// flattered.
inline std::int64_t ReadPass(const morvane::FrameView& frame) {
  return morvane::DispatchVector([&] {
    std::int64_t total = 0;
    for (int y = 0; y < frame.n_rows; ++y) {
      const std::int16_t* row = frame.Row(y);
      // Blocks of a fixed length vectorise at -O2 too, where the compiler's
      // cheapest cost model leaves a loop of unknown length scalar.
      constexpr int kBlock = 64;
      std::int32_t sums[kBlock] = {};
      int x = 0;
      for (; x + kBlock <= frame.n_cols; x += kBlock) {
        for (int k = 0; k < kBlock; ++k) sums[k] += row[x + k];
      }
      std::int32_t sum = 0;
      for (; x < frame.n_cols; ++x) sum += row[x];
      for (int k = 0; k < kBlock; ++k) sum += sums[k];
      total += sum;
    }
    return total;
  });
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

template <class Plain, class Routine>
void AgainstPlainPass(benchmark::State& state, Plain&& plain, Routine&& routine, double megapixels = 0.0) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> plain_times, routine_times;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    plain();
    const auto t1 = Clock::now();
    routine();
    const auto t2 = Clock::now();
    const double routine_seconds = std::chrono::duration<double>(t2 - t1).count();
    plain_times.push_back(std::chrono::duration<double>(t1 - t0).count());
    routine_times.push_back(routine_seconds);
    state.SetIterationTime(routine_seconds);
  }
  const double plain_median = Median(plain_times), routine_median = Median(routine_times);
  state.counters["passes"] = plain_median > 0 ? routine_median / plain_median : 0.0;
  state.counters["plain_us"] = plain_median * 1e6;
  if (megapixels > 0) state.counters["ms_MP"] = routine_median * 1e3 / megapixels;
}

}  // namespace bench_kit
