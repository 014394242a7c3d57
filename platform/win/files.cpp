// CreateFile: name routing (serial ports, devices, paths), creation
// dispositions and share locks.
#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/win/internal/device_client.h"
#include "platform/win/internal/io_object.h"
#include "platform/win/internal/native_path.h"
#include "platform/win/internal/serial_open.h"
#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/kernel/last_error.h"

namespace {

using winlayer::internal::ErrorForPath;

HANDLE Fail(DWORD code) {
  SetLastError(code);
  return INVALID_HANDLE_VALUE;
}

// "COM<digits>", without regard to case.
bool IsComPortName(std::string_view name) {
  // At least one digit is needed, so "COM" alone is an ordinary file name, while "com12" is a
  // port.
  if (name.size() < 4 || !winlayer::internal::EqualsIgnoreCase(name.substr(0, 3), "COM")) return false;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// GENERIC_ALL counts as both read and write. A request with neither, such as desired_access 0,
// still needs a descriptor and opens read-only.
int OpenFlags(DWORD desired_access) {
  const bool read = desired_access & (GENERIC_READ | GENERIC_ALL);
  const bool write = desired_access & (GENERIC_WRITE | GENERIC_ALL);
  if (read && write) return O_RDWR;
  return write ? O_WRONLY : O_RDONLY;
}

// Opens the path as the disposition asks, without truncating: a file may only
// be cut once its share lock is held. `*existed` tells whether it was there.
// Opened without waiting: a pipe named as a file must not hang the open (the
// caller clears O_NONBLOCK again).
int OpenForDisposition(const std::string& path, int access_flags, DWORD disposition, bool* existed) {
  // O_CLOEXEC also matters for sharing: a flock belongs to the open file description, so a
  // descriptor inherited by another program would keep the lock after the handle is closed.
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int flags = access_flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  *existed = true;
  switch (disposition) {
    case CREATE_NEW:
      *existed = false;
      return ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      // Tries to create exclusively first, because a plain O_CREAT would not tell whether the file
      // was already there. Only EEXIST leads to the second open, and `*existed` then stays true.
      const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
      if (fd >= 0 || errno != EEXIST) {
        *existed = false;
        return fd;
      }
      return ::open(path.c_str(), flags);
    }
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      return ::open(path.c_str(), flags);
    default:
      errno = EINVAL;
      return -1;
  }
}

// Runs in a fixed order: open without truncating, clear O_NONBLOCK, take the share lock, truncate,
// and only then hand out a handle. A caller refused by the lock has therefore not changed the
// contents of an existing file.
HANDLE OpenPath(LPCSTR file_name, DWORD desired_access, DWORD share_mode, DWORD disposition, DWORD flags) {
  const auto resolved = winlayer::internal::ResolveName(file_name);
  if (resolved.error != ERROR_SUCCESS) return Fail(resolved.error);
  // Cutting a file needs write access, so this is refused before anything is opened.
  if (disposition == TRUNCATE_EXISTING && !(desired_access & (GENERIC_WRITE | GENERIC_ALL))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  bool existed = false;
  const int fd = OpenForDisposition(resolved.path, OpenFlags(desired_access), disposition, &existed);
  if (fd < 0) {
    if (errno == EEXIST) return Fail(ERROR_FILE_EXISTS);
    // open gives EISDIR when a folder is asked for with write access. A folder opened read-only
    // gets through and is judged by its type below.
    if (errno == EISDIR) return Fail(ERROR_ACCESS_DENIED);
    return Fail(ErrorForPath(resolved.path, errno));
  }
  auto file = std::make_shared<winlayer::internal::DiskFile>(fd, (flags & FILE_FLAG_OVERLAPPED) != 0);
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return Fail(winlayer::ErrorFromErrno(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Fail(winlayer::ErrorFromErrno(errno));
  if (S_ISDIR(info.st_mode)) {
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS)) return Fail(ERROR_ACCESS_DENIED);
  } else {
    // Share mode 0 takes the exclusive lock. Any other value takes a shared one, whichever share
    // bits it holds.
    const int lock = share_mode == 0 ? LOCK_EX : LOCK_SH;
    // LOCK_NB makes a conflicting lock fail at once with EWOULDBLOCK, which becomes the sharing
    // violation, instead of waiting for the other holder.
    if (::flock(fd, lock | LOCK_NB) != 0) {
      return Fail(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : winlayer::ErrorFromErrno(errno));
    }
    // A file just created is empty already, so only one that existed is cut. OPEN_ALWAYS keeps the
    // contents.
    const bool truncate = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (truncate && ::ftruncate(fd, 0) != 0) return Fail(winlayer::ErrorFromErrno(errno));
  }
  HANDLE handle = winlayer::InsertHandle(std::move(file));
  const bool report_existing = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  // Success sets the last error too: with CREATE_ALWAYS and OPEN_ALWAYS, ERROR_ALREADY_EXISTS
  // beside a valid handle is how the caller learns that the file was there.
  SetLastError(report_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace

// Tries the name as a serial port, then as a device, and last as a path. Port names must come
// first, since "\\.\COM3" also has the device prefix.
HANDLE CreateFile(LPCSTR file_name, DWORD desired_access, DWORD share_mode, LPSECURITY_ATTRIBUTES,
                  DWORD creation_disposition, DWORD flags_and_attributes, HANDLE) {
  if (!file_name) return Fail(ERROR_INVALID_PARAMETER);
  std::string_view name = file_name;
  const bool device_path = name.size() > 4 && name.substr(0, 4) == "\\\\.\\";
  // Only the port test and OpenSerialPort see the shortened name, so "\\.\COM3" and "COM3" open
  // alike. The device and path branches get the name as the caller wrote it.
  if (device_path) name.remove_prefix(4);
  if (IsComPortName(name)) {
    return winlayer::internal::OpenSerialPort(name, desired_access, share_mode, creation_disposition,
                                              flags_and_attributes);
  }
  // Other device names and interface paths reach registered devices.
  if (winlayer::internal::IsDeviceName(file_name)) {
    return winlayer::internal::OpenDevice(file_name, desired_access, share_mode, flags_and_attributes);
  }
  return OpenPath(file_name, desired_access, share_mode, creation_disposition, flags_and_attributes);
}
