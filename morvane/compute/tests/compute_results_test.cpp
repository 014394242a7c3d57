// Every result of the whole chain, bit for bit, on a fixed set of frames,
// apertures and settings: odd sizes, every pixel depth, random and beam-like
// frames, negative pixels, empty and outside apertures, the automatic
// aperture. The expected digests were recorded from the straightforward
// per-pixel implementation before the fast paths replaced it; any change of
// any result bit of any stage shows here as a changed digest.
//
// To print the table after a deliberate change of results:
//   BEAM_PRINT_DIGESTS=1 morvane_compute_tests --gtest_filter='ComputeResults*'
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "morvane/compute/compute.h"
#include "testing/morvane/beam_frames.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/morvane/vector_levels.h"
#include "platform/win/message_queue.h"

namespace {

using testing_kit::TestFrame;

class TestComputations : public TComputations {
 public:
  using TComputations::TComputations;
  void SetThreads(int threads) { Work->SetThreads(threads); }
  ComputationsStruct& comp() { return Comp; }
  std::int32_t peak() const { return Peak; }
  std::int32_t clip() const { return Clip; }
};

// A fixed pseudo-random sequence (splitmix64), the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in lo..hi.
  int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

 private:
  std::uint64_t state_;
};

// A Gaussian beam of `height` counts on `background` counts, with uniform
// noise of +-`noise` counts, held to 0..the top of the pixel depth unless
// `signed_pixels` (then a background below zero stays negative).
TestFrame Beam(int cols, int rows, int fraction, double cx, double cy, double wa, double wb, double rotation,
               double height, int background, int noise, std::uint64_t seed, bool signed_pixels = false) {
  TestFrame f(cols, rows, fraction);
  Random random(seed);
  const int top = 32767 >> fraction;
  const int bottom = signed_pixels ? -32768 / (1 << fraction) : 0;
  const testing_kit::GaussianBeam beam{cx, cy, wa, wb, rotation, height};
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const long v =
          std::lround(TestFrame::BeamAt(beam, x, y)) + background + (noise > 0 ? random.Between(-noise, noise) : 0);
      f.SetCounts(x, y, static_cast<int>(std::clamp<long>(v, bottom, top)));
    }
  }
  return f;
}

// Raw pixels uniform over lo..hi, whatever the fraction bits say.
TestFrame Uniform(int cols, int rows, int fraction, int lo, int hi, std::uint64_t seed) {
  TestFrame f(cols, rows, fraction);
  Random random(seed);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) f.SetRaw(x, y, random.Between(lo, hi));
  return f;
}

// A flat top of `counts` inside an ellipse, zero around.
TestFrame FlatTop(int cols, int rows, int fraction, double cx, double cy, double a, double b, int counts) {
  TestFrame f(cols, rows, fraction);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      if ((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b) <= 1.0) f.SetCounts(x, y, counts);
  return f;
}

struct Frame {
  std::string name;
  TestFrame pixels;
  int frame_size;  // 0: the frame object is the frame's own size
};

