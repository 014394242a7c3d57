// Reading records of a frame file into frames.
#include <strings.h>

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
#include "platform/win/kernel/last_error.h"

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are moved as the file holds them");

using morvane::FileHandle;
using morvane::ReadUpTo;
using morvane::Seek;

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
const typename TFrame<T>::FileFacts* TFrame<T>::FactsOf(HANDLE handle,
                                                        const char* file) requires std::same_as<T, short> {
  LARGE_INTEGER size_value{};
  if (!GetFileSizeEx(handle, &size_value)) return nullptr;
  const std::int64_t size = size_value.QuadPart;
  const std::int64_t write_time = WriteTimeOf(handle);
  if (facts_.size == size && facts_.write_time == write_time && facts_.name == file) return &facts_;

  facts_ = FileFacts{};
  std::string block(morvane::kHeaderBlockSize, '\0');
  std::size_t got = 0;
  if (!Seek(handle, 0, FILE_BEGIN, nullptr) || !ReadUpTo(handle, block.data(), block.size(), &got)) return nullptr;
  block.resize(got);  // bytes the file does not have are absent, never left-over data
  FileFacts facts;
  facts.lead = got > 0 ? static_cast<unsigned char>(block[0]) : 0;
  facts.version = HeaderVersionOfBlock(block);
  // A foreign record's header is the reading frame's own: nothing to keep.
  if (facts.version != vFalcory) {
    facts.header_read = morvane::RecordHeaderFromBytes(block, facts.version, &facts.header, nullptr);
  }
  facts.name = file;
  facts.size = size;
  facts.write_time = write_time;
  facts_ = std::move(facts);
  return &facts_;
}

template <class T>
FILE_ERROR TFrame<T>::Load(const char* file, int record) requires std::same_as<T, short> {
  FileHandle handle(OpenForReading(file));
  if (!handle.valid()) return OPEN_ERROR;
  const FileFacts* facts = FactsOf(handle.get(), file);
  if (!facts) return OPEN_ERROR;
  // The data files of the letter format begin with their letter.
  if (facts->lead == 'A' || facts->lead == 'B' || facts->lead == 'C') return TYPE_ERROR;

  ZEVHeader foreign;
  const ZEVHeader* first = &facts->header;
  if (facts->version == vFalcory) {
    morvane::RecordHeaderFromBytes({}, vFalcory, &foreign, header);
    first = &foreign;
  } else if (!facts->header_read) {
    return READ_ERROR;
  }
  if (facts->version == VERSION_ERROR) return TYPE_ERROR;
  const FILE_ERROR check = CheckAgainstConfiguration(*first, Config);
  if (check != OKAY) return check;
  if (!header) return READ_ERROR;
  if (record < 1) return RECORD_ERROR;
  return LoadRecord(handle.get(), file, record, *facts);
}

template <class T>
FILE_ERROR TFrame<T>::Load345(const char* file, int record) requires std::same_as<T, short> {
  if (!header) return READ_ERROR;
  if (record < 1) return RECORD_ERROR;
  FileHandle handle(OpenForReading(file));
  if (!handle.valid()) return OPEN_ERROR;
  const FileFacts* facts = FactsOf(handle.get(), file);
  if (!facts) {
    ForgetRecordCache();
    return READ_ERROR;
  }
  return LoadRecord(handle.get(), file, record, *facts);
}

