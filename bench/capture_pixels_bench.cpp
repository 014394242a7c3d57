// Frames per second through the capture component's pixel road: one buffer
// put into display order, scaled, less its reference, through the gamma
// table, stored (a single capture) or accumulated (averaging). 640 x 480
// from the 8-bit board and 2048 x 2048 from a 14-bit one, read bottom-up
// and interlaced as genlocked boards deliver them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "components/capture/processing/pixel_processing.h"

namespace {

namespace cap = components::capture;

// Times ProcessCapture on random pixels, with one benchmark for each chosen pixel type and pass.
// Road owns the tables and the output arrays, and its PixelRoad holds raw pointers into the gamma
// table and the reference, so those vectors must not be resized once it is built. Process prepares
// a Road and a source buffer ahead of the timed loop, then sends that same buffer through on every
// iteration.
struct Road {
  Road(int w, int h, int bits, bool reference)
      : lut(2 * static_cast<std::size_t>(cap::GammaLimit(bits)) + 1),
        ref(reference ? static_cast<std::size_t>(w) * h : 0, 300),
        target(static_cast<std::size_t>(w) * h),
        acc(target.size()) {
    // The pointer handed on is the middle of 2 * limit + 1 entries, so indexes from -limit to
    // +limit stay inside the table; a pixel less its reference can be negative.
    cap::BuildGammaLUT(lut.data() + cap::GammaLimit(bits), bits, 1.2);
    road = {w, h, 7, reference ? ref.data() : nullptr, lut.data() + cap::GammaLimit(bits), bits};
    order = cap::RowIndices(h, false, 1);
  }
  std::vector<std::int32_t> lut, ref, target, acc;
  cap::PixelRoad road;
  cap::RowOrder order;
};

template <class Src>
std::vector<Src> Buffer(int w, int h, int top) {
  std::vector<Src> b(static_cast<std::size_t>(w) * h);
  // The fixed seed gives the same pixels on every run, which keeps timings comparable.
  std::mt19937 gen(7);
  // Drawn as int and narrowed afterwards, since the standard distribution does not support 8-bit
  // types; top itself can occur.
  std::uniform_int_distribution<int> level(0, top);
  for (auto& s : b) s = static_cast<Src>(level(gen));
  return b;
}

template <class Src>
void Process(benchmark::State& state, int bits, cap::Pass pass) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  Road r(w, h, bits, true);
  // The highest level is 255 for 8 bits and 16383 for 14 bits, which still fits a signed 16-bit
  // word.
  const auto source = Buffer<Src>(w, h, (1 << bits) - 1);
  const cap::Finish finish{true, 4, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        cap::ProcessCapture(source.data(), h, r.road, r.order, pass, r.target.data(), r.acc.data(), finish));
    // Makes the compiler assume the output arrays are read, so it cannot drop the stores being
    // timed.
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_CapturePixels8Store(benchmark::State& state) { Process<std::uint8_t>(state, 8, cap::Pass::Store); }
void BM_CapturePixels16Store(benchmark::State& state) { Process<std::int16_t>(state, 14, cap::Pass::Store); }
void BM_CapturePixels16Add(benchmark::State& state) { Process<std::int16_t>(state, 14, cap::Pass::Add); }
void BM_CapturePixels16Last(benchmark::State& state) { Process<std::int16_t>(state, 14, cap::Pass::Last); }

BENCHMARK(BM_CapturePixels8Store)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturePixels16Store)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturePixels16Add)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturePixels16Last)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond);

}  // namespace
