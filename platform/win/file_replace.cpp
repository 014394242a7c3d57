// MoveFileEx and ReplaceFile, over the layer's crash-safe replacement
// (internal/atomic_file.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/win/files.h"
#include "platform/win/kernel/internal/atomic_file.h"
#include "platform/win/internal/native_path.h"
#include "platform/win/kernel/last_error.h"

namespace {

using winlayer::internal::ErrorForPath;
using winlayer::internal::ResolveName;

// Callers pass an errno-based code as the argument, so errno is read before SetLastError runs.
BOOL FailReplace(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Across file systems: the file's bytes go to the target through the crash-safe
// replacement, then the original goes.
DWORD CopyThenDelete(const std::string& from, const std::string& to, const struct stat& info) {
  int error = 0;
  // The whole file is held in memory between the read and the write. `error` counts only when no
  // contents come back, so an empty file is still copied.
  const auto contents = winlayer::internal::ReadWholeFile(from, &error);
  if (!contents) return winlayer::ErrorFromErrno(error);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits: a st_mode
  // of 0100644 gives 0644.
  error = winlayer::internal::ReplaceFileAtomically(to, *contents, info.st_mode & 07777);
  if (error != 0) return winlayer::ErrorFromErrno(error);
  // The original goes last, once the target is complete, so a failed read or write leaves it where
  // it was.
  if (::unlink(from.c_str()) != 0) return winlayer::ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

}  // namespace

// Checks the arguments and the target first, so that the usual refusals get their Windows codes,
// then lets one rename do the work. Only when that rename reports different file systems does it
// turn to CopyThenDelete.
BOOL MoveFileEx(LPCSTR existing_file_name, LPCSTR new_file_name, DWORD flags) {
  constexpr DWORD kKnown = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
  // The known flags add up to 0xB, so a flag of 0x4 survives the mask and the call is refused
  // before any path is touched.
  if (!existing_file_name || !new_file_name || (flags & ~kKnown) != 0) return FailReplace(ERROR_INVALID_PARAMETER);
  const auto from = ResolveName(existing_file_name);
  if (from.error != ERROR_SUCCESS) return FailReplace(from.error);
  const auto to = ResolveName(new_file_name);
  if (to.error != ERROR_SUCCESS) return FailReplace(to.error);

  struct stat info {};
  // lstat looks at a symbolic link itself, as the rename does, so a link is moved as a link. The
  // type found here later decides whether a copy is possible.
  if (::lstat(from.path.c_str(), &info) != 0) return FailReplace(ErrorForPath(from.path, errno));
  struct stat target_info {};
  // Any lstat failure counts as no target. If the path has a real problem, such as a missing
  // folder, the rename below meets it again and reports it.
  const bool target_exists = ::lstat(to.path.c_str(), &target_info) == 0;
  if (target_exists) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return FailReplace(ERROR_ALREADY_EXISTS);
    // Refused here because rename would let a folder take the place of an empty folder.
    if (S_ISDIR(target_info.st_mode)) return FailReplace(ERROR_ACCESS_DENIED);
    if (winlayer::internal::IsHeldOpen(to.path)) return FailReplace(ERROR_SHARING_VIOLATION);
  }
  // RENAME_NOREPLACE keeps a target that appears meanwhile, as Windows does.
  const unsigned rename_flags = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), rename_flags) != 0) {
    // Covers a target that appeared after the lstat above, when RENAME_NOREPLACE makes the rename
    // fail.
    if (errno == EEXIST) return FailReplace(ERROR_ALREADY_EXISTS);
    if (errno != EXDEV) return FailReplace(ErrorForPath(to.path, errno));
    // The copy carries only a file's bytes and mode, so a folder, link or device stays on its file
    // system even with MOVEFILE_COPY_ALLOWED.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(info.st_mode)) return FailReplace(ERROR_NOT_SAME_DEVICE);
    const DWORD error = CopyThenDelete(from.path, to.path, info);
    if (error != ERROR_SUCCESS) return FailReplace(error);
    return TRUE;
  }
  // The rename is on disk once the folder holding the new name is.
  if (flags & MOVEFILE_WRITE_THROUGH) winlayer::internal::SyncFolder(std::filesystem::path(to.path).parent_path());
  return TRUE;
}

// Prepares the replacement completely (permissions, flush, backup) while the replaced name still
// leads to the old file, and switches the name in one rename at the end. A new step that can fail
// belongs before that rename.
BOOL ReplaceFile(LPCSTR replaced_file_name, LPCSTR replacement_file_name, LPCSTR backup_file_name, DWORD replace_flags,
                 LPVOID exclude, LPVOID reserved) {
  constexpr DWORD kKnown = REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
  if (!replaced_file_name || !replacement_file_name || exclude || reserved || (replace_flags & ~kKnown) != 0) {
    return FailReplace(ERROR_INVALID_PARAMETER);
  }
  const auto replaced = ResolveName(replaced_file_name);
  if (replaced.error != ERROR_SUCCESS) return FailReplace(replaced.error);
  const auto replacement = ResolveName(replacement_file_name);
  if (replacement.error != ERROR_SUCCESS) return FailReplace(replacement.error);

  // Renaming onto a symbolic link would replace the link itself, so the checks, the backup and the
  // rename all use the file it leads to.
  const std::filesystem::path target = winlayer::internal::FollowLink(replaced.path);
  struct stat old_info {};
  if (::stat(target.c_str(), &old_info) != 0) return FailReplace(ErrorForPath(target.string(), errno));
  if (!S_ISREG(old_info.st_mode)) return FailReplace(ERROR_ACCESS_DENIED);
  if (winlayer::internal::IsHeldOpen(target)) return FailReplace(ERROR_SHARING_VIOLATION);
  struct stat new_info {};
  // The replacement is not followed: a symbolic link is no regular file to lstat and is refused
  // with ERROR_ACCESS_DENIED.
  if (::lstat(replacement.path.c_str(), &new_info) != 0) return FailReplace(ErrorForPath(replacement.path, errno));
  if (!S_ISREG(new_info.st_mode)) return FailReplace(ERROR_ACCESS_DENIED);

  // The replacement takes the replaced file's permissions.
  if (::chmod(replacement.path.c_str(), old_info.st_mode & 07777) != 0 &&
      !(replace_flags & REPLACEFILE_IGNORE_ACL_ERRORS)) {
    return FailReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  }
  // The contents must be on disk before the rename. In the other order, a crash could leave the
  // final name on a file whose data was never written.
  if ((replace_flags & REPLACEFILE_WRITE_THROUGH) && winlayer::internal::SyncFile(replacement.path) != 0) {
    return FailReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  }
  if (backup_file_name) {
    // A second name for the old file, so it outlives the rename below.
    const auto backup = ResolveName(backup_file_name);
    if (backup.error != ERROR_SUCCESS) return FailReplace(backup.error);
    // link does not overwrite an existing name, so an earlier backup has to go first. ENOENT only
    // means that there was none.
    if (::unlink(backup.path.c_str()) != 0 && errno != ENOENT) return FailReplace(ERROR_UNABLE_TO_REMOVE_REPLACED);
    // A hard link copies no data, but it works only within one file system, so a backup name on
    // another one fails here.
    if (::link(target.c_str(), backup.path.c_str()) != 0) return FailReplace(ERROR_UNABLE_TO_REMOVE_REPLACED);
  }
  if (winlayer::internal::RenameDurably(replacement.path, target) != 0) {
    return FailReplace(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  }
  return TRUE;
}
