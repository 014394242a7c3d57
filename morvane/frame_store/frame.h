// Frames and frame files.
//
// A frame is one image of the beam with its header: one allocation holds the
// header (at byte 64) and the pixels (from byte 4,160, rows `Stride` pixels
// apart, each starting on a cache line), and `p[y][x]` is the pixel at column
// x of row y. The part that holds data is
// the header's capture size: `Capture.CaptureSize.x` columns by `.y` rows.
//
// A frame file is a plain sequence of records with no file header: each record
// is a 16,384-byte header block (the header as INI text, padded with spaces)
// followed by rows x columns signed 16-bit little-endian pixels, row 0 first.
// The reader also takes the binary headers of earlier releases
// (old_frame_headers.h) and one foreign INI-headed format. Files are opened
// for exclusive use, for the length of one operation.
//
//   TFrame<short> frame(2048, 2048, config);
//   if (frame.Load("run.dat", 3) == OKAY) ...
//   DWORD error = frame.Save("copy.dat", true);
//
// `TFrame<int>` is the 32-bit accumulator of frame summing: it has the same
// layout and none of the file operations.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "morvane/frame_files/frame_file.h"
#include "morvane/records/frame_header.h"
#include "morvane/frame_files/old_frame_headers.h"
#include "platform/win/kernel/windef.h"

class TConfig;

// Bytes in front of the header, and where the pixels begin, in `Buffer`.
inline constexpr std::size_t kFrameHeaderOffset = 64;
inline constexpr std::size_t kFramePixelOffset = 4160;

template <class T>
class TFrame {
 public:
  // Allocates the frame with a zeroed header ("m4.00"; the demo bit in demo
  // mode) and zeroed pixels. When the allocation fails the frame has null
  // `Buffer`, `p` and `header`.
  TFrame(int rows, int cols, TConfig* config);
  ~TFrame();
  TFrame(const TFrame&) = delete;
  TFrame& operator=(const TFrame&) = delete;

  // Writes this frame as one record, replacing the file or appended to it.
  // Returns 0 or the platform error code. A frame whose capture size does not
  // fit the frame is refused (ERROR_INVALID_PARAMETER) without touching the
  // file.
  DWORD Save(const char* file, bool append) requires std::same_as<T, short>;
  DWORD Save345(const char* file, bool append) requires std::same_as<T, short>;
  // Writes one header block at the handle's position; 0 or the error code.
  DWORD WriteHeader(HANDLE handle, ZEVHeader* header) requires std::same_as<T, short>;

  // Checks the file's first record against the configuration (letter-format
  // file, demo frames, camera file, resolution), then loads record `record`
  // (from 1).
  FILE_ERROR Load(const char* file, int record) requires std::same_as<T, short>;
  // Loads record `record` without the checks. A record whose capture size is
  // not positive or larger than this frame is refused with READ_ERROR and the
  // frame is left as it was; pixels the file lacks read as 0.
  FILE_ERROR Load345(const char* file, int record) requires std::same_as<T, short>;
  // Reads one record header of that kind at the handle's position into
  // `header` (zeroed first); false when it cannot be read whole.
  bool ReadHeader(HANDLE handle, HEADER_VERSION version, ZEVHeader* header) requires std::same_as<T, short>;

  void ConvertHeader(ZEVHeader* target, const ZEVFileHeader290* old) requires std::same_as<T, short> {
    ConvertOldHeader(target, old);
  }
  void ConvertHeader(ZEVHeader* target, const ZEVFileHeader300* old) requires std::same_as<T, short> {
    ConvertOldHeader(target, old);
  }
  void ConvertHeader(ZEVHeader* target, const ZEVFileHeader301* old) requires std::same_as<T, short> {
    ConvertOldHeader(target, old);
  }
  void ConvertHeader(ZEVHeader* target, const ZEVFileHeader302* old) requires std::same_as<T, short> {
    ConvertOldHeader(target, old);
  }

  TConfig* Config;
  void* Buffer = nullptr;  // header and pixels; owned
  ZEVHeader* header = nullptr;
  int Rows;
  int Cols;
  int Stride = 0;   // pixels from one row's start to the next (Cols or more)
  T** p = nullptr;  // Rows row pointers into Buffer

  // The reader's record cache, shared by all frames: the file position just
  // after record LastRecord of LastFileName.
  inline static char LastFileName[260] = {};
  inline static int LastRecord = 0;
  inline static LONG LastPositionH = 0;
  inline static ULONG LastPositionL = 0;

  // Forgets the record cache (a save to its file, or a failed load).
  static void ForgetRecordCache();

 private:
  // What a load needs of a file's first record: read and parsed once, and
  // kept while the file keeps its name, size and modification time (a save
  // to the file, or any failed load, forgets it).
  struct FileFacts {
    std::string name;
    std::int64_t size = -1;
    std::int64_t write_time = 0;
    unsigned char lead = 0;  // the first byte; 0 for an empty file
    HEADER_VERSION version = VERSION_ERROR;
    bool header_read = false;  // not a foreign record: `header` was read whole
    ZEVHeader header{};
  };
  // The facts of the open file, from the cache or read at the file's start;
  // null when the file cannot be read. Leaves the file position anywhere.
  static const FileFacts* FactsOf(HANDLE handle, const char* file) requires std::same_as<T, short>;
  // Load345's work on the open file, once its facts are known.
  FILE_ERROR LoadRecord(HANDLE handle, const char* file, int record,
                        const FileFacts& facts) requires std::same_as<T, short>;
  // The pixels of one record, read into rows 0..h-1.
  bool ReadPixels(HANDLE file, int w, int h) requires std::same_as<T, short>;
  // One record: the header block, then the pixels of rows 0..h-1.
  bool WriteRecord(HANDLE file, std::string_view block, int w, int h) requires std::same_as<T, short>;

  // Zeroed by calloc: the system hands out zero pages and commits each one
  // when it is first written, so an unused frame costs little memory.
  struct FreeStorage {
    void operator()(T* memory) const;
  };
  std::unique_ptr<T[], FreeStorage> storage_;
  std::unique_ptr<T*[]> rows_;

  // The cached file as it was when the cache was set: a file that was
  // rewritten or replaced since (another size or modification time) is
  // scanned again.
  inline static std::int64_t cached_size_ = -1;
  inline static std::int64_t cached_write_time_ = 0;
  inline static FileFacts facts_;
};
