// The per-frame measurement kernels on camera-sized frames at 640 x 480 and
// 2048 x 2048: a 12-bit camera (three fraction bits) and three kinds of
// frame ("frame"): 0 a synthetic Gaussian beam with photon noise on a dark
// background of a few counts, 1 the simulated bench's default frame and 2 the
// automatic M² run's bench frame (bench_frames.h: a small beam on a dark
// field). Each run reports frames per second ("fps") and its time in read
// passes over the same frame ("passes", with the read pass's GB/s,
// read_pass.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/bench_frames.h"
#include "bench/read_pass.h"

#include "morvane/compute/compute.h"
#include "morvane/frame_store/frame_memory.h"
#include "morvane/lib/row_workers.h"
#include "morvane/measure/gauss_fit.h"
#include "morvane/measure/knife_edge.h"
#include "morvane/measure/tophat.h"
#include "platform/win/windows.h"
#include "testing/morvane/beam_frames.h"
#include "testing/morvane/frame_store_fake.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::TestFrame;
using testing_kit::Work;

enum FrameKind { kSynthetic, kBench, kBenchM2 };

// One frame per size and kind, made once.
const TestFrame& CameraFrame(int cols, int rows, int kind = kSynthetic) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<TestFrame>> frames;
  std::unique_ptr<TestFrame>& f = frames[{cols, rows, kind}];
  if (!f) {
    if (kind == kSynthetic) {
      f = std::make_unique<TestFrame>(cols, rows, 3);
      f->Fill(4);  // dark level
      f->AddGaussian(GaussianBeam{cols * 0.47, rows * 0.52, cols * 0.09, cols * 0.06, 25, 3000});
      f->AddShotNoise(3);
    } else {
      f = bench_kit::BenchFrame(kind == kBench ? bench_kit::BenchRun::kDefault : bench_kit::BenchRun::kM2, cols, rows);
    }
  }
  return *f;
}

const TestFrame& FrameOf(const benchmark::State& state, int kind_arg) {
  return CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(kind_arg)));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cols", "rows", "frame"})
      ->ArgsProduct({{640}, {480}, {kSynthetic, kBench, kBenchM2}})
      ->ArgsProduct({{2048}, {2048}, {kSynthetic, kBench, kBenchM2}})
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
}

void CountFrames(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Runs `routine` against a read pass over the frame.
template <class Routine>
void AgainstReadPass(benchmark::State& state, const TestFrame& f, Routine&& routine) {
  const morvane::FrameView view = f.view();
  bench_kit::AgainstPlainPass(
      state, [&] { benchmark::DoNotOptimize(bench_kit::ReadPass(view)); }, routine, f.cols() * f.rows() * 1e-6);
  CountFrames(state);
}

// The yardstick checked: the read pass, a pass that only loads the same
// pixels, and memcpy of them, each timed in turn in every iteration (the
// read pass's time is the iteration's) after an untimed read, so that the
// first of them meets the frame in the caches as the others do. GB/s of each
// and the read pass's time over the others' ("read_vs_load" near 1: it runs
// at load speed).
void BM_ReadPass(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const morvane::FrameView view = f.view();
  const std::size_t bytes = static_cast<std::size_t>(f.cols()) * f.rows() * sizeof(std::int16_t);
  std::vector<std::int16_t> compact(static_cast<std::size_t>(f.cols()) * f.rows()), copy(compact.size());
  for (int y = 0; y < f.rows(); ++y)
    std::memcpy(&compact[static_cast<std::size_t>(y) * f.cols()], view.Row(y), bytes / f.rows());
  const morvane::FrameView compact_view{compact.data(), f.cols(), f.rows(), f.cols(), 3};
  using Clock = std::chrono::steady_clock;
  std::vector<double> read, load, copied;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench_kit::ReadPass(compact_view));
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(bench_kit::ReadPass(compact_view));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(bench_kit::LoadPass(compact_view));
    const auto t2 = Clock::now();
    std::memcpy(copy.data(), compact.data(), bytes);
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    read.push_back(std::chrono::duration<double>(t1 - t0).count());
    load.push_back(std::chrono::duration<double>(t2 - t1).count());
    copied.push_back(std::chrono::duration<double>(t3 - t2).count());
    state.SetIterationTime(read.back());
  }
  const double r = bench_kit::Median(read), l = bench_kit::Median(load), c = bench_kit::Median(copied);
  state.counters["read_GBs"] = bytes / r * 1e-9;
  state.counters["load_GBs"] = bytes / l * 1e-9;
  state.counters["memcpy_GBs"] = bytes / c * 1e-9;
  state.counters["read_vs_load"] = r / l;
  state.counters["read_vs_memcpy"] = r / c;
  CountFrames(state);
}
BENCHMARK(BM_ReadPass)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMicrosecond)->UseManualTime();

