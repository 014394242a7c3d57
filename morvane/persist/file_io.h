// Small helpers over the platform's file calls: a handle closed at scope end,
// reads and writes that move a whole block (the platform calls may move less
// than asked at the end of a file), and whole small files read, written or
// appended to by name. Every failure leaves the platform error code as the
// last error.
//
//   if (morvane::FileExists(name)) ...
//   std::optional<std::string> text = morvane::ReadWholeFile(name, 1 << 20);
//   morvane::WriteWholeFile(name, text, morvane::FileWrite::kAppend);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/kernel/windef.h"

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

// Whether `name` is a file (a folder is none).
bool FileExists(const std::string& name);

// The bytes of file `name`; none when it cannot be opened or read, or holds
// more than `limit` bytes (ERROR_FILE_TOO_LARGE then).
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& name, std::size_t limit);

enum class FileWrite { kReplace, kAppend };
// Writes `bytes` into file `name`, made when missing: in place of what it held,
// or after it. False when they could not all be written and the file closed.
[[nodiscard]] bool WriteWholeFile(const std::string& name, std::string_view bytes, FileWrite how);

}  // namespace morvane
