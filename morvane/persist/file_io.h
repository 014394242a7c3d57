// Small helpers over the platform's file calls: a handle closed at scope end,
// and reads and writes that move a whole block (the platform calls may move
// less than asked at the end of a file). Every failure leaves the platform
// error code as the last error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/windef.h"

namespace morvane {

// An open file handle, closed when the object goes away.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // Closes now; false when the platform reports a failure.
  bool Close();

 private:
  HANDLE handle_;
};

// Reads until `size` bytes are in or the file ends; `*got` is the number read.
// False only when a read fails.
bool ReadUpTo(HANDLE file, void* buffer, std::size_t size, std::size_t* got);

// Writes all `size` bytes; false when they could not all be written.
bool WriteExactly(HANDLE file, const void* buffer, std::size_t size);

// Moves the file position (FILE_BEGIN, FILE_CURRENT or FILE_END) and reports
// the new one; false on failure.
bool Seek(HANDLE file, std::int64_t distance, DWORD method, std::int64_t* position);

}  // namespace morvane
