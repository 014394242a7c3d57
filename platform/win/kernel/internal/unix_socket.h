// Unix-domain stream sockets for the cross-process transport: the private
// folder they live in, listening and connecting by name, the credentials of
// the process at the other end, and whole writes.
//
// Every process that serves windows listens at "win-<pid>.sock" in the layer's
// run folder. The folder must belong to the user and be closed to everyone
// else (mode 0700); the sockets themselves are mode 0600.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace winlayer::internal {

// Owns a file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// The run folder, checked: ours and private (a folder of ours that others may
// enter is closed first). None, with errno set, when it is not ours.
std::optional<std::filesystem::path> SocketFolder();

std::filesystem::path SocketPath(const std::filesystem::path& folder, pid_t pid);
// The pid a socket name stands for ("win-123.sock" -> 123), if it is one.
std::optional<pid_t> PidOfSocketName(std::string_view name);

// Listens at `path`: bound under a temporary name, made mode 0600 and put in
// place only once it listens, so nobody ever finds a socket that refuses.
// Invalid (errno set) on failure.
UniqueFd ListenAt(const std::filesystem::path& path);

// Connects to the socket at `path`; invalid (errno set) on failure.
UniqueFd ConnectTo(const std::filesystem::path& path);

// The process at the other end, when it runs as the same user as we do.
std::optional<pid_t> PeerOfSameUser(int fd);

// Writes every byte of `parts`, waiting as needed. False when the other end
// is gone (never raises SIGPIPE).
bool WriteAll(int fd, std::span<const iovec> parts);

}  // namespace winlayer::internal
