// The results component's flat-top stage on camera-sized frames: a 12-bit
// flat-topped beam on a dark background, measured once by SetFrame, then the
// stage alone over the aperture it left.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/display/frame/frame.h"
#include "components/display/results/results.h"
#include "morvane/measure/flatness_sum.h"

namespace {

using components::display::TResults;
using components::display::TVCLFrame;

struct TophatFrame {
  std::unique_ptr<TVCLFrame<int>> frame;
  TResults results{nullptr};
  TophatFrame(int cols, int rows) : frame(std::make_unique<TVCLFrame<int>>(rows, cols)) {
    auto& h = *frame->GetHeader();
    h.Flags = components::display::kFlagComplete;
    h.PixelBits = 12;
    h.PixelHScale = h.PixelVScale = 6.7;
    const double cx = cols * 0.5, cy = rows * 0.5, r = rows * 0.2;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        const double d = std::hypot(x - cx, y - cy) / r;
        // A super-Gaussian: flat in the middle, steep at the edge.
        frame->GetRow(y)[x] = static_cast<int>(3000 * 128 * std::exp(-std::pow(d, 8))) + 4 * 128;
      }
    }
    results.SetFrame(frame.get());
  }
};

void BM_Tophat(benchmark::State& state) {
  TophatFrame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    f.results.ComputeTophat();
    benchmark::DoNotOptimize(f.results.Results.EffectivePower.Value);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_Tophat)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond);

// The flatness factor's sum over a Gaussian beam's level table: a camera's
// levels (multiples of 8, or every level with "stride" 1) up to the peak at
// 24000, the pixels of each falling as the level rises.
void BM_FlatnessSum(benchmark::State& state) {
  const int stride = static_cast<int>(state.range(0));
  constexpr int kPeak = 24000;
  std::vector<std::uint32_t> counts(32768);
  std::int64_t energy = 0;
  for (int v = stride; v <= kPeak; v += stride) {
    counts[v] = static_cast<std::uint32_t>(1 + 2e6 / v / (v > kPeak / 2 ? 8 : 1) * stride / 8);
    energy += std::int64_t{v} * counts[v];
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(morvane::LevelFractionSum(counts.data(), 32768, kPeak, static_cast<double>(energy)));
  }
  state.SetItemsProcessed(state.iterations() * (kPeak / stride));
}
BENCHMARK(BM_FlatnessSum)->ArgName("stride")->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
