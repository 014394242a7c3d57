/*
 * Carries framed requests and replies over the sockets between processes, reading without blocking
 * and joining partial reads into whole frames. An asker's Answer is filed under a new id before
 * its request is written; the transport's thread later finds it by the reply's id, fills it and
 * unparks the asker. A failed write or a dead connection ends in Fail, which gives empty answers
 * to those still waiting. AskingLink guards its waiting requests and its socket with separate
 * locks that are not held together.
 */
#include "platform/win/internal/transport_links.h"

#include <sys/socket.h>

#include <cerrno>

#include "platform/win/kernel/internal/parker.h"

namespace winlayer::internal {
namespace {

bool WriteFrame(int fd, const wire::OutFrame& frame) {
  const iovec parts[2] = {
      {const_cast<std::byte*>(frame.head.data()), frame.head.size()},
      {const_cast<std::byte*>(frame.tail.data()), frame.tail.size()},
  };
  return WriteAll(fd, std::span(parts, frame.tail.empty() ? 1 : 2));
}

// Reads into `buffer` up to `wanted` bytes; false at the end or on an error
// (`state` says which), true otherwise, with `got` 0 when nothing is there yet.
bool ReadSome(int fd, void* buffer, std::size_t wanted, std::size_t& got, FrameReader::State& state) {
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, wanted, MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      state = FrameReader::State::kEnded;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      got = 0;
      return true;
    }
    state = errno == ECONNRESET ? FrameReader::State::kEnded : FrameReader::State::kRefused;
    return false;
  }
}

}  // namespace

// Progress lives in the members, so a frame may span several calls. If 10 of the 16 header bytes
// arrive, this returns kOpen and the next call asks for the other 6 at offset 10.
FrameReader::State FrameReader::ReadFrom(int fd, const OnFrame& on_frame) {
  State state = State::kOpen;
  for (;;) {
    std::size_t got = 0;
    if (header_bytes_ < sizeof(header_)) {
      auto* into = reinterpret_cast<std::byte*>(&header_) + header_bytes_;
      if (!ReadSome(fd, into, sizeof(header_) - header_bytes_, got, state)) return state;
      if (got == 0) return State::kOpen;
      header_bytes_ += got;
      if (header_bytes_ < sizeof(header_)) continue;
      if (!wire::CheckHeader(header_, side_)) return State::kRefused;
      body_.assign(header_.length, std::byte{0});
      // Reached once per frame, as its header completes; a later call finds the header full and
      // keeps a half-read body.
      body_bytes_ = 0;
    }
    // A recv of zero bytes would return 0 and pass for a hang-up, so an empty body skips the read.
    if (body_bytes_ < body_.size()) {
      if (!ReadSome(fd, body_.data() + body_bytes_, body_.size() - body_bytes_, got, state)) return state;
      if (got == 0) return State::kOpen;
      body_bytes_ += got;
      if (body_bytes_ < body_.size()) continue;
    }
    // The next frame overwrites the body handed over here, so on_frame must copy what it keeps.
    header_bytes_ = 0;
    if (!on_frame(header_, body_)) return State::kRefused;
  }
}

// Binds the answer to the constructing thread, so the thread that will wait must create it.
Answer::Answer() : waiter_(CurrentParkerShared()) {}

void Answer::Give(std::optional<wire::ReplyBody> reply) {
  std::lock_guard lock(mutex_);
  if (ready_) return;
  reply_ = reply;
  ready_ = true;
  waiter_->Unpark();
}

bool Answer::Ready() {
  std::lock_guard lock(mutex_);
  return ready_;
}

std::optional<wire::ReplyBody> Answer::Reply() {
  std::lock_guard lock(mutex_);
  return reply_;
}

std::shared_ptr<Answer> AskingLink::Ask(const std::function<wire::OutFrame(std::uint32_t id)>& encode) {
  auto answer = std::make_shared<Answer>();
  std::uint32_t id;
  {
    std::lock_guard lock(mutex_);
    if (failed_) return nullptr;
    id = next_id_++;
    // Filed before the write, because the reply can arrive before Ask returns.
    waiting_.emplace(id, answer);
  }
  const wire::OutFrame frame = encode(id);
  bool written;
  {
    std::lock_guard lock(write_mutex_);
    written = fd_ && WriteFrame(fd_.get(), frame);
  }
  if (!written) Fail();  // answers this request too
  return answer;
}

bool AskingLink::ReadReplies() {
  const FrameReader::State state =
      reader_.ReadFrom(poll_fd_, [this](const wire::Header& header, std::span<const std::byte> body) {
        const std::optional<wire::ReplyBody> reply = wire::DecodeReply(header, body);
        if (!reply) return false;
        std::shared_ptr<Answer> answer;
        {
          std::lock_guard lock(mutex_);
          auto it = waiting_.find(header.id);
          if (it == waiting_.end()) return false;  // an answer nobody asked for
          answer = std::move(it->second);
          waiting_.erase(it);
        }
        answer->Give(*reply);
        return true;
      });
  if (state == FrameReader::State::kOpen) return true;
  Fail();
  return false;
}

void AskingLink::Fail() {
  std::map<std::uint32_t, std::shared_ptr<Answer>> waiting;
  {
    // Setting failed_ and emptying the map in one locked step leaves no gap in which Ask could
    // file a request that nobody answers.
    std::lock_guard lock(mutex_);
    failed_ = true;
    waiting.swap(waiting_);
  }
  for (auto& [id, answer] : waiting) answer->Give(std::nullopt);
}

void AskingLink::Close() {
  std::lock_guard lock(write_mutex_);
  // poll_fd_ keeps the old number, which the system may reuse, so the link must not be polled or
  // read after this.
  fd_.Reset();
}

FrameReader::State ServingLink::ReadRequests(const std::function<bool(const wire::Request&)>& serve) {
  return reader_.ReadFrom(poll_fd_, [&](const wire::Header& header, std::span<const std::byte> body) {
    const std::optional<wire::Request> request = wire::DecodeRequest(header, body);
    return request && serve(*request);
  });
}

void ServingLink::Reply(std::uint32_t id, wire::Status status, DWORD error, std::int64_t result) {
  const wire::OutFrame frame = wire::EncodeReply(id, status, error, result);
  std::lock_guard lock(write_mutex_);
  if (!fd_) return;  // a peer that left misses its answer
  // A peer that does not read its answers must not stall the thread that
  // answers (often the transport's own): never wait to write, and cut off a
  // peer whose socket is full. The transport's thread then sees it hang up.
  ssize_t sent;
  do {
    sent = ::send(fd_.get(), frame.head.data(), frame.head.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A reply cut short would break the framing, so anything but a full send ends the connection.
  // shutdown leaves the descriptor open for the transport's thread to close.
  if (sent != static_cast<ssize_t>(frame.head.size())) ::shutdown(fd_.get(), SHUT_RDWR);
}

void ServingLink::Close() {
  std::lock_guard lock(write_mutex_);
  fd_.Reset();
}

}  // namespace winlayer::internal
