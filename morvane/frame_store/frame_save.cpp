// Writing frames as records of a frame file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/frame_store/frame.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

using morvane::FileHandle;

namespace {

// Records narrower than the frame are copied into one buffer and written with
// one write per piece: one write of a contiguous copy costs less than a
// gathered write of hundreds of short row segments. A piece holds
// at most 1 MB: a 640 x 480 record goes in one write and the piece stays in
// the second-level cache, while a write per further MB costs little beside
// the MB itself. The buffer is kept by the thread, so a save does not fault in
// fresh pages.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

class StagingBuffer {
 public:
  // At least `bytes` bytes, kept for the next save.
  char* Reserve(std::size_t bytes) {
    if (bytes > size_) {
      data_ = std::make_unique_for_overwrite<char[]>(bytes);
      size_ = bytes;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

bool WriteStaged(HANDLE file, std::string_view block, const short* const* rows, std::size_t row_bytes, int h) {
  thread_local StagingBuffer staging;
  const std::size_t capacity = std::min(block.size() + row_bytes * static_cast<std::size_t>(h), kPieceBytes);
  char* const piece = staging.Reserve(capacity);
  std::memcpy(piece, block.data(), block.size());
  std::size_t used = block.size();
  for (int y = 0; y < h; ++y) {
    if (used + row_bytes > capacity) {
      if (!morvane::WriteExactly(file, piece, used)) return false;
      used = 0;
    }
    std::memcpy(piece + used, rows[y], row_bytes);
    used += row_bytes;
  }
  return morvane::WriteExactly(file, piece, used);
}

}  // namespace

template <class T>
DWORD TFrame<T>::Save(const char* file, bool append) requires std::same_as<T, short> {
  return Save345(file, append);
}

template <class T>
DWORD TFrame<T>::Save345(const char* file, bool append) requires std::same_as<T, short> {
  if (!header) return ERROR_NOT_ENOUGH_MEMORY;
  const int w = header->Capture.CaptureSize.x;
  const int h = header->Capture.CaptureSize.y;
  // A record must read back: its size has to be a real part of this frame.
  if (w <= 0 || h <= 0 || w > Cols || h > Rows) return ERROR_INVALID_PARAMETER;
  if (std::strcmp(LastFileName, file) == 0 || facts_.name == file) ForgetRecordCache();

  FileHandle handle(CreateFile(file, GENERIC_WRITE, 0, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return GetLastError();
  std::int64_t old_end = 0;
  if (append && !morvane::Seek(handle.get(), 0, FILE_END, &old_end)) return GetLastError();

  header->Flags &= ~kFrameGeneratedComment;
  const std::string block = morvane::FormatHeaderBlock(*header);
  DWORD error = WriteRecord(handle.get(), block, w, h) ? 0 : GetLastError();
  if (error != 0) {
    // The file goes back to the records it had (none for a new file), rather
    // than keep half a record that would read as a frame with missing pixels.
    if (morvane::Seek(handle.get(), old_end, FILE_BEGIN, nullptr)) SetEndOfFile(handle.get());
    return error;
  }
  if (!handle.Close()) return GetLastError();
  return 0;
}

template <class T>
DWORD TFrame<T>::WriteHeader(HANDLE handle, ZEVHeader* record_header) requires std::same_as<T, short> {
  const std::string block = morvane::FormatHeaderBlock(*record_header);
  if (!morvane::WriteExactly(handle, block.data(), block.size())) return GetLastError();
  return 0;
}

template <class T>
bool TFrame<T>::WriteRecord(HANDLE file, std::string_view block, int w, int h) requires std::same_as<T, short> {
  const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(T);
  if (w < Cols) return WriteStaged(file, block, p, row_bytes, h);
  // Rows the frame's width: the header block and the rows in one gathered
  // write, straight from the frame.
  std::vector<winlayer::ConstFileSegment> segments(static_cast<std::size_t>(h) + 1);
  segments[0] = {block.data(), block.size()};
  for (int y = 0; y < h; ++y) segments[static_cast<std::size_t>(y) + 1] = {p[y], row_bytes};
  return winlayer::WriteFileGathered(file, segments.data(), segments.size(), nullptr);
}

template DWORD TFrame<short>::Save(const char*, bool);
template DWORD TFrame<short>::Save345(const char*, bool);
template DWORD TFrame<short>::WriteHeader(HANDLE, ZEVHeader*);
template bool TFrame<short>::WriteRecord(HANDLE, std::string_view, int, int);