std::vector<Frame> Frames() {
  std::vector<Frame> frames;
  frames.push_back({"beam 160x120", Beam(160, 120, 3, 80.3, 60.6, 14, 9, 0, 3000, 4, 3, 1), 0});
  frames.push_back({"beam 641x479 rotated", Beam(641, 479, 4, 300.7, 250.2, 60, 25, 25, 1500, 10, 6, 2), 650});
  frames.push_back({"beam off the edge", Beam(211, 97, 2, 200.5, 10.2, 30, 20, -40, 5000, 2, 2, 3), 0});
  frames.push_back({"small beam", Beam(63, 45, 6, 20.1, 30.9, 3, 2, 70, 400, 1, 1, 4), 0});
  frames.push_back({"beam below zero", Beam(200, 150, 2, 90.5, 80.5, 25, 18, 10, 2000, -300, 40, 5, true), 0});
  frames.push_back({"uniform int16", Uniform(97, 61, 0, -32768, 32767, 6), 0});
  frames.push_back({"uniform positive", Uniform(33, 17, 7, 0, 32767, 7), 40});
  frames.push_back({"uniform dark", Uniform(129, 77, 3, 0, 40, 8), 0});
  frames.push_back({"flat top", FlatTop(300, 200, 1, 150.4, 99.6, 60, 40, 2000), 0});
  frames.push_back({"zeros", TestFrame(64, 48, 3), 0});
  frames.push_back({"constant", Uniform(50, 40, 5, 800, 800, 9), 0});
  frames.push_back({"one pixel", Uniform(1, 1, 3, 1000, 1000, 10), 0});
  frames.push_back({"one row", Uniform(9, 1, 3, 0, 20000, 11), 0});
  frames.push_back({"one column", Uniform(1, 9, 3, 0, 20000, 12), 0});
  for (int fraction = 0; fraction <= 15; ++fraction) {
    frames.push_back({"depth " + std::to_string(fraction),
                      Beam(121, 91, fraction, 60.2, 44.7, 20, 13, 15, 0.9 * (32767 >> fraction), 0,
                           std::max(1, (32767 >> fraction) / 200), 100 + static_cast<std::uint64_t>(fraction)),
                      0});
  }
  frames.push_back({"beam 1031x1027", Beam(1031, 1027, 3, 500.2, 520.9, 90, 60, 25, 3000, 4, 2, 13), 2048});
  frames.push_back({"beam 2048x2048", Beam(2048, 2048, 3, 962.6, 1064.9, 184, 123, 25, 3000, 4, 2, 14), 2048});
  return frames;
}

struct Aperture {
  const char* name;
  ApertureStruct shape;
};

ApertureStruct Shape(int draw_shape, double cx, double cy, double major, double minor, int rotation,
                     bool automatic = false, double multiplier = 2.0) {
  ApertureStruct a = morvane::DefaultApertureStruct();
  a.DrawShape = draw_shape;
  a.CenterXLoc = cx;
  a.CenterYLoc = cy;
  a.Major = major;
  a.Minor = minor;
  a.Rotation = rotation;
  a.AutoAperture = automatic;
  a.AutoApertureMult = multiplier;
  return a;
}

// Apertures placed relative to the frame: fractions of its size.
std::vector<Aperture> Apertures(int cols, int rows) {
  const double w = cols, h = rows;
  return {
      {"none", Shape(0, 0, 0, 0, 0, 0)},
      {"circle", Shape(1, 0.45 * w, 0.55 * h, 0.6 * std::min(w, h), 0, 0)},
      {"ellipse", Shape(3, 0.5 * w, 0.5 * h, 0.7 * w, 0.4 * h, 30)},
      {"rectangle", Shape(4, 0.52 * w, 0.47 * h, 0.5 * w, 0.3 * h, -20)},
      {"square off the edge", Shape(2, 0.95 * w, 0.1 * h, 0.5 * w, 0, 0)},
      {"outside", Shape(1, 3 * w, 3 * h, 0.2 * w + 2, 0, 0)},
      {"automatic", Shape(0, 0, 0, 0, 0, 0, true, 2.0)},
      {"automatic in an ellipse", Shape(3, 0.5 * w, 0.5 * h, 0.9 * w, 0.8 * h, 10, true, 1.5)},
  };
}

struct Settings {
  const char* name;
  int method;
  double clip_high;
  bool ellip, gauss;
  int gauss_method;
  bool tophat;
  int tophat_method;
  bool divergence;
};

constexpr Settings kSettings[] = {
    {"defaults", 0, 90, false, false, 0, false, 0, false},
    {"90/10 knife, fit, top hat", 1, 90, false, true, 0, true, 0, true},
    {"beam axes, fit, top hat", 0, 90, true, true, 0, true, 0, true},
    {"knife in beam axes, profiles", 2, 80, true, true, 1, true, 1, false},
    {"percent of energy", 3, 50, true, false, 0, true, 2, false},
    {"percent of peak", 4, 30, false, true, 1, true, 1, false},
    {"all the energy", 3, 100, false, false, 0, true, 0, false},
    {"peak fraction with top hat", 0, 90, true, false, 0, true, 1, true},
};

