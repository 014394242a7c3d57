// The pixel processor per variant, as the capture object runs it for every
// captured buffer (DoProcess), at 640 x 480 and 2048 x 2048. Reported as bytes
// of driver buffer read per second: goal 2 GB/s for the plain variants on one
// core, never below 0.5 GB/s. Smoothing, chop and the noise threshold read a
// frame of 16-bit pixels.
//
// The kernels run their AVX2 build where the processor has it; with
// PROCESS_BENCH_BASELINE=1 in the environment they run the baseline build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/process/process.h"
#include "morvane/process/vector_level.h"

namespace {

// Measures the pixel processor on synthetic driver buffers. A Rig assembles the configuration,
// frame store, two filled buffers and the processor, with a Setup choosing the corrections; this
// beam class supplies only display settings and a zeroed colour table. Single and Result push
// buffers through DoProcess, while the smoothing, chop and noise threshold benchmarks call other
// processor methods on frames prepared beforehand. The vector level is chosen during static
// initialisation, before any benchmark runs.
class BenchBeam : public morvane::BeamServices {
 public:
  DisplayStruct GetDisplay() const override { return display; }
  void SetDisplay(const DisplayStruct& settings) override { display = settings; }
  int GetScaleBase() const override { return 0; }
  const RGBQUAD* GetColorTable() const override { return colours; }
  DisplayStruct display{};
  RGBQUAD colours[256] = {};
};

// Only the side effect of the initialiser matters, hence the unused constant. Any value that is
// non-empty and does not begin with 0 selects the baseline, so "yes" works like "1".
[[maybe_unused]] const bool kBaselineChosen = [] {
  const char* baseline = std::getenv("PROCESS_BENCH_BASELINE");
  if (!baseline || *baseline == '\0' || *baseline == '0') return false;
  morvane::process::SetVectorLevel(morvane::process::VectorLevel::kBaseline);
  return true;
}();

// Byte boards deliver one byte per pixel with 8 significant bits, word boards two bytes with 12.
enum Board { kByteBoard, kWordBoard };

// What a variant needs besides the buffer.
struct Setup {
  bool bitmap = false;
  bool calibration = false;
  bool reference = false;
  bool gain = false;
  double gamma = 1.0;
  // Switches the capture method and also sends the result to frame -3 instead of frame 1.
  bool live = false;
  bool average = false;
  bool summing = false;
  // Has to match the number of captures that Result is asked to run, as in BM_ProcessSum4.
  int summing_frames = 1;
  int convolution = 0;
};

// A configuration without a file, a store with a bitmap of the frame's size,
// two driver buffers of a beam-like 12-bit (or 8-bit) picture, frame 1 and
// the correction frames described as one capture window.
struct Rig {
  Rig(Board board, int width, int height, const Setup& setup)
      : config(nullptr, nullptr, nullptr, "", true), width(width), height(height) {
    const int bits = board == kByteBoard ? 8 : 12;
    config.Misc.FrameGrabberModel = board == kByteBoard ? 300 : 400;
    config.Camera.PixelBits = bits;
    config.Camera.Gamma = setup.gamma;
    config.Capture.MaxHorizontal = width;
    config.Capture.MaxVertical = height;
    config.Capture.CaptureSize = POINT{width, height};
    beam.display.BeamView2D = true;
    config.SetActiveBeam(&beam);
    store = std::make_unique<TFrameBuffer>(&config);
    config.SetFrameBuffer(store.get());
    // Frame 1 takes the results; frame 2 serves as the calibration frame or as the second frame in
    // smoothing.
    config.SetMaxNumberFrames(2);
    store->MakeLUT();

    // The fixed seed repeats the same picture in every run. One generator serves both buffers, so
    // their noise differs.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(0, 15);
    const int top = (1 << bits) - 1;
    for (auto& buffer : buffers) {
      buffer.assign(morvane::kCaptureBufferValues, 0);
      // The byte board packs its pixels into the same storage, seen as bytes, and fills only half
      // as much of it.
      auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int dx = x - width / 2;
          const int dy = y - height / 2;
          // Squared distance from the centre, scaled so that 64 falls at about a quarter of the
          // width. At width 640 and 80 pixels from the centre, 6400 * 64 / 25601 gives 15, and a
          // 12-bit pixel becomes 4095 * 49 / 64 = 3135 before noise. The added 1 keeps the divisor
          // above zero.
          const int r2 = (dx * dx + dy * dy) * 64 / (width * width / 16 + 1);
          // The background holds noise of 0 to 15 alone; the cap keeps the bright centre within
          // the board's bit depth.
          const int v = std::min(top, (r2 < 64 ? top * (64 - r2) / 64 : 0) + noise(rng));
          const std::size_t i = static_cast<std::size_t>(y) * width + x;
          if (board == kByteBoard) {
            bytes[i] = static_cast<unsigned char>(v);
          } else {
            buffer[i] = static_cast<std::uint16_t>(v);
          }
        }
      }
    }
    for (int i = 0; i < 2; ++i)
      config.SetCaptureBuffer(i, reinterpret_cast<unsigned char*>(buffers[i].data()), nullptr);

