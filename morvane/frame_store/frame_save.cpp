// Writing frames as records of a frame file.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/frame_store/frame.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"

using morvane::FileHandle;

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
  // The header block and the rows in one gathered write, straight from the
  // frame: no staging copy.
  const std::string block = morvane::FormatHeaderBlock(*header);
  DWORD error = WriteRecord(handle.get(), block, w, h) ? 0 : GetLastError();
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
bool TFrame<T>::WriteRecord(HANDLE file, std::string_view block, int w, int h) requires std::same_as<T, short> {
  const std::size_t row_bytes = static_cast<std::size_t>(w) * sizeof(T);
  std::vector<winlayer::ConstFileSegment> segments;
  segments.reserve(static_cast<std::size_t>(h) + 1);
  segments.push_back({block.data(), block.size()});
  for (int y = 0; y < h; ++y) segments.push_back({p[y], row_bytes});
  return winlayer::WriteFileGathered(file, segments.data(), segments.size(), nullptr);
}

template DWORD TFrame<short>::Save(const char*, bool);
template DWORD TFrame<short>::Save345(const char*, bool);
template DWORD TFrame<short>::WriteHeader(HANDLE, ZEVHeader*);
template bool TFrame<short>::WriteRecord(HANDLE, std::string_view, int, int);
