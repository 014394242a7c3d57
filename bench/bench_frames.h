// The simulated bench's frames for the benchmarks, made by its own renderer
// (sim/frame_render.h) as its board fills a buffer: a small beam on a dark
// field of a few counts with read noise, 12-bit pixels in 16-bit words, rows
// from the bottom of the sensor. Two benches: the program's default one
// (beam-sim.ini's defaults) and the one of the automatic M² run's benchmark
// (a narrow beam converging on a waist beyond the table's start).
//
//   std::vector<std::uint16_t> words(cols * rows);
//   bench_kit::RenderBench(bench_kit::BenchRun::kDefault, cols, rows, 1, words.data());
//   auto frame = bench_kit::BenchFrame(bench_kit::BenchRun::kM2, 640, 480);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/beam_model.h"
#include "sim/bench_settings.h"
#include "sim/frame_render.h"
#include "testing/morvane/beam_frames.h"

namespace bench_kit {

enum class BenchRun { kDefault, kM2 };

inline const char* BenchRunName(BenchRun run) { return run == BenchRun::kDefault ? "bench" : "bench_m2"; }

inline sim::BenchSettings BenchSettingsOf(BenchRun run) {
  sim::BenchSettings s;
  if (run == BenchRun::kM2) {
    s.beam.x = {1.3, 50.0, 95.0};
    s.beam.y = s.beam.x;
    s.bench.table_position_mm = 50.0;
    s.beam.power = 4000.0 * 3.14159265 * 45.0 * 45.0 / 2.0;
  }
  return s;
}

// One buffer of `cols` x `rows` 16-bit words of a camera of that size, as
// the board delivers it; `seed` picks the frame's noise.
inline void RenderBench(BenchRun run, int cols, int rows, std::uint64_t seed, std::uint16_t* words) {
  const sim::BenchSettings bench = BenchSettingsOf(run);
  const sim::CaptureGeometry geometry{cols, rows, 0, 0, 0, false};
  sim::Exposure exposure;
  exposure.spot = sim::SpotAt(bench.beam, bench.camera.pixel_pitch_um, bench.bench.table_position_mm);
  exposure.read_noise = bench.camera.read_noise;
  exposure.max_value = 4095;
  exposure.seed = seed;
  sim::RenderCapture(geometry, cols, rows, exposure, reinterpret_cast<std::byte*>(words));
}

// The same frame as the pixel processor leaves it with no correction: counts
// with three fraction bits, the top row first.
inline std::unique_ptr<testing_kit::TestFrame> BenchFrame(BenchRun run, int cols, int rows) {
  std::vector<std::uint16_t> words(static_cast<std::size_t>(cols) * rows);
  RenderBench(run, cols, rows, 1, words.data());
  auto frame = std::make_unique<testing_kit::TestFrame>(cols, rows, 3);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) frame->SetCounts(x, rows - 1 - y, words[static_cast<std::size_t>(y) * cols + x]);
  }
  return frame;
}

}  // namespace bench_kit
