// ReadFile, WriteFile and the position and size calls.
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/internal/file_info.h"
#include "platform/win/internal/io_object.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {
namespace {

// The high half is widened to 64 bits first, since shifting a 32-bit value by 32 is undefined:
// OffsetHigh 1 and Offset 0x10 give 0x100000010.
off_t OverlappedOffset(const OVERLAPPED& overlapped) {
  return static_cast<off_t>((std::uint64_t{overlapped.OffsetHigh} << 32) | overlapped.Offset);
}

// Marks the transfer as ended with status 0 and its byte count. The event comes last, so that a
// thread it wakes finds both fields already set.
void Complete(OVERLAPPED* overlapped, DWORD done) {
  if (!overlapped) return;
  overlapped->Internal = 0;
  overlapped->InternalHigh = done;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

}  // namespace

// The object owns the descriptor; the shared pointers from the lookups below keep it open until a
// running call returns.
DiskFile::~DiskFile() { ::close(fd_); }

// With an OVERLAPPED the offset comes from it and pread leaves the file pointer alone; without
// one, read starts at the pointer and advances it. Short reads are repeated until size bytes are
// in or the file ends. On an error done still holds the bytes already read, but the OVERLAPPED is
// not filled and its event not set.
bool DiskFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  auto* bytes = static_cast<char*>(buffer);
  DWORD total = 0;
  const off_t start = overlapped ? OverlappedOffset(*overlapped) : 0;
  while (total < size) {
    const ssize_t got = overlapped ? ::pread(fd_, bytes + total, size - total, start + total)
                                   : ::read(fd_, bytes + total, size - total);
    if (got < 0) {
      // A signal interrupted the call before any byte moved, so the same piece is tried again.
      if (errno == EINTR) continue;
      *done = total;
      SetLastErrorFromErrno(errno);
      return false;
    }
    if (got == 0) break;  // end of file: success with fewer bytes
    total += static_cast<DWORD>(got);
  }
  *done = total;
  // pread does not move the pointer, so a handle without overlapped_handle_ has it set behind the
  // bytes read: 512 bytes read at offset 4096 leave it at 4608.
  if (overlapped && !overlapped_handle_) ::lseek(fd_, start + total, SEEK_SET);
  Complete(overlapped, total);
  return true;
}

// Follows Read in its rules for the offset, the file pointer, the count on an error and the event.
bool DiskFile::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
  const auto* bytes = static_cast<const char*>(buffer);
  DWORD total = 0;
  const off_t start = overlapped ? OverlappedOffset(*overlapped) : 0;
  while (total < size) {
    const ssize_t put = overlapped ? ::pwrite(fd_, bytes + total, size - total, start + total)
                                   : ::write(fd_, bytes + total, size - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      *done = total;
      SetLastErrorFromErrno(errno);
      return false;
    }
    total += static_cast<DWORD>(put);
  }
  *done = total;
  if (overlapped && !overlapped_handle_) ::lseek(fd_, start + total, SEEK_SET);
  Complete(overlapped, total);
  return true;
}

bool DiskFile::Flush() {
  if (::fsync(fd_) != 0 && errno != EINVAL) {  // EINVAL: a node that keeps nothing to flush
    SetLastErrorFromErrno(errno);
    return false;
  }
  return true;
}

}  // namespace winlayer::internal

