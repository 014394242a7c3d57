// The capture component's frame data files: 100 frames of 640 x 480 saved
// with SaveData and loaded with LoadData, each against a plain write or read
// of the same bytes with the system calls alone ("passes": the routine's time
// over the plain one's, read_pass.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/read_pass.h"
#include "components/capture/component/capture.h"
#include "components/display/results/results.h"
#include "platform/vcl/application.h"

namespace {

namespace cap = components::capture;

// Sets the capture object's saving and loading of its frames against one bare system call moving
// the same number of bytes. World builds the capture and fills its frames, Folder holds the files
// on disk, and PlainWrite or PlainRead is the baseline handed to AgainstPlainPass beside the real
// routine. The load benchmark saves its own file first, so it does not depend on the save
// benchmark having run.
constexpr int kFrames = 100, kWidth = 640, kHeight = 480;
// 65536 bytes for the file, then for each frame 65536 more plus four bytes a pixel: 65536 + 100 *
// (65536 + 1228800) = 129499136.
constexpr std::int64_t kFileBytes = 65536 + std::int64_t{kFrames} * (65536 + 4 * kWidth * kHeight);

class BenchCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  components::display::TResults* SurfaceResults() override { return &results; }
  components::display::TResults results{nullptr};
};

class Folder {
 public:
  Folder() {
    // mkdtemp writes the unique ending over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/capture-frame-bench-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct World {
  World() : capture(nullptr) {
    capture.Capture.CaptureSize = {kWidth, kHeight};
    capture.AllocateFrameArray();
    capture.SetFrameArraySize(kFrames);
    for (int k = 1; k <= kFrames; ++k) {
      int* p = capture.GetFrame(k)->GetData();
      // Values stay within 0 to 4095 and shift with the frame number, so neighbouring frames
      // differ: pixel 133 of frame 1 gives 4124, masked to 28.
      for (int i = 0; i < kWidth * kHeight; ++i) p[i] = (i * 31 + k) & 0xFFF;
    }
    // Only creates an empty file and reports whether that worked, which keeps this step's share of
    // the save time small.
    capture.FSaveSetup = [](const std::string& file, bool) { return std::ofstream(file).good(); };
  }
  vcl::TApplication app;
  BenchCapture capture;
};

void PlainWrite(const std::string& file, const std::vector<char>& bytes) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
  close(fd);
}

void PlainRead(const std::string& file, std::vector<char>& bytes) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return;
  benchmark::DoNotOptimize(read(fd, bytes.data(), bytes.size()));
  close(fd);
}

void BM_CaptureFramesSave(benchmark::State& state) {
  World world;
  const Folder folder;
  // Allocated and filled before the passes start, so the baseline pays for the write alone.
  std::vector<char> bytes(kFileBytes, 'x');
  const std::string plain = folder.File("plain.dat"), saved = folder.File("run.dat");
  bench_kit::AgainstPlainPass(
      state, [&] { PlainWrite(plain, bytes); }, [&] { world.capture.SaveData(saved); });
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_CaptureFramesSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CaptureFramesLoad(benchmark::State& state) {
  World world;
  const Folder folder;
  const std::string file = folder.File("run.dat");
  // Both passes read this one file, so it has to exist before the first of them.
  world.capture.SaveData(file);
  std::vector<char> bytes(kFileBytes);
  bench_kit::AgainstPlainPass(
      state, [&] { PlainRead(file, bytes); }, [&] { world.capture.LoadData(file); });
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_CaptureFramesLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
