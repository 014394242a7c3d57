/*
 * Turns object names into strings fit for files and shared memory, and tracks by file locks
 * whether a name is still in use. A NameReference holds a shared flock on its .ref file while it
 * owns the descriptor, so the reference also ends when the process does. ReleaseLast gives up that
 * lock, then probes for other holders with an exclusive one and removes the file when it finds
 * none.
 */
#include "platform/win/internal/named_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/win/kernel/layer_home.h"

namespace winlayer::internal {
namespace {

std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// The run folder, made private again if something loosened it.
std::filesystem::path RunFolder() {
  std::filesystem::path run = LayerDir("run");
  struct stat info {};
  if (::lstat(run.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 0777) != 0700) {
    ::chmod(run.c_str(), 0700);
  }
  return run;
}

}  // namespace

std::string ObjectKey(std::string_view name) {
  // At most one prefix is removed, so Global\x and Local\x share the key of plain x.
  for (std::string_view prefix : {"Global\\", "Local\\"}) {
    if (name.substr(0, prefix.size()) == prefix) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  std::string key;
  for (char c : name) {
    // A leading dot is escaped too, so a key is never "." or "..". For example, "a b" becomes
    // a%20b and ".x" becomes %2Ex.
    if (IsKeyChar(c) && !(key.empty() && c == '.')) {
      key += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      key += escaped;
    }
  }
  // The replacement has 17 characters: h and the 16 hash digits of the unescaped name without its
  // prefix.
  if (key.size() > 160) {
    key = "h";
    key += Hex64(Fnv1a(name));
  }
  return key;
}

// The user id and the hash of the layer home keep equal keys of different users or homes apart.
std::string SharedMemoryName(std::string_view kind, std::string_view key) {
  return "/winlayer." + std::to_string(::geteuid()) + "." + Hex64(Fnv1a(LayerHome().string())) + "." +
         std::string(kind) + "." + std::string(key);
}

std::filesystem::path RunFile(std::string_view kind, std::string_view key, std::string_view suffix) {
  return RunFolder() / (std::string(kind) + "." + std::string(key) + std::string(suffix));
}

std::optional<FileLock> LockNamespace(int* error) { return FileLock::OnLockFile(RunFolder() / "objects.lock", error); }

bool NameReference::HeldByOthers(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // An exclusive lock is refused while another descriptor holds the shared one; if granted, it
  // ends with the close below.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

std::optional<NameReference> NameReference::Take(std::string_view kind, std::string_view key, int* error) {
  std::filesystem::path path = RunFile(kind, key, ".ref");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    *error = errno;
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  return NameReference(fd, std::move(path));
}

NameReference::NameReference(NameReference&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // The source's destructor must not close the descriptor that now belongs here.
  other.fd_ = -1;
}

NameReference& NameReference::operator=(NameReference&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

NameReference::~NameReference() {
  if (fd_ >= 0) ::close(fd_);
}

// Closes its own descriptor before the probe, since its shared lock would make HeldByOthers return
// true. A second call returns false.
bool NameReference::ReleaseLast() {
  if (fd_ < 0) return false;
  ::close(fd_);
  fd_ = -1;
  if (HeldByOthers(path_)) return false;
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  return true;
}

}  // namespace winlayer::internal
