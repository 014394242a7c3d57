// DeleteFile, CreateDirectory and GetFileAttributes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/files.h"
#include "platform/win/kernel/internal/atomic_file.h"
#include "platform/win/internal/file_info.h"
#include "platform/win/internal/native_path.h"
#include "platform/win/kernel/last_error.h"

using winlayer::internal::ErrorForPath;
using winlayer::internal::ResolveName;

// Judges the name itself without following links: a symbolic link to a folder passes the folder
// test, and unlink removes just the link.
BOOL DeleteFile(LPCSTR file_name) {
  const auto resolved = ResolveName(file_name ? file_name : "");
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return FALSE;
  }
  struct stat info {};
  if (::lstat(resolved.path.c_str(), &info) != 0) {
    SetLastError(ErrorForPath(resolved.path, errno));
    return FALSE;
  }
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Linux would unlink an open file without complaint, so the Windows refusal has to be made here.
  // Only regular files are asked about.
  if (S_ISREG(info.st_mode) && winlayer::internal::IsHeldOpen(resolved.path)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (::unlink(resolved.path.c_str()) != 0) {
    SetLastError(ErrorForPath(resolved.path, errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectory(LPCSTR path_name, LPSECURITY_ATTRIBUTES) {
  const auto resolved = ResolveName(path_name ? path_name : "");
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return FALSE;
  }
  // The process umask narrows 0777: with a umask of 022 the folder gets 0755. mkdir makes one
  // level only, so the parent must exist.
  if (::mkdir(resolved.path.c_str(), 0777) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(resolved.path, errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributes(LPCSTR file_name) {
  const auto resolved = ResolveName(file_name ? file_name : "");
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info {};
  // stat follows symbolic links, unlike the lstat in DeleteFile: a link reports the attributes of
  // what it leads to, and a dangling one fails.
  if (::stat(resolved.path.c_str(), &info) != 0) {
    SetLastError(ErrorForPath(resolved.path, errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return winlayer::internal::AttributesOf(info);
}
