// The per-frame measurement kernels on camera-sized frames: a 12-bit camera
// (three fraction bits) at 640 x 480 and 2048 x 2048, a Gaussian beam with
// photon noise on a dark background of a few counts. Each run reports frames
// per second ("fps") and its time in read passes over the same frame
// ("passes", read_pass.h).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/read_pass.h"

#include "morvane/compute/compute.h"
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

// One frame per size, made once.
const TestFrame& CameraFrame(int cols, int rows) {
  static std::unique_ptr<TestFrame> frames[2];
  std::unique_ptr<TestFrame>& f = frames[cols > 1000 ? 1 : 0];
  if (!f) {
    f = std::make_unique<TestFrame>(cols, rows, 3);
    f->Fill(4);  // dark level
    f->AddGaussian(GaussianBeam{cols * 0.47, rows * 0.52, cols * 0.09, cols * 0.06, 25, 3000});
    f->AddShotNoise(3);
  }
  return *f;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMicrosecond)->UseManualTime();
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

// The plain pass alone, for reference.
void BM_ReadPass(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  AgainstReadPass(state, f, [&] { benchmark::DoNotOptimize(bench_kit::ReadPass(f.view())); });
}
BENCHMARK(BM_ReadPass)->Apply(Sizes);

// Sizes, and at 2048 x 2048 the passes shared among 1 and 4 threads.
void SizesAndThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cols", "rows", "threads"})
      ->Args({640, 480, 1})
      ->Args({2048, 2048, 1})
      ->Args({2048, 2048, 4})
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime();
}

void BM_ComputeHistograms(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Work w;
  w.SetThreads(static_cast<int>(state.range(2)));
  const ComputationsStruct comp = morvane::DefaultComputationsStruct();
  AgainstReadPass(state, f, [&] { benchmark::DoNotOptimize(testing_kit::MeasureBasics(f, comp, w)); });
}
BENCHMARK(BM_ComputeDefaultStages)->Apply(SizesAndThreads);

// The first stages in beam axes: the angle and the moments pass.
void BM_ComputeBeamAxesStages(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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

// A copy of the frame with `pitch` pixels from one row to the next (2048, as
// the frame store keeps its rows, or the frame's own).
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

// The whole level table the top hat's factor needs, counted after a frame-sums
// pass (which forgets the last count), against that pass alone: pitch 0 for
// the compact test frame, 2048 for rows a page apart as in the frame store.
void BM_CountLevelTable(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const PitchedFrame pitched(f, state.range(2) > 0 ? static_cast<int>(state.range(2)) : f.view().stride);
  const morvane::FrameView& view = pitched.view();
  Work w;
  w.SetAperture(view);
  POINT peak, valley;
  const bool count = state.range(3) != 0;
  AgainstReadPass(state, f, [&] {
    morvane::Histograms(view, w.frame_sums(), 0, peak, valley);
    if (count) w.frame_sums().CountLevelsFrom(view, w.frame_sums().valley_level());
    benchmark::DoNotOptimize(w.frame_sums().LevelCounts());
  });
}
BENCHMARK(BM_CountLevelTable)
    ->ArgNames({"cols", "rows", "pitch", "count"})
    ->ArgsProduct({{640}, {480}, {0, 2048}, {0, 1}})
    ->Args({2048, 2048, 0, 0})
    ->Args({2048, 2048, 0, 1})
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
    ->ArgsProduct({{640}, {480}, {0, 10, 45}})
    ->ArgsProduct({{2048}, {2048}, {0, 10, 45}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The knife edge in beam axes on the frame laid out as the frame store keeps
// it (rows 2048 pixels apart, each 640-pixel row on a page of its own), against
// the read pass over the compact frame as BM_ComputeFrame measures it.
void BM_KnifeBeamAxesInStore(benchmark::State& state) {
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const PitchedFrame store(f, morvane::kMaxFrameCols);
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
  const TestFrame& f = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
    ->ArgNames({"cols", "rows", "settings", "threads"})
    ->ArgsProduct({{640}, {480}, {0, 1, 2}, {1}})
    ->ArgsProduct({{2048}, {2048}, {0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
