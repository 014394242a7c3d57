// Writing frames as records of a frame file.
#include <algorithm>
#include <cstring>
#include <string>
#include <memory>

#include "morvane/frame_store/frame.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"

namespace {

using morvane::FileHandle;

// Rows are gathered into blocks of about this size, so that a frame moves to
// the disk in a few large writes rather than one per row.
constexpr std::size_t kStagingBytes = std::size_t{1} << 20;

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
  DWORD error = WriteHeader(handle.get(), header);
  if (error == 0 && !WritePixels(handle.get(), w, h)) error = GetLastError();
  if (error != 0) {
    // An appended file goes back to the records it had, rather than keep half
    // a record that would read as a frame with missing pixels.
    if (append && morvane::Seek(handle.get(), old_end, FILE_BEGIN, nullptr)) SetEndOfFile(handle.get());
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
bool TFrame<T>::WritePixels(HANDLE file, int w, int h) requires std::same_as<T, short> {
  const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(T);
  if (w == Cols) return morvane::WriteExactly(file, p[0], row_bytes * static_cast<std::size_t>(h));
  const int block_rows = static_cast<int>(std::clamp<std::size_t>(kStagingBytes / row_bytes, 1, h));
  // Every byte written is copied in first: the block needs no zeroing.
  const auto staging = std::make_unique_for_overwrite<char[]>(row_bytes * static_cast<std::size_t>(block_rows));
  for (int y = 0; y < h; y += block_rows) {
    const int rows = std::min(block_rows, h - y);
    for (int i = 0; i < rows; ++i) std::memcpy(staging.get() + i * row_bytes, p[y + i], row_bytes);
    if (!morvane::WriteExactly(file, staging.get(), row_bytes * rows)) return false;
  }
  return true;
}

template DWORD TFrame<short>::Save(const char*, bool);
template DWORD TFrame<short>::Save345(const char*, bool);
template DWORD TFrame<short>::WriteHeader(HANDLE, ZEVHeader*);
template bool TFrame<short>::WritePixels(HANDLE, int, int);