    ZEVHeader header = *store->GetInfo(1);
    header.Capture.CaptureSize = POINT{width, height};
    header.Camera.PixelBits = bits;
    // Places the pixel's top bit just below the sign bit of a short: 12 bits leave 3 fraction bits
    // (4095 << 3 = 32760), 8 bits leave 7 (255 << 7 = 32640).
    header.PixelBitsFraction = 15 - bits;
    store->SetFrameHeader(1, header);
    store->SetFrameHeader(2, header);
    if (setup.live) store->SetFrameHeader(-3, header);
    if (setup.reference) {
      store->SetFrameHeader(0, header);
      // In frame units, fraction bits included: 40 is 5 counts of a 12-bit pixel.
      Fill(0, 40);
    }
    if (setup.gain) {
      *store->GetInfo(-1) = header;
      // Slightly above 1 << PixelBitsFraction: 11 against 8 for 12-bit pixels, 131 against 128 for
      // 8-bit ones.
      Fill(-1, (1 << header.PixelBitsFraction) + 3);
    }
    if (setup.calibration) {
      // 24 is 3 counts of a 12-bit pixel. The frame is filled before it is named as the
      // calibration frame.
      Fill(2, 24);
      store->SetCalibrationFrame(2);
    }

    CaptureStruct capture = config.GetCapture();
    capture.CaptureMethod = setup.live ? 3 : 0;
    capture.GainCorrect = setup.gain;
    capture.ReferenceSubtract = setup.reference;
    capture.Average = setup.average;
    capture.Summing = setup.summing;
    capture.SummingFrames = setup.summing_frames;
    capture.Convolution = setup.convolution;
    config.Capture = capture;  // directly: the setters hold several of these off
    // Created last, when the configuration, the buffers and the frame headers are complete.
    if (board == kByteBoard) {
      process = std::make_unique<TProcess>(&config, store.get());
    } else {
      process = std::make_unique<TProcess45>(&config, store.get());
    }
    make_bitmap = setup.bitmap;
    frame = setup.live ? -3 : 1;
  }
  // The processor goes first because it was given a raw pointer to the store; the configuration, a
  // member, outlives both.
  ~Rig() {
    process.reset();
    store.reset();
  }

  // Writes the value as it stands, with no shift for fraction bits, and only within the capture
  // window.
  void Fill(int index, short value) {
    TFrame<short>* target = store->GetFramePtr(index);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) target->p[y][x] = value;
  }

  // The count is the number of captures still to come, so 0 marks the last one of a result. The
  // flag is passed as a local copy, which leaves make_bitmap unchanged for the next call whatever
  // happens to it.
  bool Capture(int buffer, int count, bool first) {
    bool bitmap = make_bitmap;
    return process->DoProcess(buffer, frame, count, first, bitmap);
  }

  TConfig config;
  BenchBeam beam;
  std::unique_ptr<TFrameBuffer> store;
  std::vector<std::uint16_t> buffers[2];
  std::unique_ptr<TProcess> process;
  int width;
  int height;
  bool make_bitmap = false;
  int frame = 1;
};

