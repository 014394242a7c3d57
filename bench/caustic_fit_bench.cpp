// The caustic fit of an M2 run as the run modes call it after every frame: a
// run of n frames (10, 30 and 100) on the two caustics of a 1064 nm beam, each
// width off by a 2 % error. Reports fits per second ("fits").
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "morvane/caustic/caustic_fit.h"
#include "morvane/caustic/caustic_start.h"
#include "morvane/caustic/m2_results.h"

namespace {

class Run : public morvane::CausticFrames {
 public:
  // Positions from 100 to 500 mm around waists at 300 and 310 mm, the frame
  // nearest the middle `outlier` times too wide in x when asked.
  explicit Run(int count, double outlier = 1.0) {
    std::mt19937 gen(7);
    std::normal_distribution<double> error(0.0, 0.02);
    m2_.WaveLength = 1064.0;
    m2_.StepsMM = 50;
    m2_.FocalLength = 300 * 50;
    m2_.FittedDivergence = 1;
    for (int i = 0; i < count; ++i) {
      const double z = 100.0 + 400.0 * i / (count - 1);
      const double wx = std::sqrt(0.25 + 16e-6 * (z - 300) * (z - 300)) * (1.0 + error(gen));
      const double wy = std::sqrt(0.16 + 36e-6 * (z - 310) * (z - 310)) * (1.0 + error(gen));
      ZEVHeader& h = headers_.emplace_back();
      h.Quant.ZLocation = z * 50;
      h.Quant.BeamWidth = TDblPoint(wx / 0.005, wy / 0.005);
    }
    headers_[count / 2].Quant.BeamWidth.x *= outlier;
    original_ = headers_;
  }
  ZEVHeader* Header(int frame) override { return &headers_[frame - 1]; }
  morvane::CausticRun Get() { return morvane::CausticRun{*this, m2_, morvane::PixelScales{0.005, 0.005}}; }
  int count() const { return static_cast<int>(headers_.size()); }
  // Takes back the exclusions of the last fit.
  void Reset() { headers_ = original_; }

 private:
  std::vector<ZEVHeader> headers_, original_;
  M2Struct m2_{};
};

void Counts(benchmark::internal::Benchmark* b) { b->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond); }

void CountFits(benchmark::State& state) {
  state.counters["fits"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Both axes: points, start values, refinement, scatter and the results; the
// registry is not read.
void BM_CausticFit(benchmark::State& state) {
  Run run(static_cast<int>(state.range(0)));
  morvane::CausticRun r = run.Get();
  morvane::CausticFit fit;
  M2ResultsStruct results{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(fit.M2Calculation(r, run.count()));
    fit.M2Sigma(r, run.count());
    morvane::FillM2Results(fit.kx, fit.ky, run.count(), r.m2, r.scales, std::nullopt, results);
    benchmark::ClobberMemory();
  }
  CountFits(state);
}
BENCHMARK(BM_CausticFit)->Apply(Counts);

// The whole M2Process, which also rereads its two registry values.
void BM_M2Process(benchmark::State& state) {
  Run run(static_cast<int>(state.range(0)));
  morvane::CausticRun r = run.Get();
  morvane::CausticFit fit;
  M2ResultsStruct results{};
  for (auto _ : state) benchmark::DoNotOptimize(fit.M2Process(r, run.count(), false, results));
  CountFits(state);
}
BENCHMARK(BM_M2Process)->Apply(Counts);

// The end of a run: outlier removal with one frame 50 % too wide (up to six
// refits).
void BM_M2ProcessRemovingOutliers(benchmark::State& state) {
  Run run(static_cast<int>(state.range(0)), 1.5);
  morvane::CausticRun r = run.Get();
  morvane::CausticFit fit;
  M2ResultsStruct results{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(fit.M2Process(r, run.count(), true, results));
    state.PauseTiming();
    run.Reset();
    state.ResumeTiming();
  }
  CountFits(state);
}
BENCHMARK(BM_M2ProcessRemovingOutliers)->Apply(Counts);

}  // namespace
