// Reading records of a frame file into frames.
#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are moved as the file holds them");

using morvane::FileHandle;
using morvane::ReadUpTo;
using morvane::Seek;

constexpr std::size_t kStagingBytes = std::size_t{1} << 20;

HANDLE OpenForReading(const char* file) {
  return CreateFile(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The open file's modification time, to tell a rewritten file from the one
// the record cache describes.
std::int64_t WriteTimeOf(HANDLE file) {
  FILETIME written{};
  if (!GetFileTime(file, nullptr, nullptr, &written)) return 0;
  return static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime);
}

// The checks of a file's first record against the configuration in force:
// frames of the simulated board only while simulating with "Demo" 1, and the
// same camera file and camera resolution.
FILE_ERROR CheckAgainstConfiguration(const ZEVHeader& first, TConfig* config) {
  if (morvane::GetDemoInterval() == 1 && (first.Flags & kFrameDemo) == 0) return SIMULATION_ERROR;
  if (!config) return OKAY;
  const CameraStruct camera = config->GetCamera();
  if (strncasecmp(first.Camera.CAMFile, camera.CAMFile, sizeof camera.CAMFile) != 0) return CAMERACODE_ERROR;
  if (first.Camera.Resolution != camera.Resolution) return RESOLUTION_ERROR;
  return OKAY;
}

}  // namespace

template <class T>
FILE_ERROR TFrame<T>::Load(const char* file, int record) requires std::same_as<T, short> {
  unsigned char start[64] = {};
  {
    FileHandle handle(OpenForReading(file));
    std::size_t got = 0;
    if (!handle.valid() || !ReadUpTo(handle.get(), start, sizeof start, &got)) return OPEN_ERROR;
  }
  // The data files of the letter format begin with their letter.
  if (start[0] == 'A' || start[0] == 'B' || start[0] == 'C') return TYPE_ERROR;

  const HEADER_VERSION version = FileHeaderVersion(file);
  ZEVHeader first;
  {
    FileHandle handle(OpenForReading(file));
    if (!handle.valid()) return OPEN_ERROR;
    if (!ReadHeader(handle.get(), version, &first)) return READ_ERROR;
  }
  if (version == VERSION_ERROR) return TYPE_ERROR;
  const FILE_ERROR check = CheckAgainstConfiguration(first, Config);
  if (check != OKAY) return check;
  return Load345(file, record);
}

template <class T>
FILE_ERROR TFrame<T>::Load345(const char* file, int record) requires std::same_as<T, short> {
  if (!header) return READ_ERROR;
  if (record < 1) return RECORD_ERROR;
  const HEADER_VERSION version = FileHeaderVersion(file);
  FileHandle handle(OpenForReading(file));
  if (!handle.valid()) return OPEN_ERROR;
  // From here on every way out but a complete read forgets the record cache:
  // it may describe a position this load has moved past or never reached.
  struct ForgetUnlessKept {
    ~ForgetUnlessKept() {
      if (!keep) ForgetRecordCache();
    }
    bool keep = false;
  } cache;

  LARGE_INTEGER size_value{};
  if (!GetFileSizeEx(handle.get(), &size_value)) return READ_ERROR;
  const std::int64_t size = size_value.QuadPart;
  const std::int64_t write_time = WriteTimeOf(handle.get());

  const bool cached = std::strcmp(LastFileName, file) == 0 && record - 1 == LastRecord && cached_size_ == size &&
                      cached_write_time_ == write_time;
  const std::int64_t cached_position =
      static_cast<std::int64_t>((std::uint64_t{static_cast<std::uint32_t>(LastPositionH)} << 32) | LastPositionL);
  if (cached) {
    // The record after the last one read; past the end there is none.
    if (cached_position >= size) return RECORD_ERROR;
    if (!Seek(handle.get(), cached_position, FILE_BEGIN, nullptr)) return READ_ERROR;
  } else {
    // Walk the records before this one. Every step must move forward, so a
    // record that claims no pixels (or a negative count) ends the walk.
    for (int i = 1; i < record; ++i) {
      ZEVHeader skipped;
      std::int64_t position = 0;
      if (!ReadHeader(handle.get(), version, &skipped)) return READ_ERROR;
      const std::int64_t w = skipped.Capture.CaptureSize.x;
      const std::int64_t h = skipped.Capture.CaptureSize.y;
      if (w <= 0 || h <= 0 || !Seek(handle.get(), 2 * w * h, FILE_CURRENT, &position)) return READ_ERROR;
      // Nothing was read: there is no position after record `record` to keep.
      if (position >= size) return RECORD_ERROR;
    }
    std::memset(LastFileName, 0, sizeof LastFileName);
    std::strncpy(LastFileName, file, sizeof LastFileName - 1);
  }

  ZEVHeader loaded;
  if (!ReadHeader(handle.get(), version, &loaded)) return READ_ERROR;
  const int w = loaded.Capture.CaptureSize.x;
  const int h = loaded.Capture.CaptureSize.y;
  if (w <= 0 || h <= 0 || w > Cols || h > Rows) return READ_ERROR;
  *header = loaded;
  std::memset(header->HeaderVersion, 0, sizeof header->HeaderVersion);
  std::memcpy(header->HeaderVersion, kFrameVersionText, sizeof kFrameVersionText);
  ReadPixels(handle.get(), w, h);

  std::int64_t position = 0;
  if (!Seek(handle.get(), 0, FILE_CURRENT, &position)) return OKAY;
  cache.keep = true;
  LastRecord = record;
  LastPositionH = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
  LastPositionL = static_cast<ULONG>(static_cast<std::uint64_t>(position) & 0xFFFFFFFFu);
  cached_size_ = size;
  cached_write_time_ = write_time;
  return OKAY;
}

template <class T>
bool TFrame<T>::ReadHeader(HANDLE handle, HEADER_VERSION version, ZEVHeader* target) requires std::same_as<T, short> {
  // The foreign format takes this frame's own header.
  return morvane::ReadRecordHeader(handle, version, target, header);
}

template <class T>
bool TFrame<T>::ReadPixels(HANDLE file, int w, int h) requires std::same_as<T, short> {
  const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(T);
  const std::size_t total = row_bytes * static_cast<std::size_t>(h);
  std::size_t got = 0;
  if (w == Cols) {
    const bool read = ReadUpTo(file, p[0], total, &got);
    // What the file does not hold reads as zero, never as the frame before.
    std::memset(reinterpret_cast<char*>(p[0]) + got, 0, total - got);
    return read && got == total;
  }
  const int block_rows = static_cast<int>(std::clamp<std::size_t>(kStagingBytes / row_bytes, 1, h));
  std::vector<char> staging(row_bytes * static_cast<std::size_t>(block_rows));
  bool complete = true;
  for (int y = 0; y < h; y += block_rows) {
    const int rows = std::min(block_rows, h - y);
    const std::size_t want = row_bytes * rows;
    got = 0;
    if (complete && (!ReadUpTo(file, staging.data(), want, &got) || got < want)) complete = false;
    std::memset(staging.data() + got, 0, want - got);
    for (int i = 0; i < rows; ++i) std::memcpy(p[y + i], staging.data() + i * row_bytes, row_bytes);
  }
  return complete;
}

template FILE_ERROR TFrame<short>::Load(const char*, int);
template FILE_ERROR TFrame<short>::Load345(const char*, int);
template bool TFrame<short>::ReadHeader(HANDLE, HEADER_VERSION, ZEVHeader*);
template bool TFrame<short>::ReadPixels(HANDLE, int, int);
