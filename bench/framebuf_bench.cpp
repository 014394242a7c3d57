// Rendering a frame of the frame store into the 8-bit display bitmap, as the
// beam window does for every frame: alone and as the difference with the
// reference. Reported as frames per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"

namespace {

class BenchBeam : public morvane::BeamServices {
 public:
  DisplayStruct GetDisplay() const override { return display; }
  void SetDisplay(const DisplayStruct& settings) override { display = settings; }
  int GetScaleBase() const override { return 0; }
  const RGBQUAD* GetColorTable() const override { return colours; }
  DisplayStruct display{};
  RGBQUAD colours[256] = {};
};

// A configuration without a file, a store whose bitmap is side x side, and
// frame 1 (and the reference) filled with a beam-like ramp of 12-bit values.
struct Store {
  explicit Store(int side) : config(nullptr, nullptr, nullptr, "", true) {
    config.Camera.PixelBits = 12;
    config.Capture.MaxHorizontal = side;
    config.Capture.MaxVertical = side;
    config.Capture.CaptureSize = POINT{side, side};
    config.SetActiveBeam(&beam);
    store = std::make_unique<TFrameBuffer>(&config);
    config.SetFrameBuffer(store.get());
    config.SetMaxNumberFrames(1);
    for (int frame : {1, 0}) {
      ZEVHeader header = *store->GetInfo(1);
      header.Capture.CaptureSize = POINT{side, side};
      store->SetFrameHeader(frame, header);
      TFrame<short>* target = store->GetFramePtr(frame);
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) target->p[y][x] = static_cast<short>(((x * 7 + y * 3) & 4095) << 3);
      }
    }
    store->MakeLUT();
  }
  ~Store() { store.reset(); }
  TConfig config;
  BenchBeam beam;
  std::unique_ptr<TFrameBuffer> store;
};

void BM_FrameRender(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Store s(side);
  for (auto _ : state) benchmark::DoNotOptimize(s.store->LoadBitmapBuffer(1, 0));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 2);
}
BENCHMARK(BM_FrameRender)->Arg(640)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_FrameRenderDifference(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Store s(side);
  for (auto _ : state) benchmark::DoNotOptimize(s.store->LoadBitmapBuffer(1, 5));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_FrameRenderDifference)->Arg(640)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
