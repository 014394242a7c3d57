/*
 * Reads and replaces whole files through POSIX calls and wraps flock in an owning object. A
 * replacement resolves links, writes a hidden sibling, flushes it, renames it over the target and
 * then syncs the folder; that order is what keeps the old contents intact until the new ones are
 * on disk. Failures travel as errno values, so errno is picked up before another call can
 * overwrite it. FileLock owns its descriptor, and its lock lasts as long as that descriptor stays
 * open.
 */
#include "platform/win/kernel/internal/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace winlayer::internal {
namespace {

// A write may take only part of the bytes, so the loop drops what was accepted and offers the
// rest; an interrupted call is simply repeated.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Opens a fresh, uniquely named file beside `target`. The name starts with a
// dot so a folder listing passes over a file that is still being written.
int CreateSibling(const std::filesystem::path& target, mode_t mode, std::filesystem::path* created) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
    std::filesystem::path candidate = target;
    std::string name = ".";
    name += target.filename().string();
    name += suffix;
    candidate.replace_filename(name);
    // O_EXCL makes the open fail if the name exists, so a file of another writer is never reused.
    // Only that failure is worth a new random name; others end the search at once.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      *created = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself has already happened
  ::close(fd);
}

std::filesystem::path FollowLink(const std::filesystem::path& path) {
  struct stat link_info {};
  // A path that is missing or is no link comes back as given, so a new file can still be created
  // there.
  if (::lstat(path.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return path;
  std::error_code ignored;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
  return resolved.empty() ? path : resolved;
}

int RenameDurably(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) return errno;
  SyncFolder(target.parent_path());
  return 0;
}

int SyncFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

bool IsHeldOpen(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  // A flock belongs to the open file description, so this fresh open conflicts even with a lock
  // held by the same process. Closing the descriptor drops the lock if the probe obtained it.
  const bool in_use = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return in_use;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return std::nullopt;
  }
  std::string contents;
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    contents.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  *error = 0;
  return contents;
}

int ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents, mode_t new_file_mode) {
  // Renaming over a link would replace the link itself, so the sibling is made next to the file it
  // names. Being in the same folder also keeps the rename within one file system.
  const std::filesystem::path target = FollowLink(path);
  struct stat old_info {};
  const bool existed = ::stat(target.c_str(), &old_info) == 0;
  if (existed && S_ISDIR(old_info.st_mode)) return EISDIR;

  std::filesystem::path temporary;
  const int fd = CreateSibling(target, new_file_mode, &temporary);
  if (fd < 0) return errno;
  int result = WriteAll(fd, contents);
  // The mode given to open is cut by the umask, so an existing file's permission bits are set
  // explicitly, before the new file becomes visible.
  if (result == 0 && existed && ::fchmod(fd, old_info.st_mode & 07777) != 0) result = errno;
  if (result == 0 && ::fsync(fd) != 0) result = errno;
  // The descriptor is closed on every path, but a close error counts only when no earlier step
  // failed, so the first cause is reported.
  if (::close(fd) != 0 && result == 0) result = errno;
  if (result == 0) result = RenameDurably(temporary, target);
  if (result != 0) ::unlink(temporary.c_str());
  return result;
}

// Releases the lock held so far before taking over the other one; the self-check keeps an object
// from closing its own descriptor.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

// Takes ownership of the descriptor and closes it on failure. A negative one means the caller's
// open failed, so errno must still be that of the open, which is why callers pass the call
// directly as the argument.
std::optional<FileLock> FileLock::Lock(int fd, int* error) {
  if (fd < 0) {
    *error = errno;
    return std::nullopt;
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    *error = errno;
    ::close(fd);
    return std::nullopt;
  }
  *error = 0;
  return FileLock(fd);
}

std::optional<FileLock> FileLock::OnLockFile(const std::filesystem::path& path, int* error) {
  return Lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600), error);
}

std::optional<FileLock> FileLock::OnFolder(const std::filesystem::path& folder, int* error) {
  return Lock(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), error);
}

}  // namespace winlayer::internal
