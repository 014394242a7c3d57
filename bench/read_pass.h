// Every per-frame figure beside the yardstick, a read pass over the same
// data timed in the same run: the ratio of the two says how far a routine is
// from memory speed, and it can be compared across machines and under a
// loaded machine, where the absolute times cannot.
//
// The yardstick (ReadPass) sums every 16-bit word (modulo 2^16) with a few
// vector accumulators in registers, at the current vector level: it runs at
// the speed of a pass that only loads (LoadPass), so a ratio to it is not
// flattered. BM_ReadPass (compute_bench.cpp) prints both beside memcpy.
//
// Each iteration runs the plain pass (after an untimed one, so that both meet
// the frame in the caches alike) and then the routine, and times both; the
// iteration's time is the routine's. Counters:
//   "passes"   median routine time / median plain-pass time
//   "plain_us" median plain-pass time in microseconds
//   "read_GBs" the plain pass's speed in GB/s, beside every ratio to it
//   "ms_MP"    median routine time in milliseconds per megapixel (frames only)
//   "cpu_passes" the same ratio in processor time of the whole process (all
//              its threads): on a loaded machine, where the routine's longer
//              run is more often interrupted, the figure the machine would
//              give alone (with threads: the work they did together)
//   "passes2", "plain2_us"  where a second yardstick is given (a routine that
//              reads two frames: a read pass over both), the routine against
//              it and its time; it runs after the routine, so that the
//              routine meets the caches as it does without it
//
//   BENCHMARK(BM_X)->UseManualTime();
//   void BM_X(benchmark::State& state) {
//     bench_kit::AgainstPlainPass(state, [&] { bench_kit::ReadPass(view); }, [&] { Routine(); }, megapixels);
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <type_traits>
#include <vector>

#include "bench/read_pass_kernels.h"
#include "morvane/measure/frame_view.h"

namespace bench_kit {

// The yardstick's builds, at the current vector level (read_pass.cpp).
std::uint64_t SumWords(const WordRows& rows);
std::uint64_t LoadWords(const WordRows& rows);

inline WordRows RowsOf(const morvane::FrameView& frame) {
  return WordRows{reinterpret_cast<const std::byte*>(frame.pixels),
                  static_cast<std::ptrdiff_t>(frame.stride * sizeof(std::int16_t)), frame.n_cols, frame.n_rows};
}

// One read of every pixel of the frame (their sum modulo 2^16).
inline std::uint64_t ReadPass(const morvane::FrameView& frame) { return SumWords(RowsOf(frame)); }
// One read of every pixel of the frame with nothing done to them.
inline std::uint64_t LoadPass(const morvane::FrameView& frame) { return LoadWords(RowsOf(frame)); }
// The same over `bytes` (an even number) of any frame held in one block.
inline std::uint64_t ReadPass(const void* data, std::size_t bytes) {
  return SumWords(WordRows{static_cast<const std::byte*>(data), 0, static_cast<std::ptrdiff_t>(bytes / 2), 1});
}

// Processor time of the whole process so far.
inline double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// `plain_bytes`: what the plain pass reads (16-bit pixels of `megapixels`
// unless given); `second`: the second yardstick, if any.
template <class Plain, class Routine, class Second = std::nullptr_t>
void AgainstPlainPass(benchmark::State& state, Plain&& plain, Routine&& routine, double megapixels = 0.0,
                      double plain_bytes = 0.0, Second&& second = nullptr) {
  using Clock = std::chrono::steady_clock;
  constexpr bool kSecond = !std::is_same_v<std::decay_t<Second>, std::nullptr_t>;
  std::vector<double> plain_times, routine_times, plain_cpu, routine_cpu, second_times;
  for (auto _ : state) {
    // Untimed first: the last routine may have pushed the frame out of the
    // caches, and the timed pass must meet it where the routine after it
    // does, or a long routine would make its own yardstick slow.
    plain();
    const double c0 = ProcessSeconds();
    const auto t0 = Clock::now();
    plain();
    const auto t1 = Clock::now();
    const double c1 = ProcessSeconds();
    routine();
    const auto t2 = Clock::now();
    const double c2 = ProcessSeconds();
    const double routine_seconds = std::chrono::duration<double>(t2 - t1).count();
    plain_times.push_back(std::chrono::duration<double>(t1 - t0).count());
    routine_times.push_back(routine_seconds);
    plain_cpu.push_back(c1 - c0);
    routine_cpu.push_back(c2 - c1);
    state.SetIterationTime(routine_seconds);
    if constexpr (kSecond) {
      second();
      const auto t3 = Clock::now();
      second();
      second_times.push_back(std::chrono::duration<double>(Clock::now() - t3).count());
    }
  }
  const double plain_median = Median(plain_times), routine_median = Median(routine_times);
  state.counters["passes"] = plain_median > 0 ? routine_median / plain_median : 0.0;
  const double plain_cpu_median = Median(plain_cpu);
  if (plain_cpu_median > 0) state.counters["cpu_passes"] = Median(routine_cpu) / plain_cpu_median;
  state.counters["plain_us"] = plain_median * 1e6;
  if (megapixels > 0) state.counters["ms_MP"] = routine_median * 1e3 / megapixels;
  if (plain_bytes <= 0) plain_bytes = megapixels * 2e6;
  if (plain_bytes > 0 && plain_median > 0) state.counters["read_GBs"] = plain_bytes / plain_median * 1e-9;
  if constexpr (kSecond) {
    const double second_median = Median(second_times);
    state.counters["passes2"] = second_median > 0 ? routine_median / second_median : 0.0;
    state.counters["plain2_us"] = second_median * 1e6;
  }
}

}  // namespace bench_kit
