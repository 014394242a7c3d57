// The two kinds of connection of the cross-process transport.
//
// An AskingLink is a connection this process opened to another process: any
// thread may ask over it, and the transport's thread reads the replies and
// hands each to the thread that asked. A ServingLink is a connection another
// process opened to us: the transport's thread reads its requests, and
// whichever thread finishes one (the transport's, or a window's thread for a
// sent message) writes the reply.
//
// Only the transport's thread reads from or closes a link's socket, and it
// polls the socket meanwhile, so the descriptor never changes under a poll.
// Writers take the link's write lock and find the socket closed once the
// transport has dropped it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/kernel/internal/unix_socket.h"
#include "platform/win/internal/wire.h"

namespace winlayer::internal {

class Parker;

// Reads frames off a socket as they arrive, in whatever pieces.
class FrameReader {
 public:
  enum class State { kOpen, kEnded, kRefused };
  using OnFrame = std::function<bool(const wire::Header&, std::span<const std::byte>)>;

  explicit FrameReader(wire::Side side) : side_(side) {}

  // Reads what the socket holds now and hands each whole frame to `on_frame`,
  // which answers false for a frame it refuses. kEnded when the other end
  // closed, kRefused after a malformed frame or a read error.
  State ReadFrom(int fd, const OnFrame& on_frame);

 private:
  const wire::Side side_;
  wire::Header header_{};
  std::size_t header_bytes_ = 0;
  std::vector<std::byte> body_;
  std::size_t body_bytes_ = 0;
};

// The answer to one request, filled by the transport's thread.
class Answer {
 public:
  Answer();
  // None: the link went down first.
  void Give(std::optional<wire::ReplyBody> reply);
  bool Ready();
  std::optional<wire::ReplyBody> Reply();

 private:
  std::shared_ptr<Parker> waiter_;  // the asking thread
  std::mutex mutex_;
  bool ready_ = false;
  std::optional<wire::ReplyBody> reply_;
};

class AskingLink {
 public:
  AskingLink(pid_t pid, UniqueFd fd) : pid_(pid), fd_(std::move(fd)), poll_fd_(fd_.get()) {}

  pid_t pid() const { return pid_; }
  int fd() const { return poll_fd_; }  // for the transport's poll

  // Writes the request that `encode` makes for a fresh id; the answer comes
  // later. Null when the link is down.
  std::shared_ptr<Answer> Ask(const std::function<wire::OutFrame(std::uint32_t id)>& encode);

  // Transport thread: reads replies and hands them out; false when the link
  // has gone down (it is failed then).
  bool ReadReplies();
  // Answers every waiting request with failure and refuses new ones.
  void Fail();
  // Transport thread, after Fail: closes the socket.
  void Close();

 private:
  const pid_t pid_;
  std::mutex write_mutex_;
  UniqueFd fd_;  // closed under write_mutex_
  const int poll_fd_;
  FrameReader reader_{wire::Side::kAsking};

  std::mutex mutex_;
  bool failed_ = false;
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Answer>> waiting_;  // under mutex_
};

class ServingLink {
 public:
  explicit ServingLink(UniqueFd fd) : fd_(std::move(fd)), poll_fd_(fd_.get()) {}

  int fd() const { return poll_fd_; }  // for the transport's poll

  // Transport thread: reads the requests that arrived.
  FrameReader::State ReadRequests(const std::function<bool(const wire::Request&)>& serve);
  // Any thread; never blocks, and does nothing once the link is closed.
  void Reply(std::uint32_t id, wire::Status status, DWORD error, std::int64_t result);
  // Transport thread.
  void Close();

 private:
  std::mutex write_mutex_;
  UniqueFd fd_;  // closed under write_mutex_
  const int poll_fd_;
  FrameReader reader_{wire::Side::kServing};
};

}  // namespace winlayer::internal
