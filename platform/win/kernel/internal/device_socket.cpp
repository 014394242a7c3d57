/*
 * Cuts whole frames out of a socket's byte stream and writes them back out. Next calls Fill once
 * for the header and once for the length that the checked header gives, then removes the frame
 * from the front of bytes_; bytes read past it stay there for the following call. Descriptors go
 * into fds_ in order of arrival, with no link to the frame they came with, so the caller has to
 * match them to frames by order through TakeFd.
 */
#include "platform/win/kernel/internal/device_socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace winlayer::internal {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Sizes the control buffer of one read. More descriptors than fit set MSG_CTRUNC, which Fill
// treats as the end of the connection.
constexpr int kMaxFdsPerMessage = 4;
constexpr std::size_t kMaxQueuedFds = 16;

}  // namespace

bool DeviceFrameReader::Fill(std::size_t wanted) {
  while (bytes_.size() < wanted) {
    const std::size_t had = bytes_.size();
    bytes_.resize(had + kChunk);
    iovec part{bytes_.data() + had, kChunk};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFdsPerMessage)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd_, &message, MSG_CMSG_CLOEXEC);
    // Trims the chunk to what arrived: with 10 bytes held and 100 received, the size goes from
    // 65546 to 110. After an error it is back at the old size, so a retry starts clean.
    bytes_.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    // Take every descriptor that came, so none leaks, before judging the read.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); got >= 0 && c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      // On a 64-bit system two descriptors give a cmsg_len of 24 and a header of 16, so 8 / 4 = 2.
      const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < count; ++i) {
        int passed;
        std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
        fds_.emplace_back(passed);
      }
    }
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if ((message.msg_flags & MSG_CTRUNC) || fds_.size() > kMaxQueuedFds) return false;
  }
  return true;
}

std::optional<DeviceFrameReader::Frame> DeviceFrameReader::Next() {
  if (!Fill(sizeof(device_wire::Header))) return std::nullopt;
  Frame frame;
  std::memcpy(&frame.header, bytes_.data(), sizeof frame.header);
  if (!device_wire::CheckHeader(frame.header, side_)) return std::nullopt;
  // CheckHeader has already bounded the length, so a peer cannot make Fill gather an arbitrarily
  // large body.
  const std::size_t total = sizeof frame.header + frame.header.length;
  if (!Fill(total)) return std::nullopt;
  frame.body.assign(bytes_.begin() + sizeof frame.header, bytes_.begin() + static_cast<std::ptrdiff_t>(total));
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(total));
  return frame;
}

UniqueFd DeviceFrameReader::TakeFd() {
  if (fds_.empty()) return UniqueFd();
  UniqueFd fd = std::move(fds_.front());
  fds_.pop_front();
  return fd;
}

bool SendDeviceFrame(int fd, std::span<const std::byte> frame, int pass_fd) {
  std::size_t sent = 0;
  if (pass_fd >= 0) {
    // The descriptor travels with the frame's first bytes.
    iovec part{const_cast<std::byte*>(frame.data()), frame.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &pass_fd, sizeof pass_fd);
    ssize_t n;
    do {
      n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    // A stream socket may take only part of the frame. The descriptor has gone with that part, so
    // the rest follows as plain bytes; sending it again would pass a duplicate.
    sent = static_cast<std::size_t>(n);
  }
  if (sent == frame.size()) return true;
  const iovec rest{const_cast<std::byte*>(frame.data() + sent), frame.size() - sent};
  return WriteAll(fd, std::span(&rest, 1));
}

void LimitSendTime(int fd) {
  // Splits milliseconds into seconds and microseconds: 10000 becomes 10 s and 0 us.
  const timeval limit{kDevicePeerLimitMs / 1000, (kDevicePeerLimitMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

}  // namespace winlayer::internal
