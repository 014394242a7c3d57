// Whole-file reads and crash-safe whole-file replacement, with advisory locks
// that serialise read-modify-write cycles between processes.
//
// A replacement writes the new contents into a fresh file in the same folder,
// flushes it to disk and renames it over the old one, so a reader (or a crash)
// sees either the old file or the new one, never a torn mix.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winlayer::internal {

// The file's bytes, or nullopt with the errno value in `*error`.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, int* error);

// Replaces the contents of `path` (through a symbolic link, the file it names).
// A new file gets `new_file_mode` less the umask; an existing file keeps its
// mode. Returns 0 or the errno value of the step that failed; on failure the
// old file is untouched and no temporary file is left behind.
[[nodiscard]] int ReplaceFileAtomically(const std::filesystem::path& path, std::string_view contents,
                                        mode_t new_file_mode);

// The file `path` stands for: through a symbolic link, the file it names.
std::filesystem::path FollowLink(const std::filesystem::path& path);

// Renames the finished file `temporary` over `target` and syncs the folder, so
// the rename survives a crash. Returns 0 or the errno value of the rename.
[[nodiscard]] int RenameDurably(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Flushes a folder's entries (a rename in it) to disk, as far as it can.
void SyncFolder(const std::filesystem::path& folder);

// Flushes a closed file's contents to disk; 0 or the errno value.
[[nodiscard]] int SyncFile(const std::filesystem::path& path);

// Whether a handle of the layer holds the file open: every such handle holds
// a flock on it, so one that cannot be taken exclusively is in use.
bool IsHeldOpen(const std::filesystem::path& path);

// An exclusive flock, held until the object goes away.
class FileLock {
 public:
  // Locks `path`, creating it (mode 0600) when missing. Waits for other holders.
  static std::optional<FileLock> OnLockFile(const std::filesystem::path& path, int* error);
  // Locks a folder itself, so that nothing is created beside the caller's files.
  static std::optional<FileLock> OnFolder(const std::filesystem::path& folder, int* error);

  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  static std::optional<FileLock> Lock(int fd, int* error);
  int fd_;
};

}  // namespace winlayer::internal
