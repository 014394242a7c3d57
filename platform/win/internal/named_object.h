// Names and lifetimes of named kernel objects (file mappings, mutexes) shared
// between the processes of one user.
//
// Visibility: POSIX names and files carry the user id and a hash of the layer
// home, live under the run folder (mode 0700) or in /dev/shm with mode 0600,
// so only processes of the same user with the same WIN_LAYER_HOME meet.
//
// Lifetime: on Windows a named object exists while any handle to it is open.
// Here every process that holds the object keeps a shared flock on the
// object's reference file (run/<kind>.<name>.ref). Creating, opening and the
// last release in a process run under one exclusive lock (run/objects.lock);
// the last release tries an exclusive flock on the reference file, and when
// it gets one no other process holds the object, so its storage is removed.
// A process that dies releases its flock, so the next create or open finds the
// stale object unheld and starts afresh: crashes leave nothing that outlives
// its holders. What differs from Windows: mutexes and mappings have separate
// namespaces (Windows refuses a mutex named like a mapping), and "Global\" and
// "Local\" prefixes name the same per-user object.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/kernel/internal/atomic_file.h"

namespace winlayer::internal {

// The part of a Windows object name that identifies it here: the name without
// a "Global\" or "Local\" prefix, with bytes outside [A-Za-z0-9_.-] written
// %HH (a long name becomes a hash of itself).
std::string ObjectKey(std::string_view name);

// "/winlayer.<uid>.<hash of the layer home>.<kind>.<key>", a POSIX shm name.
std::string SharedMemoryName(std::string_view kind, std::string_view key);

// A file of the object in the run folder: run/<kind>.<key><suffix>.
std::filesystem::path RunFile(std::string_view kind, std::string_view key, std::string_view suffix);

// Held while creating, opening or finally releasing any named object.
std::optional<FileLock> LockNamespace(int* error);

// One process's hold on a named object (the shared flock on its reference
// file). Create and release only under LockNamespace.
class NameReference {
 public:
  // True when some process holds the object now; a reference file nobody
  // holds is stale and is removed with `remove_storage`.
  template <class RemoveStorage>
  static bool IsHeld(std::string_view kind, std::string_view key, RemoveStorage remove_storage);
  static std::optional<NameReference> Take(std::string_view kind, std::string_view key, int* error);

  NameReference(NameReference&& other) noexcept;
  NameReference& operator=(NameReference&& other) noexcept;
  ~NameReference();

  // Drops the hold; true when no process holds the object any more (the
  // reference file is then gone and the caller removes the storage).
  bool ReleaseLast();

 private:
  NameReference(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  static bool HeldByOthers(const std::filesystem::path& path);
  int fd_;
  std::filesystem::path path_;
};

template <class RemoveStorage>
bool NameReference::IsHeld(std::string_view kind, std::string_view key, RemoveStorage remove_storage) {
  const std::filesystem::path path = RunFile(kind, key, ".ref");
  std::error_code ignored;
  if (HeldByOthers(path)) return true;
  remove_storage();
  std::filesystem::remove(path, ignored);
  return false;
}

}  // namespace winlayer::internal
