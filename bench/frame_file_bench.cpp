// Saving and loading frame files: 100 records of 640 x 480 pixels, appended
// one by one from a frame of the frame store's size and read back in order,
// as the frame store saves and loads a run. The numbers are file bytes per
// second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "morvane/frame_store/frame.h"
#include "morvane/frame_files/frame_header_text.h"

namespace {

constexpr int kRecords = 100;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::int64_t kRecordBytes = 16384 + std::int64_t{kWidth} * kHeight * 2;

// A private folder for the file, removed afterwards.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/frame-file-bench-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File() const { return (path_ / "run.dat").string(); }

 private:
  std::filesystem::path path_;
};

void FillFrame(TFrame<short>& frame) {
  frame.header->Capture.CaptureSize = POINT{kWidth, kHeight};
  frame.header->Camera.PixelBits = 12;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame.p[y][x] = static_cast<short>((x * 31 + y * 17) & 0x7FFF);
  }
}

void SaveRun(TFrame<short>& frame, const std::string& file) {
  for (int record = 0; record < kRecords; ++record) {
    frame.header->Quant.ZLocation = record;
    if (frame.Save(file.c_str(), record > 0) != 0) return;
  }
}

void BM_FrameFileSave(benchmark::State& state) {
  const Folder folder;
  TFrame<short> frame(2048, 2048, nullptr);
  FillFrame(frame);
  for (auto _ : state) SaveRun(frame, folder.File());
  state.SetBytesProcessed(state.iterations() * kRecords * kRecordBytes);
}
BENCHMARK(BM_FrameFileSave)->Unit(benchmark::kMillisecond);

void BM_FrameFileLoad(benchmark::State& state) {
  const Folder folder;
  TFrame<short> frame(2048, 2048, nullptr);
  FillFrame(frame);
  SaveRun(frame, folder.File());
  for (auto _ : state) {
    TFrame<short>::ForgetRecordCache();
    for (int record = 1; record <= kRecords; ++record) {
      if (frame.Load345(folder.File().c_str(), record) != OKAY) state.SkipWithError("load failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * kRecords * kRecordBytes);
}
BENCHMARK(BM_FrameFileLoad)->Unit(benchmark::kMillisecond);

// The header block alone: formatting and parsing its INI text.
void BM_FrameHeaderBlock(benchmark::State& state) {
  TFrame<short> frame(16, 16, nullptr);
  frame.header->Capture.CaptureSize = POINT{16, 16};
  frame.header->Camera.PixelBits = 12;
  ZEVHeader parsed{};
  for (auto _ : state) {
    const std::string block = morvane::FormatHeaderBlock(*frame.header);
    morvane::ParseHeaderBlock(block, parsed);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_FrameHeaderBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