// Sizes, and at 2048 x 2048 the passes shared among 1 and 4 threads.
void SizesAndThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cols", "rows", "threads", "frame"})
      ->ArgsProduct({{640}, {480}, {1}, {kSynthetic, kBench, kBenchM2}})
      ->ArgsProduct({{2048}, {2048}, {1, 4}, {kSynthetic, kBench, kBenchM2}})
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
}

// The read pass itself shared among `threads` row workers, in chunks of rows
// as the frame passes share theirs: what the threads can give a pass that
// only reads, on the machine as it is loaded at the time (its "passes" is
// 1 / the speed-up), beside which the speed-ups of the passes below are read.
void BM_ReadPassShared(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 3);
  const morvane::FrameView view = f.view();
  morvane::RowWorkers workers(static_cast<int>(state.range(2)));
  AgainstReadPass(state, f, [&] {
    workers.Wake();  // as a frame's measurement starts
    workers.RunChunks(view.n_rows, 32, [&](int, int begin, int end) {
      morvane::FrameView rows = view;
      rows.pixels = view.Row(begin);
      rows.n_rows = end - begin;
      benchmark::DoNotOptimize(bench_kit::ReadPass(rows));
    });
  });
}
BENCHMARK(BM_ReadPassShared)
    ->ArgNames({"cols", "rows", "threads", "frame"})
    ->Args({2048, 2048, 1, kSynthetic})
    ->Args({2048, 2048, 4, kSynthetic})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

void BM_ComputeHistograms(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 3);
  Work w;
  w.SetThreads(static_cast<int>(state.range(2)));
  w.SetAperture(f.view());
  POINT peak, valley;
  AgainstReadPass(state, f,
                  [&] { benchmark::DoNotOptimize(morvane::Histograms(f.view(), w.frame_sums(), 0, peak, valley)); });
}
BENCHMARK(BM_ComputeHistograms)->Apply(SizesAndThreads);

// What Compute does with the default settings: whole-frame spans, frame sums,
// quantitative results, 4-sigma widths in image axes.
void BM_ComputeDefaultStages(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 3);
  Work w;
  w.SetThreads(static_cast<int>(state.range(2)));
  const ComputationsStruct comp = morvane::DefaultComputationsStruct();
  AgainstReadPass(state, f, [&] { benchmark::DoNotOptimize(testing_kit::MeasureBasics(f, comp, w)); });
}
BENCHMARK(BM_ComputeDefaultStages)->Apply(SizesAndThreads);

// The first stages in beam axes: the angle and the moments pass.
void BM_ComputeBeamAxesStages(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 2);
  Work w;
  ComputationsStruct comp = morvane::DefaultComputationsStruct();
  comp.Ellip = true;
  AgainstReadPass(state, f, [&] { benchmark::DoNotOptimize(testing_kit::MeasureBasics(f, comp, w)); });
}
BENCHMARK(BM_ComputeBeamAxesStages)->Apply(Sizes);

// Each later stage alone, after the default stages.
enum Stage { kKnifeImage, kKnifeBeam, kGaussWhole, kGaussProfiles, kTophatAbove, kTophatWhole };

