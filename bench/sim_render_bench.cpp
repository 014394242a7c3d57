// The simulated camera rendering one capture buffer: a 12-bit camera at
// 640 x 480 and 2048 x 2048, a rotated elliptical beam about a tenth of the
// frame wide with photon noise, on a dark level of a few counts, with and
// without read noise on every pixel. Each run reports frames per second
// ("fps"), to set against the camera's 30.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sim/frame_render.h"

namespace {

void Render(benchmark::State& state, double read_noise) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  sim::Exposure e;
  e.spot = {width * 0.47, height * 0.52, width * 0.09, width * 0.06, 25.0, 3000.0};
  e.pedestal = 4.0;
  e.read_noise = read_noise;
  e.max_value = 4095;
  const sim::CaptureGeometry g{width, height, 0, 0, 0, false};
  std::vector<std::uint16_t> buffer(static_cast<std::size_t>(width) * height);
  for (auto _ : state) {
    sim::RenderCapture(g, width, height, e, reinterpret_cast<std::byte*>(buffer.data()));
    benchmark::DoNotOptimize(buffer.data());
    ++e.seed;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SimRender(benchmark::State& state) { Render(state, 0.0); }
void BM_SimRenderReadNoise(benchmark::State& state) { Render(state, 1.0); }

BENCHMARK(BM_SimRender)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimRenderReadNoise)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMicrosecond);

}  // namespace