namespace {

using winlayer::internal::DiskFile;
using winlayer::internal::IoObject;

// The disk file a handle names; sets the last error when it names none.
std::shared_ptr<DiskFile> LookupDiskFile(HANDLE handle) {
  std::shared_ptr<winlayer::KernelObject> object = winlayer::LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto file = std::dynamic_pointer_cast<DiskFile>(object);
  // An I/O object of another kind is a valid handle that these calls do not serve, hence the
  // different error; a kernel object that does no I/O counts as a bad handle.
  if (!file) SetLastError(std::dynamic_pointer_cast<IoObject>(object) ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
  return file;
}

std::shared_ptr<IoObject> LookupIoObject(HANDLE handle) {
  auto object = winlayer::LookupHandleAs<IoObject>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Moves the pointer; the new position, or -1 with the last error set.
std::int64_t Seek(int fd, std::int64_t distance, DWORD move_method) {
  int whence = SEEK_SET;
  switch (move_method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
  }
  // The target is worked out from a base and then set as an absolute position, so that a negative
  // one is told apart from other failures: base 100 with distance -150 gives -50 and
  // ERROR_NEGATIVE_SEEK.
  const off_t base = whence == SEEK_SET ? 0 : ::lseek(fd, 0, whence);
  if (base < 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return -1;
  }
  if (base + distance < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return -1;
  }
  const off_t position = ::lseek(fd, static_cast<off_t>(base + distance), SEEK_SET);
  if (position < 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return -1;
  }
  return position;
}

std::int64_t FileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return -1;
  }
  return info.st_size;
}

// Moves the segments in order with `move` (readv or writev on the file),
// again after a partial transfer, until all are moved or a call moves nothing
// (the end of a file being read).
template <class Segment, class Move>
BOOL MoveSegments(const Segment* segments, std::size_t count, std::size_t* done, Move move) {
  std::size_t ignored = 0;
  std::size_t& total = done ? *done : ignored;
  total = 0;
  if (!segments && count > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<iovec> pending;
  pending.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // An empty segment would add nothing, and a batch of nothing else would move 0 bytes and look
    // like the end of the file.
    if (segments[i].size == 0) continue;
    // Segments that follow each other in memory move as one.
    auto* data = static_cast<char*>(const_cast<void*>(segments[i].data));
    // For example, 0x200 bytes at 0x1000 followed by 0x100 bytes at 0x1200 become one entry of
    // 0x300 bytes.
    if (!pending.empty() && static_cast<char*>(pending.back().iov_base) + pending.back().iov_len == data) {
      pending.back().iov_len += segments[i].size;
    } else {
      pending.push_back(iovec{data, segments[i].size});
    }
  }
  std::size_t first = 0;
  while (first < pending.size()) {
    // The system takes at most IOV_MAX entries in one call; the loop brings the rest.
    const int batch = static_cast<int>(std::min<std::size_t>(pending.size() - first, IOV_MAX));
    const ssize_t moved = move(&pending[first], batch);
    if (moved < 0) {
      if (errno == EINTR) continue;
      winlayer::SetLastErrorFromErrno(errno);
      return FALSE;
    }
    if (moved == 0) break;
    total += static_cast<std::size_t>(moved);
    // Drops the entries that moved whole and trims the one cut in the middle: with entries of 100
    // and 50 bytes and 120 moved, the first goes, and the second starts 20 bytes further with 30
    // left.
    auto left = static_cast<std::size_t>(moved);
    while (first < pending.size() && left >= pending[first].iov_len) left -= pending[first++].iov_len;
    if (left > 0) {
      pending[first].iov_base = static_cast<char*>(pending[first].iov_base) + left;
      pending[first].iov_len -= left;
    }
  }
  return TRUE;
}

}  // namespace