void BM_ComputeStage(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Work w;
  ComputationsStruct comp = morvane::DefaultComputationsStruct();
  const auto stage = static_cast<Stage>(state.range(2));
  comp.Ellip = stage == kKnifeBeam;
  const testing_kit::Measured m = testing_kit::MeasureBasics(f, comp, w);
  AgainstReadPass(state, f, [&] {
    ResultsStruct r = m.results;
    switch (stage) {
      case kKnifeImage:
      case kKnifeBeam:
        morvane::KnifeEdge(f.view(), 0, w.frame_sums(), comp, r);
        break;
      case kGaussWhole:
      case kGaussProfiles:
        morvane::GaussFit(f.view(), w.yxx.data(),
                          stage == kGaussWhole ? morvane::gauss_method::kWholeBeam : morvane::gauss_method::kProfiles,
                          r);
        break;
      case kTophatAbove:
      case kTophatWhole:
        morvane::Tophat(f.view(), 0, w.frame_sums(), m.marks.Clip,
                        stage == kTophatAbove ? morvane::tophat_method::kAboveClip : morvane::tophat_method::kAperture,
                        ApertureStruct{}, r);
        break;
    }
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_ComputeStage)
    ->ArgNames({"cols", "rows", "stage"})
    ->ArgsProduct({{640}, {480}, {kKnifeImage, kKnifeBeam, kGaussWhole, kGaussProfiles, kTophatAbove, kTophatWhole}})
    ->ArgsProduct({{2048}, {2048}, {kKnifeImage, kKnifeBeam, kGaussWhole, kGaussProfiles, kTophatAbove, kTophatWhole}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// Pixels from one row to the next in the frame store.
constexpr int kStorePitch = static_cast<int>(morvane::FrameRowStride(morvane::kFrameCols, sizeof(short)));

// A copy of the frame with `pitch` pixels from one row to the next (as the
// frame store keeps its rows, or the frame's own).
class PitchedFrame {
 public:
  PitchedFrame(const TestFrame& f, int pitch) : pixels_(static_cast<std::size_t>(pitch) * f.rows()) {
    for (int y = 0; y < f.rows(); ++y) {
      for (int x = 0; x < f.cols(); ++x) pixels_[static_cast<std::size_t>(y) * pitch + x] = f.raw(x, y);
    }
    view_ = morvane::FrameView{pixels_.data(), pitch, f.rows(), f.cols(), f.pixel_bits_fraction()};
  }
  const morvane::FrameView& view() const { return view_; }

 private:
  std::vector<std::int16_t> pixels_;
  morvane::FrameView view_;
};

// The whole level table the top hat's factor needs: count 1 counted after a
// frame-sums pass (which forgets the last count), 2 counted by the pass as it
// reads (as the chain asks for it), against the pass alone (0): pitch 0 for
// the compact test frame, kStorePitch for rows as far apart as in the frame
// store.
void BM_CountLevelTable(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 4);
  const PitchedFrame pitched(f, state.range(2) > 0 ? static_cast<int>(state.range(2)) : f.view().stride);
  const morvane::FrameView& view = pitched.view();
  Work w;
  w.SetAperture(view);
  POINT peak, valley;
  const auto count = state.range(3);
  morvane::FrameSumsRequest request;
  request.level_table = count == 2;
  AgainstReadPass(state, f, [&] {
    morvane::Histograms(view, w.frame_sums(), 0, peak, valley, request);
    if (count == 1) w.frame_sums().CountLevelsFrom(view, w.frame_sums().valley_level());
    benchmark::DoNotOptimize(w.frame_sums().LevelCounts());
  });
}
BENCHMARK(BM_CountLevelTable)
    ->ArgNames({"cols", "rows", "pitch", "count", "frame"})
    ->ArgsProduct({{640}, {480}, {0, kStorePitch}, {0, 1, 2}, {kSynthetic, kBench, kBenchM2}})
    ->ArgsProduct({{2048}, {2048}, {0}, {0, 1, 2}, {kSynthetic, kBench, kBenchM2}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The knife edge in beam axes at a given angle (the frame's beam lies at 25
// degrees): near the image axes and the diagonals its second sweep takes the
// columns in long runs, between them pixel by pixel.
// The default stages measured in beam axes, for the knife edge to follow.
struct InBeamAxes {
  explicit InBeamAxes(const TestFrame& f)
      : comp(BeamAxesComputations()), measured(testing_kit::MeasureBasics(f, comp, w)) {}
  static ComputationsStruct BeamAxesComputations() {
    ComputationsStruct comp = morvane::DefaultComputationsStruct();
    comp.Ellip = true;
    return comp;
  }
  Work w;
  const ComputationsStruct comp;
  const testing_kit::Measured measured;
};

void BM_KnifeBeamAxesAt(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  InBeamAxes axes(f);
  AgainstReadPass(state, f, [&] {
    ResultsStruct r = axes.measured.results;
    r.Ellip.Rotation = static_cast<double>(state.range(2));
    morvane::KnifeEdge(f.view(), 0, axes.w.frame_sums(), axes.comp, r);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_KnifeBeamAxesAt)
    ->ArgNames({"cols", "rows", "degrees"})
    ->ArgsProduct({{640}, {480}, {0, 10, 20, 30, 45}})
    ->ArgsProduct({{2048}, {2048}, {0, 10, 20, 30, 45}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The knife edge in beam axes on the frame laid out as the frame store keeps
// it (rows FrameRowStride pixels apart, a 640-pixel row's worth in each), against
// the read pass over the compact frame as BM_ComputeFrame measures it.
void BM_KnifeBeamAxesInStore(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 2);
  const PitchedFrame store(f, kStorePitch);
  InBeamAxes axes(f);
  AgainstReadPass(state, f, [&] {
    ResultsStruct r = axes.measured.results;
    morvane::KnifeEdge(store.view(), 0, axes.w.frame_sums(), axes.comp, r);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_KnifeBeamAxesInStore)->Apply(Sizes);

// The whole measurement of one frame through the computations object, as the
// program runs it: Compute, then the stage messages relayed back from the MDI
// client's queue until the frame is complete. Frames are allocated at 2048 x
// 2048 like the frame store's. Settings: 0 the defaults (4-sigma widths, no
// aperture, optional stages off); 1 the 90/10 knife edge with the Gaussian fit
// and the top hat; 2 in beam axes, with the automatic aperture, the Gaussian
// fit, the top hat and the divergence. `threads` share the passes over frames
// of a megapixel and more (the read pass beside them runs on one).
class BenchClient : public morvane::MDIClientServices {
 public:
  BenchClient() {
    WNDCLASS window_class{};
    window_class.lpfnWndProc = DefWindowProc;
    window_class.lpszClassName = "ComputeBenchClient";
    RegisterClass(&window_class);
    window_ = CreateWindow("ComputeBenchClient", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~BenchClient() override { DestroyWindow(window_); }
  HWND ClientHandle() const override { return window_; }

 private:
  HWND window_ = nullptr;
};

class BenchComputations : public TComputations {
 public:
  using TComputations::TComputations;
  ComputationsStruct& comp() { return Comp; }
  void SetThreads(int threads) { Work->SetThreads(threads); }
};

void BM_ComputeFrame(benchmark::State& state) {
  const TestFrame& f = FrameOf(state, 4);
  BenchClient client;
  TConfig config(&client, nullptr, nullptr, "", /*noInit=*/true);
  ApertureStruct aperture = morvane::DefaultApertureStruct();
  aperture.AutoAperture = state.range(2) == 2;
  config.SetAperture(aperture);
  config.SetComputations(morvane::DefaultComputationsStruct());
  testing_kit::FakeFrameStore frames(&config);
  frames.Load(1, f, morvane::kMaxFrameRows);
  BenchComputations compute(&config, &frames);
  compute.SetThreads(static_cast<int>(state.range(3)));
  if (state.range(2) >= 1) {
    compute.comp().BeamWidthMethod = 1;
    compute.comp().Gauss = true;
    compute.comp().Tophat = true;
  }
  if (state.range(2) == 2) {
    compute.comp().Ellip = true;
    compute.comp().Divergence = true;
  }
  MSG msg;
  const HWND window = client.ClientHandle();
  AgainstReadPass(state, f, [&] {
    compute.Compute(1, false);
    while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) {
      TEventHandler::TEventInfo info(msg.message);
      if (compute.Find(info)) compute.Dispatch(info, msg.wParam, msg.lParam);
    }
  });
}
BENCHMARK(BM_ComputeFrame)
    ->ArgNames({"cols", "rows", "settings", "threads", "frame"})
    ->ArgsProduct({{640}, {480}, {0, 1, 2}, {1}, {kSynthetic, kBench, kBenchM2}})
    ->ArgsProduct({{2048}, {2048}, {0, 1, 2}, {1, 4}, {kSynthetic, kBench, kBenchM2}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
