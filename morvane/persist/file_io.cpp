/*
 * Wraps the platform's file calls so that callers deal in whole blocks and whole files.
 * ReadWholeFile and WriteWholeFile hold their file in a FileHandle, which closes it on early exits
 * too, and move the data through ReadUpTo and WriteExactly. Those two loop over transfers of at
 * most kMaxTransfer bytes until the block is done.
 */
#include "morvane/persist/file_io.h"

#include <algorithm>

#include "platform/win/files.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/kernel/last_error.h"

namespace morvane {
namespace {

// The platform calls take 32-bit counts.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

}  // namespace

bool FileHandle::Close() {
  if (!valid()) return true;
  const bool closed = CloseHandle(handle_) != FALSE;
  // Marks the handle as closed even after a failure, so the destructor or a second call does not
  // close it again.
  handle_ = INVALID_HANDLE_VALUE;
  return closed;
}

bool ReadUpTo(HANDLE file, void* buffer, std::size_t size, std::size_t* got) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    DWORD read = 0;
    if (!ReadFile(file, bytes + done, want, &read, nullptr)) {
      *got = done;
      return false;
    }
    if (read == 0) break;  // end of file
    done += read;
  }
  *got = done;
  return true;
}

bool WriteExactly(HANDLE file, const void* buffer, std::size_t size) {
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
    DWORD written = 0;
    if (!WriteFile(file, bytes + done, want, &written, nullptr)) return false;
    if (written == 0) {
      // A successful write of nothing would repeat forever and need not have set an error code, so
      // one is supplied here.
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

bool Seek(HANDLE file, std::int64_t distance, DWORD method, std::int64_t* position) {
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  LARGE_INTEGER now{};
  if (!SetFilePointerEx(file, move, &now, method)) return false;
  if (position) *position = now.QuadPart;
  return true;
}

bool FileExists(const std::string& name) {
  const DWORD attributes = GetFileAttributes(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& name, std::size_t limit) {
  FileHandle file(
      CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    std::size_t got = 0;
    if (!ReadUpTo(file.get(), chunk, sizeof chunk, &got)) return std::nullopt;
    bytes.append(chunk, got);
    if (bytes.size() > limit) {
      SetLastError(ERROR_FILE_TOO_LARGE);
      return std::nullopt;
    }
    // A short chunk means the end of the file. A file of exactly 8192 bytes takes a third round,
    // which reads nothing and returns.
    if (got < sizeof chunk) return bytes;
  }
}

bool WriteWholeFile(const std::string& name, std::string_view bytes, FileWrite how) {
  const bool append = how == FileWrite::kAppend;
  FileHandle file(CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  // OPEN_ALWAYS keeps the old content but starts at its beginning, so without this move the new
  // bytes would overwrite it.
  if (append && !Seek(file.get(), 0, FILE_END, nullptr)) return false;
  if (!WriteExactly(file.get(), bytes.data(), bytes.size())) return false;
  // Closed here rather than by the destructor, which would drop a failure reported on closing.
  return file.Close();
}

}  // namespace morvane
