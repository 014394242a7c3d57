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

}  // namespace morvane
