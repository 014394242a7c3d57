/*
 * Publishes each listening socket as a file in the run folder, named after a pid, and reaches
 * other processes through those names. SocketFolder checks the folder, SocketPath and
 * PidOfSocketName convert between pid and file name, and ListenAt and ConnectTo turn a path into a
 * descriptor by way of AddressOf. PeerOfSameUser and WriteAll then work on a connected descriptor.
 */
#include "platform/win/kernel/internal/unix_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/kernel/layer_home.h"

namespace winlayer::internal {
namespace {

constexpr std::string_view kPrefix = "win-";
constexpr std::string_view kSuffix = ".sock";

// The address of `path`. A path too long for sockaddr_un is reached through
// the folder's descriptor instead (/proc/self/fd/N/name), held in `folder`.
std::optional<sockaddr_un> AddressOf(const std::filesystem::path& path, UniqueFd& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string text = path.string();
  // The terminating NUL must fit too, hence >=. With the 108-byte sun_path of Linux, a path of 107
  // characters is used directly and one of 108 goes through the folder.
  if (text.size() >= sizeof(address.sun_path)) {
    // The address will name this descriptor by number, so the caller has to keep `folder` alive
    // until bind or connect has run.
    folder = UniqueFd(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return std::nullopt;
    text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().string();
    if (text.size() >= sizeof(address.sun_path)) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

}  // namespace

void UniqueFd::Reset() {
  // Setting -1 afterwards makes a second Reset, or the destructor, harmless; the number may by
  // then belong to another open file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<std::filesystem::path> SocketFolder() {
  std::filesystem::path folder = LayerDir("run");
  struct stat info {};
  // lstat does not follow a symbolic link, so a link put in the folder's place fails the S_ISDIR
  // test below.
  if (::lstat(folder.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    errno = EACCES;
    return std::nullopt;
  }
  // 077 covers the group and other bits: 0755 leaves 055 and is tightened to 0700, while 0700
  // leaves 0 and skips the chmod.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

std::filesystem::path SocketPath(const std::filesystem::path& folder, pid_t pid) {
  return folder / (std::string(kPrefix) + std::to_string(pid) + std::string(kSuffix));
}

std::optional<pid_t> PidOfSocketName(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  // For "win-123.sock" this is 12 - 4 - 5 = 3 characters. "win-.sock" passes the test above with
  // no digits at all.
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // from_chars accepts a minus sign and stops at the first non-digit, so "win--5.sock" and
  // "win-12x.sock" are turned away here, as is a number too large for pid_t.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

UniqueFd ListenAt(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".new";
  ::unlink(temporary.c_str());  // left by an earlier process of our pid
  UniqueFd folder;
  const std::optional<sockaddr_un> address = AddressOf(temporary, folder);
  if (!address) return UniqueFd();
  // Non-blocking, so that accepting stops when the queue is empty.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return UniqueFd();
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    return UniqueFd();
  }
  // The rename moves only the directory entry: the socket stays bound to the same file, and an old
  // socket at `path` is replaced in the same step.
  if (::chmod(temporary.c_str(), 0600) != 0 || ::listen(fd.get(), SOMAXCONN) != 0 ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    // The unlink may overwrite errno, which has to report the step that failed.
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return UniqueFd();
  }
  return fd;
}

UniqueFd ConnectTo(const std::filesystem::path& path) {
  UniqueFd folder;
  const std::optional<sockaddr_un> address = AddressOf(path, folder);
  if (!address) return UniqueFd();
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return UniqueFd();
  int result;
  do {
    result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return UniqueFd();
  return fd;
}

std::optional<pid_t> PeerOfSameUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  // The kernel supplies these credentials; the peer does not send them.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials)) {
    return std::nullopt;
  }
  if (credentials.uid != ::geteuid()) return std::nullopt;
  return credentials.pid;
}

bool WriteAll(int fd, std::span<const iovec> parts) {
  // A copy, because the loop moves the bases and lengths forward after a partial send.
  std::vector<iovec> left(parts.begin(), parts.end());
  std::size_t first = 0;
  while (first < left.size()) {
    msghdr message{};
    message.msg_iov = left.data() + first;
    message.msg_iovlen = left.size() - first;
    const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return false;
    auto done = static_cast<std::size_t>(sent);
    // With parts of 4 and 10 bytes and 6 sent, the first part is dropped, `done` falls to 2, and
    // the second continues at offset 2 with 8 bytes left. Empty parts are skipped even when `done`
    // is 0.
    while (first < left.size() && done >= left[first].iov_len) {
      done -= left[first].iov_len;
      ++first;
    }
    if (first < left.size()) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return true;
}

}  // namespace winlayer::internal
