// Saving and loading frame files, as the frame store saves and loads a run:
// records appended one by one from a frame of the frame store's size and read
// back in order. Two runs: 100 records of 640 x 480 pixels and 10 records of
// 2048 x 2048 (a record the width of the frame, read in one piece). The
// numbers are file bytes per second, and "passes": the time against a plain
// write (save) or a plain read (load) of the same bytes in the same pattern,
// made with the system calls alone (read_pass.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/read_pass.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/frame_store/frame.h"

namespace {

struct Run {
  int width, height, records;
  std::int64_t RecordBytes() const { return 16384 + std::int64_t{width} * height * 2; }
};

Run RunOf(const benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  return Run{width, static_cast<int>(state.range(1)), width > 1000 ? 10 : 100};
}

// A private folder for the files, removed afterwards.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/frame-file-bench-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File(const char* name = "run.dat") const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void FillFrame(TFrame<short>& frame, const Run& run) {
  frame.header->Capture.CaptureSize = POINT{run.width, run.height};
  frame.header->Camera.PixelBits = 12;
  for (int y = 0; y < run.height; ++y) {
    for (int x = 0; x < run.width; ++x) frame.p[y][x] = static_cast<short>((x * 31 + y * 17) & 0x7FFF);
  }
}

void SaveRun(TFrame<short>& frame, const std::string& file, const Run& run) {
  for (int record = 0; record < run.records; ++record) {
    frame.header->Quant.ZLocation = record;
    if (frame.Save(file.c_str(), record > 0) != 0) return;
  }
}

// The same bytes with the system calls alone: each record opened, written
// whole from one buffer (the first replacing the file, the others appended),
// closed.
void PlainWrite(const std::string& file, const std::vector<char>& record, int records) {
  for (int i = 0; i < records; ++i) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | (i == 0 ? O_TRUNC : O_APPEND), 0644);
    if (fd < 0) return;
    benchmark::DoNotOptimize(write(fd, record.data(), record.size()));
    close(fd);
  }
}

// Each record opened, read whole at its place into one buffer, closed.
void PlainRead(const std::string& file, std::vector<char>& record, int records) {
  for (int i = 0; i < records; ++i) {
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    benchmark::DoNotOptimize(pread(fd, record.data(), record.size(), static_cast<off_t>(record.size()) * i));
    close(fd);
  }
}

void BM_FrameFileSave(benchmark::State& state) {
  const Run run = RunOf(state);
  const Folder folder;
  TFrame<short> frame(2048, 2048, nullptr);
  FillFrame(frame, run);
  std::vector<char> record(static_cast<std::size_t>(run.RecordBytes()), 'x');
  const std::string plain = folder.File("plain.dat"), saved = folder.File();
  bench_kit::AgainstPlainPass(
      state, [&] { PlainWrite(plain, record, run.records); }, [&] { SaveRun(frame, saved, run); });
  state.SetBytesProcessed(state.iterations() * run.records * run.RecordBytes());
}
BENCHMARK(BM_FrameFileSave)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FrameFileLoad(benchmark::State& state) {
  const Run run = RunOf(state);
  const Folder folder;
  TFrame<short> frame(2048, 2048, nullptr);
  FillFrame(frame, run);
  const std::string file = folder.File();
  SaveRun(frame, file, run);
  std::vector<char> record(static_cast<std::size_t>(run.RecordBytes()));
  bench_kit::AgainstPlainPass(
      state, [&] { PlainRead(file, record, run.records); },
      [&] {
        TFrame<short>::ForgetRecordCache();
        for (int i = 1; i <= run.records; ++i) {
          if (frame.Load345(file.c_str(), i) != OKAY) state.SkipWithError("load failed");
        }
      });
  state.SetBytesProcessed(state.iterations() * run.records * run.RecordBytes());
}
BENCHMARK(BM_FrameFileLoad)->Args({640, 480})->Args({2048, 2048})->Unit(benchmark::kMillisecond)->UseManualTime();

// The header block alone: formatting and parsing its INI text.
void BM_FrameHeaderFormat(benchmark::State& state) {
  TFrame<short> frame(16, 16, nullptr);
  frame.header->Capture.CaptureSize = POINT{16, 16};
  frame.header->Camera.PixelBits = 12;
  for (auto _ : state) benchmark::DoNotOptimize(morvane::FormatHeaderBlock(*frame.header));
}
BENCHMARK(BM_FrameHeaderFormat)->Unit(benchmark::kMicrosecond);

void BM_FrameHeaderParse(benchmark::State& state) {
  TFrame<short> frame(16, 16, nullptr);
  frame.header->Capture.CaptureSize = POINT{16, 16};
  frame.header->Camera.PixelBits = 12;
  const std::string block = morvane::FormatHeaderBlock(*frame.header);
  ZEVHeader parsed{};
  for (auto _ : state) {
    morvane::ParseHeaderBlock(block, parsed);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_FrameHeaderParse)->Unit(benchmark::kMicrosecond);

}  // namespace