std::uint64_t Digest(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

// Every vector level with the passes on one thread, and the best level with
// the passes of the large frames on three. (Every case runs in each: the
// automatic aperture keeps fields from earlier measurements, so a digest
// depends on the cases before it.)
struct Build {
  morvane::VectorLevel level;
  int threads;
};

// A computations object on the fake frame store, measuring frame 1.
class ChainTest : public morvane_test::ConfigTest {
 protected:
  ChainTest() : config_(MakeConfig()), frames_(config_.get()), compute_(config_.get(), &frames_) {
    config_->SetComputations(&compute_);
    Drain();
  }

  void Drain() { RunChain(); }
  void RunChain() {
    MSG msg;
    while (PeekMessage(&msg, window_.hwnd(), 0, 0, PM_REMOVE)) {
      TEventHandler::TEventInfo info(msg.message);
      if (compute_.Find(info)) compute_.Dispatch(info, msg.wParam, msg.lParam);
    }
  }

  // The digest of everything one measurement leaves: the completed results,
  // the automatic aperture and the peak and clip levels.
  std::uint64_t Measure(const ApertureStruct& aperture, const Settings& s) {
    config_->SetAperture(aperture);
    Drain();
    ComputationsStruct& comp = compute_.comp();
    comp = morvane::DefaultComputationsStruct();
    comp.BeamWidthMethod = s.method;
    comp.ClipHigh = s.clip_high;
    comp.Ellip = s.ellip;
    comp.Gauss = s.gauss;
    comp.GaussMethod = s.gauss_method;
    comp.Tophat = s.tophat;
    comp.TophatMethod = s.tophat_method;
    comp.Divergence = s.divergence;
    compute_.Compute(1, false);
    RunChain();
    const ResultsStruct results = compute_.GetResults(true);
    const ApertureStruct automatic = compute_.GetAutoAperture();
    const std::int32_t levels[2] = {compute_.peak(), compute_.clip()};
    std::uint64_t hash = 0xCBF29CE484222325ull;
    hash = Digest(hash, &results, sizeof results);
    hash = Digest(hash, &automatic, sizeof automatic);
    return Digest(hash, levels, sizeof levels);
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  testing_kit::FakeFrameStore frames_;
  TestComputations compute_;
};

class ComputeResults : public ChainTest, public ::testing::WithParamInterface<Build> {
 protected:
  ComputeResults() : level_(GetParam().level) { compute_.SetThreads(GetParam().threads); }

  testing_kit::ScopedVectorLevel level_;
};

// Large frames run fewer combinations.
bool Wanted(const Frame& frame, std::size_t aperture, std::size_t settings) {
  const long pixels = static_cast<long>(frame.pixels.cols()) * frame.pixels.rows();
  if (pixels > 1'000'000) return (aperture == 0 || aperture == 6) && (settings == 0 || settings == 2);
  if (frame.name.rfind("depth", 0) == 0) return aperture == 0 || aperture == 2 || aperture == 6;
  return true;
}

struct Expected {
  const char* name;
  std::uint64_t digest;
};

#include "morvane/compute/tests/compute_results_digests.inc"

TEST_P(ComputeResults, EveryResultBitAsBefore) {
  const bool print = std::getenv("BEAM_PRINT_DIGESTS") != nullptr;
  std::size_t next = 0;
  for (const Frame& frame : Frames()) {
    frames_.Load(1, frame.pixels, frame.frame_size);
    const std::vector<Aperture> apertures = Apertures(frame.pixels.cols(), frame.pixels.rows());
    for (std::size_t a = 0; a < apertures.size(); ++a) {
      for (std::size_t s = 0; s < std::size(kSettings); ++s) {
        if (!Wanted(frame, a, s)) continue;
        const std::string name = frame.name + " / " + apertures[a].name + " / " + kSettings[s].name;
        const std::uint64_t digest = Measure(apertures[a].shape, kSettings[s]);
        if (print) {
          std::printf("    {\"%s\", 0x%016" PRIx64 "u},\n", name.c_str(), digest);
          continue;
        }
        ASSERT_LT(next, std::size(kExpected)) << name;
        EXPECT_EQ(name, kExpected[next].name);
        EXPECT_EQ(digest, kExpected[next].digest) << name;
        ++next;
      }
    }
  }
  if (!print) {
    EXPECT_EQ(next, std::size(kExpected));
  }
}

std::vector<Build> Builds() {
  std::vector<Build> builds;
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    builds.push_back({level, 1});
    builds.push_back({level, 3});
  }
  return builds;
}

std::string BuildName(const ::testing::TestParamInfo<Build>& info) {
  const char* const names[] = {"Baseline", "Avx2"};
  return std::string(names[static_cast<int>(info.param.level)]) + "Threads" + std::to_string(info.param.threads);
}

INSTANTIATE_TEST_SUITE_P(Builds, ComputeResults, ::testing::ValuesIn(Builds()), BuildName);

// Every computation on.
constexpr Settings kFullChain{"full chain", 1, 90, true, true, 0, true, 0, true};

// Frames of a megapixel and more share every pass among the threads: each
// result is the same whatever their number. Random frames of odd sizes at
// every pixel depth (at the best vector level); beams that fill part of the
// frame, so that the passes over the rows reaching a level split fewer rows
// than the frame's, and noise across all the levels of the depth.
using ComputeThreads = ChainTest;

TEST_F(ComputeThreads, EveryResultTheSameOnAnyNumberOfThreads) {
  Random random(23);
  const int kThreads[] = {2, 3, 4, 8};
  for (int fraction = 0; fraction <= 15; ++fraction) {
    const int cols = 1001 + 2 * random.Between(0, 200), rows = 1001 + 2 * random.Between(0, 100);
    const int top = 32767 >> fraction;
    const Frame frame{
        "depth " + std::to_string(fraction) + ", " + std::to_string(cols) + "x" + std::to_string(rows),
        Beam(cols, rows, fraction, random.Between(cols / 4, 3 * cols / 4), random.Between(rows / 4, 3 * rows / 4),
             random.Between(20, cols / 5), random.Between(15, rows / 6), random.Between(-80, 80), 0.8 * top,
             std::max(1, top / 300), std::max(1, top / 100), 200 + static_cast<std::uint64_t>(fraction)),
        2048};
    frames_.Load(1, frame.pixels, frame.frame_size);
    const std::vector<Aperture> apertures = Apertures(cols, rows);
    // The default chain and, in turn, one of the others with an aperture.
    const std::size_t settings[] = {0, 1 + static_cast<std::size_t>(fraction) % (std::size(kSettings) - 1)};
    const std::size_t shapes[] = {0, static_cast<std::size_t>(fraction) % apertures.size()};
    // Then the full chain: the automatic aperture (its knife edge over the
    // whole frame), the knife edge in beam axes, the whole fit, the top hat
    // and the divergence, at each vector level in turn (the knife's builds
    // differ).
    const std::vector<morvane::VectorLevel> levels = testing_kit::TestedVectorLevels();
    const Settings* chain[] = {&kSettings[settings[0]], &kSettings[settings[1]], &kFullChain};
    const Aperture automatic{"automatic", Shape(0, 0, 0, 0, 0, 0, true, 2.0 + fraction % 3)};
    const Aperture* shape[] = {&apertures[shapes[0]], &apertures[shapes[1]], &automatic};
    for (int k = 0; k < 3; ++k) {
      const Aperture& aperture = *shape[k];
      SCOPED_TRACE(frame.name + " / " + aperture.name + " / " + chain[k]->name);
      const testing_kit::ScopedVectorLevel level(k < 2 ? morvane::BestVectorLevel()
                                                       : levels[static_cast<std::size_t>(fraction) % levels.size()]);
      compute_.SetThreads(1);
      const std::uint64_t one = Measure(aperture.shape, *chain[k]);
      for (const int threads : kThreads) {
        if (k == 2 && threads != 3 && threads != 8) continue;  // the longest chain: two counts are enough
        compute_.SetThreads(threads);
        EXPECT_EQ(Measure(aperture.shape, *chain[k]), one) << threads << " threads";
      }
    }
  }
}

}  // namespace
