// The display library's results component on camera-sized frames, beside
// Morvane's computations on the same beam: 640 x 480 and 2048 x 2048, a
// 12-bit Gaussian beam with photon noise on a dark background (the frames of
// compute_bench.cpp, widened to the component's 32-bit pixels, counts x 128).
// Each run reports its time in read passes over its own frame ("passes",
// read_pass.h); the chains beside each other also report the component's time
// over Morvane's default chain ("vs_morvane"). The component's kernels pick
// their vector build themselves (AVX2 or the baseline), whatever
// BENCH_VECTOR_LEVEL says. Beside them the Gaussian fit of a 640 x 480
// frame and the caustic fit of a 30-frame run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/read_pass.h"

#include "components/display/frame/frame.h"
#include "components/display/results/results.h"
#include "morvane/records/settings_analysis.h"
#include "testing/morvane/beam_frames.h"
#include "testing/morvane/frame_store_fake.h"

namespace {

using components::display::TResults;
using components::display::TVCLFrame;
using testing_kit::GaussianBeam;
using testing_kit::TestFrame;

// The beam in Morvane's 16-bit frame and in the component's frame.
struct BeamFrames {
  TestFrame morvane;
  std::unique_ptr<TVCLFrame<int>> display;
  BeamFrames(int cols, int rows) : morvane(cols, rows, 3), display(std::make_unique<TVCLFrame<int>>(rows, cols)) {
    morvane.Fill(4);
    morvane.AddGaussian(GaussianBeam{cols * 0.47, rows * 0.52, cols * 0.09, cols * 0.06, 25, 3000});
    morvane.AddShotNoise(3);
    auto& h = *display->GetHeader();
    h.Flags = components::display::kFlagComplete;
    h.PixelHScale = h.PixelVScale = 6.7;
    int* p = display->GetData();
    // counts << 3 in Morvane's pixels; counts x 128 here.
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) p[static_cast<std::ptrdiff_t>(y) * cols + x] = morvane.raw(x, y) * 16;
  }
};

const BeamFrames& Frames(int cols, int rows) {
  static std::unique_ptr<BeamFrames> frames[2];
  std::unique_ptr<BeamFrames>& f = frames[cols > 1000 ? 1 : 0];
  if (!f) f = std::make_unique<BeamFrames>(cols, rows);
  return *f;
}

// One read of every byte of the 32-bit frame: the yardstick over its bytes.
std::uint64_t ReadPass32(const TVCLFrame<int>& frame) {
  return bench_kit::ReadPass(frame.GetData(), std::size_t{4} * frame.GetRows() * frame.GetCols());
}

// Options of the component: 0 the defaults, 1 azimuth always, 2 knife-edge
// widths, 3 variable-aperture widths.
void Configure(TResults& r, int options) {
  r.AzimuthMode = options == 1 ? 1 : 0;
  r.BeamWidthMethod = options == 2 ? 1 : options == 3 ? 2 : 0;
}

void BM_ResultsSetFrame(benchmark::State& state) {
  const BeamFrames& f = Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto r = std::make_unique<TResults>(nullptr);
  Configure(*r, static_cast<int>(state.range(2)));
  bench_kit::AgainstPlainPass(
      state, [&] { benchmark::DoNotOptimize(ReadPass32(*f.display)); },
      [&] {
        r->SetFrame(f.display.get());
        benchmark::DoNotOptimize(r->Results.BeamWidthX.Value);
      },
      f.morvane.cols() * f.morvane.rows() * 1e-6, f.morvane.cols() * f.morvane.rows() * 4.0);
}
BENCHMARK(BM_ResultsSetFrame)
    ->ArgNames({"cols", "rows", "options"})
    ->ArgsProduct({{640}, {480}, {0, 1, 2, 3}})
    ->ArgsProduct({{2048}, {2048}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The component's default chain and Morvane's default chain (whole-frame
// spans, frame sums, quantitative results, 4-sigma widths) on the same beam,
// timed in the same iterations.
void BM_ResultsBesideMorvane(benchmark::State& state) {
  const BeamFrames& f = Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto r = std::make_unique<TResults>(nullptr);
  testing_kit::Work w;
  const ComputationsStruct comp = morvane::DefaultComputationsStruct();
  using Clock = std::chrono::steady_clock;
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(testing_kit::MeasureBasics(f.morvane, comp, w));
    const auto t1 = Clock::now();
    r->SetFrame(f.display.get());
    benchmark::DoNotOptimize(r->Results.BeamWidthX.Value);
    const auto t2 = Clock::now();
    theirs.push_back(std::chrono::duration<double>(t1 - t0).count());
    ours.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(ours.back());
  }
  const double morvane_median = bench_kit::Median(theirs);
  state.counters["vs_morvane"] = morvane_median > 0 ? bench_kit::Median(ours) / morvane_median : 0.0;
  state.counters["morvane_us"] = morvane_median * 1e6;
}
BENCHMARK(BM_ResultsBesideMorvane)
    ->ArgNames({"cols", "rows"})
    ->Args({640, 480})
    ->Args({2048, 2048})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The Gaussian fit on top of the default chain: SetFrame with Gauss on.
void BM_ResultsGaussFit(benchmark::State& state) {
  const BeamFrames& f = Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto r = std::make_unique<TResults>(nullptr);
  r->Gauss = true;
  for (auto _ : state) {
    r->SetFrame(f.display.get());
    benchmark::DoNotOptimize(r->Results.GaussWidthX.Value);
  }
}
BENCHMARK(BM_ResultsGaussFit)->ArgNames({"cols", "rows"})->Args({640, 480})->Unit(benchmark::kMillisecond);

// The caustic fit of a run of 30 frames whose widths scatter about a caustic.
void BM_ResultsCausticFit(benchmark::State& state) {
  const int n = 30;
  std::vector<std::unique_ptr<TVCLFrame<int>>> frames;
  std::vector<TVCLFrame<int>*> run;
  for (int i = 0; i <= n; ++i) {
    frames.push_back(std::make_unique<TVCLFrame<int>>(2, 2));
    auto& r = frames.back()->GetHeader()->Results;
    const double z = 100.0 + 10.0 * i, dz = z - 250.0, wobble = 1.0 + 0.01 * ((i * 7) % 5 - 2);
    r.ZLocation.WorldValue = z;
    r.BeamWidthX.WorldValue = std::sqrt(1.0 + 4e-6 * dz * dz) * wobble;
    r.BeamWidthY.WorldValue = std::sqrt(1.2 + 5e-6 * dz * dz) * wobble;
    run.push_back(frames.back().get());
  }
  run.push_back(nullptr);
  auto r = std::make_unique<TResults>(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(r->SetFrameArray(run.data()));
}
BENCHMARK(BM_ResultsCausticFit)->Unit(benchmark::kMicrosecond);

}  // namespace
