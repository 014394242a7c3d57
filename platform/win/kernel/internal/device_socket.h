// Whole device-I/O frames over a blocking Unix-domain socket: reading them
// (with the memory files a server passes along) and writing them.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "platform/win/kernel/internal/device_wire.h"
#include "platform/win/kernel/internal/unix_socket.h"

namespace winlayer::internal {

// How long one side waits for the other to take a frame, or for the first
// answer to a request, before it gives the connection up.
inline constexpr int kDevicePeerLimitMs = 10000;

class DeviceFrameReader {
 public:
  struct Frame {
    device_wire::Header header{};
    std::vector<std::byte> body;
  };

  DeviceFrameReader(int fd, device_wire::Side side) : fd_(fd), side_(side) {}

  // Waits for the next whole frame. None when the other end closed, the
  // socket failed, or the frame is malformed (header checks, too many passed
  // descriptors): the connection is over then.
  std::optional<Frame> Next();
  // The oldest memory file passed along so far (invalid when there is none).
  UniqueFd TakeFd();

 private:
  bool Fill(std::size_t wanted);

  const int fd_;
  const device_wire::Side side_;
  std::vector<std::byte> bytes_;  // read but not yet taken
  std::deque<UniqueFd> fds_;
};

// Sends the whole frame, passing `pass_fd` along with it when it is not -1.
// False when the other end is gone or does not take it within the socket's
// send time limit. Never raises SIGPIPE.
bool SendDeviceFrame(int fd, std::span<const std::byte> frame, int pass_fd = -1);

// Gives the socket the send time limit (kDevicePeerLimitMs).
void LimitSendTime(int fd);

}  // namespace winlayer::internal