namespace winlayer {

BOOL ReadFileScattered(HANDLE file, const FileSegment* segments, std::size_t count, std::size_t* done) {
  // Cleared before the lookup, so a bad handle also reports 0 bytes.
  if (done) *done = 0;
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return FALSE;
  const int fd = disk_file->fd();
  return MoveSegments(segments, count, done, [fd](const iovec* v, int n) { return ::readv(fd, v, n); });
}

BOOL WriteFileGathered(HANDLE file, const ConstFileSegment* segments, std::size_t count, std::size_t* done) {
  if (done) *done = 0;
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return FALSE;
  const int fd = disk_file->fd();
  // Counted in a local, since the check below needs the number even when the caller passes no
  // done.
  std::size_t moved = 0;
  const BOOL ok = MoveSegments(segments, count, &moved, [fd](const iovec* v, int n) { return ::writev(fd, v, n); });
  if (done) *done = moved;
  if (!ok) return FALSE;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += segments[i].size;
  if (moved < total) {
    // A write that moves nothing yet claims no error: the disk took no more.
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

}  // namespace winlayer

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read, LPOVERLAPPED overlapped) {
  DWORD ignored = 0;
  // The count is optional: without bytes_read it goes to a local. It is cleared first, so each
  // early return reports 0.
  DWORD& done = bytes_read ? *bytes_read : ignored;
  done = 0;
  auto object = LookupIoObject(file);
  if (!object) return FALSE;
  if (!buffer && bytes_to_read > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return object->Read(buffer, bytes_to_read, &done, overlapped) ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write, LPDWORD bytes_written, LPOVERLAPPED overlapped) {
  DWORD ignored = 0;
  DWORD& done = bytes_written ? *bytes_written : ignored;
  done = 0;
  auto object = LookupIoObject(file);
  if (!object) return FALSE;
  // As in ReadFile, a null buffer is accepted when the byte count is 0.
  if (!buffer && bytes_to_write > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return object->Write(buffer, bytes_to_write, &done, overlapped) ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto object = LookupIoObject(file);
  return object && object->Flush() ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance_to_move, PLONG distance_to_move_high, DWORD move_method) {
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return INVALID_SET_FILE_POINTER;
  // The two halves form one signed 64-bit distance; high -1 with low -10 gives -10. Both go
  // through unsigned types, or the sign of the low half would spread over the high half. Without
  // the high half the low one is signed by itself.
  const std::int64_t distance =
      distance_to_move_high
          ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distance_to_move_high)) << 32) |
                                      static_cast<DWORD>(distance_to_move))
          : distance_to_move;
  if (!distance_to_move_high) {
    // Without the high part the result must fit in 32 bits; check before moving.
    const off_t current = ::lseek(disk_file->fd(), 0, SEEK_CUR);
    const std::int64_t base = move_method == FILE_BEGIN     ? 0
                              : move_method == FILE_CURRENT ? current
                                                            : FileSize(disk_file->fd());
    // The bound is 0xFFFFFFFE because 0xFFFFFFFF is INVALID_SET_FILE_POINTER: from 0xFFFFFFF0 a
    // move by 14 is accepted and one by 15 refused.
    if (base + distance > 0xFFFFFFFELL) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
  }
  const std::int64_t position = Seek(disk_file->fd(), distance, move_method);
  if (position < 0) return INVALID_SET_FILE_POINTER;
  if (distance_to_move_high) *distance_to_move_high = static_cast<LONG>(position >> 32);
  // With a high part the low half can be 0xFFFFFFFF for a valid position, such as 0x1FFFFFFFF. The
  // cleared last error lets the caller tell that from a failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position & 0xFFFFFFFF);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance_to_move, PLARGE_INTEGER new_file_pointer, DWORD move_method) {
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return FALSE;
  const std::int64_t position = Seek(disk_file->fd(), distance_to_move.QuadPart, move_method);
  if (position < 0) return FALSE;
  if (new_file_pointer) new_file_pointer->QuadPart = position;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD file_size_high) {
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return INVALID_FILE_SIZE;
  const std::int64_t size = FileSize(disk_file->fd());
  if (size < 0) return INVALID_FILE_SIZE;
  if (file_size_high) *file_size_high = static_cast<DWORD>(static_cast<std::uint64_t>(size) >> 32);
  // A file of 0xFFFFFFFF bytes returns the same value as INVALID_FILE_SIZE, so the last error must
  // be cleared to mark success.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER file_size) {
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return FALSE;
  const std::int64_t size = FileSize(disk_file->fd());
  if (size < 0) return FALSE;
  if (file_size) file_size->QuadPart = size;
  return TRUE;
}

// The times come from the open descriptor, not from a path, and each time pointer may be null.
BOOL GetFileTime(HANDLE file, LPFILETIME creation_time, LPFILETIME last_access_time, LPFILETIME last_write_time) {
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return FALSE;
  struct stat info {};
  if (::fstat(disk_file->fd(), &info) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (creation_time) *creation_time = winlayer::internal::FileTimeOf(info.st_ctim);
  if (last_access_time) *last_access_time = winlayer::internal::FileTimeOf(info.st_atim);
  if (last_write_time) *last_write_time = winlayer::internal::FileTimeOf(info.st_mtim);
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  auto disk_file = LookupDiskFile(file);
  if (!disk_file) return FALSE;
  // The file pointer decides the new size: at 100 in a 300-byte file it cuts to 100, at 500 it
  // extends the file, and the added bytes read as zero.
  const off_t position = ::lseek(disk_file->fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(disk_file->fd(), position) != 0) {
    winlayer::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}