template <class T>
FILE_ERROR TFrame<T>::LoadRecord(HANDLE handle, const char* file, int record,
                                 const FileFacts& facts) requires std::same_as<T, short> {
  // From here on every way out but a complete read forgets the record cache:
  // it may describe a position this load has moved past or never reached.
  struct ForgetUnlessKept {
    ~ForgetUnlessKept() {
      if (!keep) ForgetRecordCache();
    }
    bool keep = false;
  } cache;
  const HEADER_VERSION version = facts.version;
  const std::int64_t size = facts.size;
  const std::int64_t write_time = facts.write_time;

  const bool cached = std::strcmp(LastFileName, file) == 0 && record - 1 == LastRecord && cached_size_ == size &&
                      cached_write_time_ == write_time;
  const std::int64_t cached_position =
      static_cast<std::int64_t>((std::uint64_t{static_cast<std::uint32_t>(LastPositionH)} << 32) | LastPositionL);
  ZEVHeader loaded;
  std::int64_t record_start = 0;  // where the record's header begins
  if (cached) {
    // The record after the last one read; past the end there is none.
    if (cached_position >= size) return RECORD_ERROR;
    if (!Seek(handle, cached_position, FILE_BEGIN, nullptr)) return READ_ERROR;
    if (!ReadHeader(handle, version, &loaded)) return READ_ERROR;
    record_start = cached_position;
  } else {
    std::memset(LastFileName, 0, sizeof LastFileName);
    std::strncpy(LastFileName, file, sizeof LastFileName - 1);
    if (!Seek(handle, 0, FILE_BEGIN, nullptr)) return READ_ERROR;
    // Walk the records before this one. Every step must move forward, so a
    // record that claims no pixels (or a negative count) ends the walk.
    for (int i = 1; i < record; ++i) {
      ZEVHeader skipped;
      std::int64_t position = 0;
      if (!ReadHeader(handle, version, &skipped)) return READ_ERROR;
      const std::int64_t w = skipped.Capture.CaptureSize.x;
      const std::int64_t h = skipped.Capture.CaptureSize.y;
      if (w <= 0 || h <= 0 || !Seek(handle, 2 * w * h, FILE_CURRENT, &position)) return READ_ERROR;
      // Nothing was read: there is no position after record `record` to keep.
      if (position >= size) return RECORD_ERROR;
      record_start = position;
    }
    if (record == 1 && version != vFalcory) {
      // The first record's header is already parsed.
      if (!facts.header_read) return READ_ERROR;
      loaded = facts.header;
      if (!Seek(handle, static_cast<std::int64_t>(morvane::RecordHeaderBytes(version)), FILE_BEGIN, nullptr)) {
        return READ_ERROR;
      }
    } else if (!ReadHeader(handle, version, &loaded)) {
      return READ_ERROR;
    }
  }

  const int w = loaded.Capture.CaptureSize.x;
  const int h = loaded.Capture.CaptureSize.y;
  if (w <= 0 || h <= 0 || w > Cols || h > Rows) return READ_ERROR;
  *header = loaded;
  std::memset(header->HeaderVersion, 0, sizeof header->HeaderVersion);
  std::memcpy(header->HeaderVersion, kFrameVersionText, sizeof kFrameVersionText);
  // A whole read ends where the record does; after a short one the file
  // says where it stopped.
  std::int64_t position = record_start + static_cast<std::int64_t>(morvane::RecordHeaderBytes(version)) +
                          static_cast<std::int64_t>(sizeof(T)) * w * h;
  if (!ReadPixels(handle, w, h) && !Seek(handle, 0, FILE_CURRENT, &position)) return OKAY;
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
  // The record's rows go straight to their rows of the frame in one scattered
  // read: no staging copy, and the columns past the record's width keep what
  // they held.
  const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(T);
  std::vector<winlayer::FileSegment> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = {p[y], row_bytes};
  std::size_t got = 0;
  const bool read = winlayer::ReadFileScattered(file, rows.data(), rows.size(), &got);
  // What the file does not hold reads as zero, never as the frame before.
  for (std::size_t y = got / row_bytes; y < rows.size(); ++y) {
    const std::size_t from = y == got / row_bytes ? got % row_bytes : 0;
    std::memset(static_cast<char*>(rows[y].data) + from, 0, row_bytes - from);
  }
  return read && got == row_bytes * rows.size();
}

template FILE_ERROR TFrame<short>::Load(const char*, int);
template FILE_ERROR TFrame<short>::Load345(const char*, int);
template const TFrame<short>::FileFacts* TFrame<short>::FactsOf(HANDLE, const char*);
template FILE_ERROR TFrame<short>::LoadRecord(HANDLE, const char*, int, const FileFacts&);
template bool TFrame<short>::ReadHeader(HANDLE, HEADER_VERSION, ZEVHeader*);
template bool TFrame<short>::ReadPixels(HANDLE, int, int);