int Width(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
int Height(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

void Report(benchmark::State& state, std::int64_t bytes_per_iteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes_per_iteration);
}

// One capture per result.
void Single(benchmark::State& state, Board board, const Setup& setup) {
  Rig rig(board, Width(state), Height(state), setup);
  int buffer = 0;
  for (auto _ : state) {
    // First and last at once: every iteration is a complete result from a single capture, and the
    // two buffers take turns.
    benchmark::DoNotOptimize(rig.Capture(buffer, 0, true));
    buffer ^= 1;
  }
  // Starting from a 64-bit value keeps the whole product in 64 bits. A 640 x 480 frame counts
  // 307,200 bytes on the byte board and twice that on the word board.
  Report(state, std::int64_t{rig.width} * rig.height * (board == kByteBoard ? 1 : 2));
}

// Whole results of `captures` captures each.
void Result(benchmark::State& state, const Setup& setup, int captures) {
  Rig rig(kWordBoard, Width(state), Height(state), setup);
  for (auto _ : state) {
    // For four captures the buffers run 0, 1, 0, 1 and the counts 3, 2, 1, 0, with first set only
    // on the opening one. One iteration is thus a whole result, and its bytes cover all the
    // captures.
    for (int i = 0; i < captures; ++i) benchmark::DoNotOptimize(rig.Capture(i & 1, captures - 1 - i, i == 0));
  }
  Report(state, std::int64_t{rig.width} * rig.height * 2 * captures);
}

void BM_ProcessRaw8(benchmark::State& state) { Single(state, kByteBoard, Setup{.live = true}); }
void BM_ProcessRaw16(benchmark::State& state) { Single(state, kWordBoard, Setup{.live = true}); }
void BM_ProcessNone8(benchmark::State& state) { Single(state, kByteBoard, Setup{}); }
void BM_ProcessNone16(benchmark::State& state) { Single(state, kWordBoard, Setup{}); }
void BM_ProcessNone8Bitmap(benchmark::State& state) { Single(state, kByteBoard, Setup{.bitmap = true}); }
void BM_ProcessNone16Bitmap(benchmark::State& state) { Single(state, kWordBoard, Setup{.bitmap = true}); }
void BM_ProcessSubtract16(benchmark::State& state) {
  Single(state, kWordBoard, Setup{.calibration = true, .reference = true});
}
void BM_ProcessSubtract16Bitmap(benchmark::State& state) {
  Single(state, kWordBoard, Setup{.bitmap = true, .reference = true});
}
void BM_ProcessGain16(benchmark::State& state) { Single(state, kWordBoard, Setup{.gain = true}); }
void BM_ProcessGamma16(benchmark::State& state) { Single(state, kWordBoard, Setup{.gamma = 2.2}); }
// Reference, gain, gamma and bitmap together, so one pass carries several corrections at once.
void BM_ProcessOther16Bitmap(benchmark::State& state) {
  Single(state, kWordBoard, Setup{.bitmap = true, .calibration = false, .reference = true, .gain = true, .gamma = 2.2});
}
void BM_ProcessOther8Bitmap(benchmark::State& state) {
  Single(state, kByteBoard, Setup{.bitmap = true, .reference = true, .gain = true, .gamma = 2.2});
}
void BM_ProcessAverage4(benchmark::State& state) { Result(state, Setup{.average = true}, 4); }
void BM_ProcessAverage3(benchmark::State& state) { Result(state, Setup{.average = true}, 3); }
void BM_ProcessSum4(benchmark::State& state) { Result(state, Setup{.summing = true, .summing_frames = 4}, 4); }
void BM_ProcessAverage4Bitmap(benchmark::State& state) {
  Result(state, Setup{.bitmap = true, .gamma = 2.2, .average = true}, 4);
}

void Smooth(benchmark::State& state, int kernel) {
  Rig rig(kWordBoard, Width(state), Height(state), Setup{.convolution = kernel});
  // One untimed capture puts a picture in frame 1 before smoothing starts; the kernel number
  // reaches the processor through the capture settings.
  rig.Capture(0, 0, true);
  for (auto _ : state) rig.process->Convolute(2, 1);
  Report(state, std::int64_t{rig.width} * rig.height * 2);
}
void BM_ProcessSmooth1(benchmark::State& state) { Smooth(state, 1); }
void BM_ProcessSmooth2(benchmark::State& state) { Smooth(state, 2); }
void BM_ProcessSmooth3(benchmark::State& state) { Smooth(state, 3); }
void BM_ProcessSmooth4(benchmark::State& state) { Smooth(state, 4); }
void BM_ProcessSmooth5(benchmark::State& state) { Smooth(state, 5); }

void BM_ProcessChop(benchmark::State& state) {
  Rig rig(kWordBoard, Width(state), Height(state), Setup{});
  for (auto _ : state) {
    // Every pass has negative pixels to chop; refilling them is not timed.
    state.PauseTiming();
    rig.Fill(1, -7);
    state.ResumeTiming();
    rig.process->ChopNegativePixels(1);
  }
  Report(state, std::int64_t{rig.width} * rig.height * 2);
}

void BM_ProcessNoiseThreshold(benchmark::State& state) {
  Rig rig(kWordBoard, Width(state), Height(state), Setup{.average = true});
  // Two untimed captures, with counts 1 and 0, complete an average in frame 1, so the loop times
  // only the aperture call.
  rig.Capture(0, 1, true);
  rig.Capture(1, 0, false);
  for (auto _ : state) benchmark::DoNotOptimize(rig.process->DoProcessAperture(1, -4));
  Report(state, std::int64_t{rig.width} * rig.height * 2);
}

// The two arguments are width and height, in the order in which Width and Height read them.
#define PROCESS_BENCHMARK(name) BENCHMARK(name)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMicrosecond)
PROCESS_BENCHMARK(BM_ProcessRaw8);
PROCESS_BENCHMARK(BM_ProcessRaw16);
PROCESS_BENCHMARK(BM_ProcessNone8);
PROCESS_BENCHMARK(BM_ProcessNone16);
PROCESS_BENCHMARK(BM_ProcessNone8Bitmap);
PROCESS_BENCHMARK(BM_ProcessNone16Bitmap);
PROCESS_BENCHMARK(BM_ProcessSubtract16);
PROCESS_BENCHMARK(BM_ProcessSubtract16Bitmap);
PROCESS_BENCHMARK(BM_ProcessGain16);
PROCESS_BENCHMARK(BM_ProcessGamma16);
PROCESS_BENCHMARK(BM_ProcessOther16Bitmap);
PROCESS_BENCHMARK(BM_ProcessOther8Bitmap);
PROCESS_BENCHMARK(BM_ProcessAverage4);
PROCESS_BENCHMARK(BM_ProcessAverage3);
PROCESS_BENCHMARK(BM_ProcessSum4);
PROCESS_BENCHMARK(BM_ProcessAverage4Bitmap);
PROCESS_BENCHMARK(BM_ProcessSmooth1);
PROCESS_BENCHMARK(BM_ProcessSmooth2);
PROCESS_BENCHMARK(BM_ProcessSmooth3);
PROCESS_BENCHMARK(BM_ProcessSmooth4);
PROCESS_BENCHMARK(BM_ProcessSmooth5);
PROCESS_BENCHMARK(BM_ProcessChop);
PROCESS_BENCHMARK(BM_ProcessNoiseThreshold);
#undef PROCESS_BENCHMARK

}  // namespace
