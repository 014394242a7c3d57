// Saving and loading frame files, as the frame store saves and loads a run:
// records appended one by one from a frame of the frame store's size and read
// back in order. Two runs: 100 records of 640 x 480 pixels and 10 records of
// 2048 x 2048 (a record the width of the frame, read in one piece). The
// numbers are file bytes per second, and "passes": the time against a plain
// write (save) or a plain read (load) of the same bytes in the same pattern,
// made with the system calls alone (read_pass.h). The floor benchmarks below
// move the frame's rows with the same system calls alone: what the row pitch
// costs, before any work of the frame store's own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/read_pass.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/frame_store/frame.h"
#include "morvane/frame_store/frame_memory.h"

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

// The floor the row layout sets: each record's header block and rows moved
// between the file and rows `pitch` pixels apart with the system calls alone
// (writev or preadv, rows that follow each other in memory as one vector, as
// the frame store does), against the plain pass from one contiguous buffer. A
// frame of the frame store has rows kStorePitch pixels apart; a pitch of the
// record's width shows the same records with the rows packed.
constexpr int kStorePitch = static_cast<int>(morvane::FrameRowStride(morvane::kFrameCols, sizeof(short)));

class Rows {
 public:
  Rows(const Run& run, int pitch)
      : header_(16384, ' '),
        pixels_(static_cast<short*>(std::aligned_alloc(4096, RoundedToPage(PixelBytes(run, pitch))))) {
    std::memset(pixels_.get(), 7, RoundedToPage(PixelBytes(run, pitch)));
    vectors_.push_back(iovec{header_.data(), header_.size()});
    const std::size_t row_bytes = static_cast<std::size_t>(run.width) * 2;
    for (int y = 0; y < run.height; ++y) {
      // The rows start 64 bytes into a page, as in a frame.
      char* row = reinterpret_cast<char*>(pixels_.get()) + 64 + static_cast<std::size_t>(y) * pitch * 2;
      iovec& last = vectors_.back();
      if (y > 0 && static_cast<char*>(last.iov_base) + last.iov_len == row) {
        last.iov_len += row_bytes;
      } else {
        vectors_.push_back(iovec{row, row_bytes});
      }
    }
  }

  // Moves the vectors with `move(vectors, count, offset)`, at most IOV_MAX at
  // a time.
  template <class Move>
  void Each(off_t offset, Move move) const {
    for (std::size_t first = 0; first < vectors_.size(); first += IOV_MAX) {
      const int count = static_cast<int>(std::min<std::size_t>(vectors_.size() - first, IOV_MAX));
      const ssize_t moved = move(vectors_.data() + first, count, offset);
      if (moved <= 0) return;
      offset += moved;
    }
  }

 private:
  struct Free {
    void operator()(short* memory) const { std::free(memory); }
  };
  static std::size_t PixelBytes(const Run& run, int pitch) {
    return 64 + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(run.height) * 2;
  }
  static std::size_t RoundedToPage(std::size_t bytes) { return (bytes + 4095) / 4096 * 4096; }

  std::vector<char> header_;
  std::unique_ptr<short, Free> pixels_;
  std::vector<iovec> vectors_;
};

void BM_FrameRowsWriteFloor(benchmark::State& state) {
  const Run run = RunOf(state);
  Rows rows(run, static_cast<int>(state.range(2)));
  const Folder folder;
  std::vector<char> record(static_cast<std::size_t>(run.RecordBytes()), 'x');
  const std::string plain = folder.File("plain.dat"), gathered = folder.File();
  bench_kit::AgainstPlainPass(
      state, [&] { PlainWrite(plain, record, run.records); },
      [&] {
        for (int i = 0; i < run.records; ++i) {
          const int fd = open(gathered.c_str(), O_WRONLY | O_CREAT | (i == 0 ? O_TRUNC : O_APPEND), 0644);
          if (fd < 0) return;
          rows.Each(0, [fd](const iovec* v, int n, off_t) { return writev(fd, v, n); });
          close(fd);
        }
      });
  state.SetBytesProcessed(state.iterations() * run.records * run.RecordBytes());
}
BENCHMARK(BM_FrameRowsWriteFloor)
    ->ArgNames({"", "", "pitch"})
    ->Args({640, 480, kStorePitch})
    ->Args({640, 480, 640})
    ->Args({2048, 2048, kStorePitch})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_FrameRowsReadFloor(benchmark::State& state) {
  const Run run = RunOf(state);
  Rows rows(run, static_cast<int>(state.range(2)));
  const Folder folder;
  std::vector<char> record(static_cast<std::size_t>(run.RecordBytes()), 'x');
  const std::string file = folder.File();
  PlainWrite(file, record, run.records);
  bench_kit::AgainstPlainPass(
      state, [&] { PlainRead(file, record, run.records); },
      [&] {
        for (int i = 0; i < run.records; ++i) {
          const int fd = open(file.c_str(), O_RDONLY);
          if (fd < 0) return;
          rows.Each(static_cast<off_t>(run.RecordBytes()) * i,
                    [fd](const iovec* v, int n, off_t at) { return preadv(fd, v, n, at); });
          close(fd);
        }
      });
  state.SetBytesProcessed(state.iterations() * run.records * run.RecordBytes());
}
BENCHMARK(BM_FrameRowsReadFloor)
    ->ArgNames({"", "", "pitch"})
    ->Args({640, 480, kStorePitch})
    ->Args({640, 480, 640})
    ->Args({2048, 2048, kStorePitch})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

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
