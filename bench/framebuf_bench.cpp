// Rendering a frame of the frame store into the 8-bit display bitmap, as the
// beam window does for every frame: alone and as the difference with the
// reference or their sum, and the least a render can cost. Reported as frames
// per second, and in read passes over the frame ("passes", read_pass.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_beam.h"
#include "bench/read_pass.h"

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/vector_dispatch.h"

namespace {

using bench_kit::BenchBeam;

// A configuration without a file, a store whose bitmap is side x side, and
// frame 1 (and the reference) filled with a beam-like ramp of 12-bit values.
struct Store {
  explicit Store(int side) : config(nullptr, nullptr, nullptr, "", true), side_(side) {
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
  morvane::FrameView View(int frame) {
    const TFrame<short>* f = store->GetFramePtr(frame);
    return morvane::FrameView{f->p[0], f->Stride, side_, side_, 3};
  }
  TConfig config;
  BenchBeam beam;
  std::unique_ptr<TFrameBuffer> store;
  int side_;
};

// The frame alone at a display scale (magnification x1..x16).
void FrameRenderAt(benchmark::State& state, int scale) {
  const int side = static_cast<int>(state.range(0));
  Store s(side);
  DisplayStruct display = s.config.GetDisplay();
  display.Scale = scale;
  s.config.SetDisplay(display);
  const morvane::FrameView view = s.View(1);
  bench_kit::AgainstPlainPass(
      state, [&] { benchmark::DoNotOptimize(bench_kit::ReadPass(view)); },
      [&] { benchmark::DoNotOptimize(s.store->LoadBitmapBuffer(1, 0)); }, side * side * 1e-6);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 2);
}

void BM_FrameRender(benchmark::State& state) { FrameRenderAt(state, 0); }
BENCHMARK(BM_FrameRender)->Arg(640)->Arg(2048)->Unit(benchmark::kMillisecond)->UseManualTime();

// A row's high bytes, thirty-two pixels at a time in whichever registers the
// level has (the compiler left a plain loop scalar inside the dispatch).
inline void StoreHighBytes(const std::int16_t* in, unsigned char* out, int n) {
  using Words = std::uint16_t __attribute__((vector_size(64)));
  using Bytes = std::uint8_t __attribute__((vector_size(32)));
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    Words w;
    std::memcpy(&w, in + x, sizeof w);
    const Bytes b = __builtin_convertvector(w >> 8, Bytes);
    std::memcpy(out + x, &b, sizeof b);
  }
  for (; x < n; ++x) out[x] = static_cast<unsigned char>(static_cast<std::uint16_t>(in[x]) >> 8);
}

// The least any render does: every pixel read and one byte of it stored in a
// bitmap of the same shape, at the current vector level, with no rule. What
// BM_FrameRender costs beyond this is its rule's.
void BM_FrameRenderFloor(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Store s(side);
  const morvane::FrameView view = s.View(1);
  std::vector<unsigned char> bits(static_cast<std::size_t>(side) * side);
  const auto store_high_bytes = [&] {
    for (int y = 0; y < side; ++y) StoreHighBytes(view.Row(y), bits.data() + static_cast<std::size_t>(y) * side, side);
  };
  bench_kit::AgainstPlainPass(
      state, [&] { benchmark::DoNotOptimize(bench_kit::ReadPass(view)); },
      [&] {
        morvane::DispatchVector(store_high_bytes);
        benchmark::DoNotOptimize(bits.data());
        benchmark::ClobberMemory();
      },
      side * side * 1e-6);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 2);
}
BENCHMARK(BM_FrameRenderFloor)->Arg(640)->Arg(2048)->Unit(benchmark::kMillisecond)->UseManualTime();

// Display scales 1-4: the table's ramp covers fewer of the 16-bit values, and
// the indexes reach past it.
void BM_FrameRenderScale(benchmark::State& state) { FrameRenderAt(state, static_cast<int>(state.range(1))); }
BENCHMARK(BM_FrameRenderScale)
    ->ArgNames({"side", "scale"})
    ->ArgsProduct({{640, 2048}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The difference (display choice 5) and the sum (6) with the reference: two
// frames read, so their floor is two passes of the one-frame yardstick
// ("passes"), and one of the read pass over both ("passes2").
void FrameRenderPair(benchmark::State& state, int beam_display) {
  const int side = static_cast<int>(state.range(0));
  Store s(side);
  const morvane::FrameView view = s.View(1);
  const morvane::FrameView reference = s.View(0);
  bench_kit::AgainstPlainPass(
      state, [&] { benchmark::DoNotOptimize(bench_kit::ReadPass(view)); },
      [&] { benchmark::DoNotOptimize(s.store->LoadBitmapBuffer(1, beam_display)); }, side * side * 1e-6, 0.0,
      [&] { benchmark::DoNotOptimize(bench_kit::ReadPass(view) + bench_kit::ReadPass(reference)); });
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
}

void BM_FrameRenderDifference(benchmark::State& state) { FrameRenderPair(state, 5); }
BENCHMARK(BM_FrameRenderDifference)->Arg(640)->Arg(2048)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FrameRenderSum(benchmark::State& state) { FrameRenderPair(state, 6); }
BENCHMARK(BM_FrameRenderSum)->Arg(640)->Arg(2048)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
