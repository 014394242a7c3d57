/*
 * Holds one error code for each thread and translates errno values into the Windows codes that
 * callers test for. SetLastErrorFromErrno joins the two: it translates, stores the code for the
 * calling thread and hands it back.
 */
#include "platform/win/kernel/last_error.h"

#include <cerrno>

namespace {
// A new thread starts at ERROR_SUCCESS whatever other threads have stored.
thread_local DWORD last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

namespace winlayer {

DWORD ErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    // EAGAIN is the same number on Linux, so a case of its own would not compile. A non-blocking
    // lock attempt on a held file reports this value, hence the sharing violation.
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_BAD_PATHNAME;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ETIMEDOUT:
      return ERROR_TIMEOUT;
    case ECANCELED:
      return ERROR_OPERATION_ABORTED;
    // EOPNOTSUPP shares this number on Linux and so gets the same code.
    case ENOTSUP:
      return ERROR_NOT_SUPPORTED;
    case EIO:
      return ERROR_READ_FAULT;
    case ENXIO:
    case ENODEV:
      return ERROR_FILE_NOT_FOUND;
    case ELOOP:
      return ERROR_BAD_PATHNAME;
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EBUSY:
      return ERROR_BUSY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case ESPIPE:
      return ERROR_SEEK;
    case EOVERFLOW:
      return ERROR_ARITHMETIC_OVERFLOW;
    case EFAULT:
      return ERROR_NOACCESS;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

// The value is a parameter, so a caller can save errno before clean-up calls change it.
DWORD SetLastErrorFromErrno(int errno_value) {
  const DWORD code = ErrorFromErrno(errno_value);
  SetLastError(code);
  return code;
}

}  // namespace winlayer
