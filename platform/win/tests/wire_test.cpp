// The frames of the cross-process transport: what a peer may send and what
// is refused before any of it is used, checked on the decoder and over a real
// connection to this process's own socket.
#include "platform/win/internal/wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/win/kernel/internal/unix_socket.h"
#include "platform/win/kernel/layer_home.h"
#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace {

namespace wire = winlayer::internal::wire;

constexpr int kBoundMs = 60000;  // the transport answers long before

// A frame is encoded as a head and a tail; joining them gives one contiguous run that the tests
// can patch by offset and send in one call.
std::vector<std::byte> Bytes(const wire::OutFrame& frame) {
  std::vector<std::byte> bytes = frame.head;
  bytes.insert(bytes.end(), frame.tail.begin(), frame.tail.end());
  return bytes;
}

// Copied out because the byte vector promises no alignment for a Header. The vector must hold at
// least a whole header.
wire::Header HeaderOf(const std::vector<std::byte>& bytes) {
  wire::Header header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  return header;
}

// Runs the body decoder alone, without CheckHeader. The body is all that follows the header,
// whatever length the header claims.
std::optional<wire::Request> Decode(const std::vector<std::byte>& bytes) {
  return wire::DecodeRequest(HeaderOf(bytes), std::span(bytes).subspan(sizeof(wire::Header)));
}

// The offset counts from the start of the frame, so body fields add kBody. Callers spell out T
// because it sets how many bytes are overwritten; nothing checks that they fit.
template <class T>
void Patch(std::vector<std::byte>& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

constexpr std::size_t kBody = sizeof(wire::Header);
const char kBlock[] = "block";
// The size is 6, as the NUL counts. The cast is needed because lpData is not const.
const COPYDATASTRUCT kCopy{7, sizeof(kBlock), const_cast<char*>(kBlock)};

// Frames a peer might send that must be refused, each with why.
struct BadFrame {
  const char* why;
  std::vector<std::byte> bytes;
};

// `hwnd` is the window the requests that name one are aimed at.
std::vector<BadFrame> BadFrames(std::uint32_t hwnd = 0x10000) {
  std::vector<BadFrame> frames;
  // Takes the bytes by value, so each change spoils its own copy and the well-formed frames stay
  // usable for the next case.
  const auto add = [&](const char* why, std::vector<std::byte> bytes, auto&& change) {
    change(bytes);
    frames.push_back({why, std::move(bytes)});
  };
  const std::vector<std::byte> post = Bytes(wire::EncodePost(1, hwnd, WM_USER, 1, 2));
  const std::vector<std::byte> send = Bytes(wire::EncodeSend(1, hwnd, WM_USER, 1, 2, nullptr));
  const std::vector<std::byte> copy = Bytes(wire::EncodeSend(1, hwnd, WM_COPYDATA, 1, 0, &kCopy));
  const std::vector<std::byte> find = Bytes(wire::EncodeFind(1, "Class", "Title"));
  add("wrong magic", post, [](auto& b) { Patch<std::uint32_t>(b, 0, 0x31584C58); });
  add("reserved field set", post, [](auto& b) { Patch<std::uint16_t>(b, 6, 1); });
  add("unknown kind", post, [](auto& b) { Patch<std::uint16_t>(b, 4, 9); });
  // Well formed in itself and left unchanged; only the direction is wrong.
  add("a reply where requests come", Bytes(wire::EncodeReply(1, wire::Status::kDone, 0, 0)), [](auto&) {});
  // The length at offset 12 and the bytes shrink together, so they still agree and only the size
  // of the message body is at fault.
  add("post one byte short", post, [](auto& b) {
    Patch<std::uint32_t>(b, 12, sizeof(wire::MessageBody) - 1);
    b.pop_back();
  });
  // Only the claim grows, to 1073741824 bytes, and no such data follows. The refusal has to come
  // from the header, not from waiting for the rest.
  add("send claiming a gigabyte", send, [](auto& b) { Patch<std::uint32_t>(b, 12, 1u << 30); });
  // The length is raised along with the four added bytes, so the frame is consistent and only the
  // extra data is wrong for WM_USER.
  add("message other than WM_COPYDATA with a block", send, [](auto& b) {
    b.resize(b.size() + 4);
    Patch<std::uint32_t>(b, 12, sizeof(wire::MessageBody) + 4);
  });
  // The block's length becomes 7 while 6 bytes follow.
  add("block longer than what follows", copy,
      [](auto& b) { Patch<std::uint32_t>(b, kBody + sizeof(wire::MessageBody) + 8, sizeof(kBlock) + 1); });
  add("WM_COPYDATA with a pointer in lParam", copy, [](auto& b) { Patch<std::int64_t>(b, kBody + 16, 0x7fff0000); });
  // The frame was encoded for WM_USER and so carries nothing after its message body; renaming the
  // message makes the missing part required.
  add("WM_COPYDATA without its head", send, [](auto& b) { Patch<std::uint32_t>(b, kBody + 4, WM_COPYDATA); });
  add("title without its NUL", find, [](auto& b) { b.back() = std::byte{'x'}; });
  // Turns "Class" into "Cl", NUL, "ss" with its stated length unchanged, so length and terminator
  // disagree.
  add("class with a NUL inside", find, [](auto& b) { b[kBody + sizeof(wire::FindHead) + 2] = std::byte{0}; });
  add("names longer than the frame", find, [](auto& b) { Patch<std::uint32_t>(b, kBody + 4, 200); });
  add("name over the limit", find, [](auto& b) { Patch<std::uint32_t>(b, kBody, wire::kMaxName + 1); });
  return frames;
}

TEST(Wire, RequestsDecodeAsTheyWereEncoded) {
  // Decoded requests point into the frame's bytes: keep them.
  const std::vector<std::byte> post_bytes = Bytes(wire::EncodePost(3, 0x12345, WM_USER + 5, 0xFFFFFFFFFF, -9));
  std::optional<wire::Request> post = Decode(post_bytes);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->kind, wire::Kind::kPost);
  EXPECT_EQ(post->id, 3u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(post->hwnd), 0x12345u);
  EXPECT_EQ(post->message, WM_USER + 5);
  EXPECT_EQ(post->wParam, WPARAM{0xFFFFFFFFFF});  // parameters keep all 64 bits
  EXPECT_EQ(post->lParam, -9);
  EXPECT_FALSE(post->copy_data);

  const std::vector<std::byte> copy_bytes = Bytes(wire::EncodeSend(4, 0x10001, WM_COPYDATA, 77, 0, &kCopy));
  std::optional<wire::Request> copy = Decode(copy_bytes);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->copy_data);
  EXPECT_EQ(copy->dw_data, 7u);
  EXPECT_EQ(copy->wParam, 77u);
  ASSERT_EQ(copy->block.size(), sizeof(kBlock));
  EXPECT_EQ(std::memcmp(copy->block.data(), kBlock, sizeof(kBlock)), 0);

  // A null pointer with size 0 is a valid block. It must decode as WM_COPYDATA with nothing in it,
  // distinct from a message without copy data.
  const COPYDATASTRUCT empty{9, 0, nullptr};
  const std::vector<std::byte> nothing_bytes = Bytes(wire::EncodeSend(5, 0x10001, WM_COPYDATA, 0, 0, &empty));
  std::optional<wire::Request> nothing = Decode(nothing_bytes);
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->copy_data);
  EXPECT_TRUE(nothing->block.empty());

  const std::vector<std::byte> find_bytes = Bytes(wire::EncodeFind(6, "TLogoAppForm", ""));
  std::optional<wire::Request> find = Decode(find_bytes);
  ASSERT_TRUE(find);
  ASSERT_TRUE(find->class_name && find->title);
  EXPECT_EQ(*find->class_name, "TLogoAppForm");
  EXPECT_EQ(*find->title, "");  // an empty title is a title, not "any"
  const std::vector<std::byte> any_bytes = Bytes(wire::EncodeFind(7, nullptr, nullptr));
  std::optional<wire::Request> any = Decode(any_bytes);
  ASSERT_TRUE(any);
  EXPECT_FALSE(any->class_name || any->title);
}

TEST(Wire, MalformedFramesAreRefused) {
  for (const BadFrame& frame : BadFrames()) {
    SCOPED_TRACE(frame.why);
    const wire::Header header = HeaderOf(frame.bytes);
    // Either stage may refuse. Decode runs only when CheckHeader accepts, so header and body
    // defects share one check.
    EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServing) && Decode(frame.bytes).has_value());
  }
  // Replies: only of their own kind and size, with a known status.
  std::vector<std::byte> reply = Bytes(wire::EncodeReply(1, wire::Status::kRefused, 5, 0));
  const auto body = std::span(reply).subspan(kBody);
  EXPECT_TRUE(wire::DecodeReply(HeaderOf(reply), body));
  // The status leads the reply body; the frame was accepted just before, so this value alone
  // causes the refusal.
  Patch<std::uint32_t>(reply, kBody, 3);
  EXPECT_FALSE(wire::DecodeReply(HeaderOf(reply), std::span(reply).subspan(kBody)));
  // The mirror of the reply among the bad requests: a request is refused on the side that waits
  // for replies.
  EXPECT_FALSE(wire::CheckHeader(HeaderOf(Bytes(wire::EncodeExists(1, 2))), wire::Side::kAsking));
}

// A raw connection to this process's own socket, as another process has it.
class RawPeer {
 public:
  RawPeer()
      : fd_(winlayer::internal::ConnectTo(winlayer::internal::SocketPath(winlayer::LayerDir("run"), ::getpid()))) {}
  bool connected() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }

  void Write(const std::vector<std::byte>& bytes) {
    // With MSG_NOSIGNAL a closed connection gives an error here instead of a SIGPIPE that would
    // end the test process. A failed ASSERT leaves only this method, not the calling test.
    ASSERT_EQ(::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // The next reply, or none when the other end closed the connection.
  std::optional<wire::ReplyBody> Read() {
    std::byte buffer[sizeof(wire::Header) + sizeof(wire::ReplyBody)];
    std::size_t got = 0;
    // One recv may bring only part of a reply. The buffer is exactly one reply long, so the next
    // Read starts at a frame boundary.
    while (got < sizeof(buffer)) {
      pollfd ready{fd_.get(), POLLIN, 0};
      // This thread is blocked here, so the answer must come from elsewhere than its message loop.
      // The bound applies to each wait, not to the whole reply.
      if (::poll(&ready, 1, kBoundMs) != 1) return std::nullopt;
      const ssize_t n = ::recv(fd_.get(), buffer + got, sizeof(buffer) - got, 0);
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    wire::Header header;
    std::memcpy(&header, buffer, sizeof(header));
    return wire::DecodeReply(header, std::span(buffer).subspan(sizeof(header)));
  }

 private:
  winlayer::internal::UniqueFd fd_;
};

TEST(Wire, APeerThatSendsAMalformedFrameIsCutOffAndNothingIsDelivered) {
  int delivered = 0;
  win_test::TestWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Counts only the messages the bad frames carry, since a window also receives others of its
    // own.
    if (message >= WM_USER || message == WM_COPYDATA) ++delivered;
    return std::nullopt;
  });
  // Frames carry window handles as 32 bits.
  const auto hwnd = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window.hwnd()));
  for (const BadFrame& frame : BadFrames(hwnd)) {
    SCOPED_TRACE(frame.why);
    // Each frame needs its own connection, as the one before was closed.
    RawPeer peer;
    ASSERT_TRUE(peer.connected());
    peer.Write(frame.bytes);
    EXPECT_FALSE(peer.Read());  // closed without an answer
  }
  // A message wrongly queued for the window would reach the handler only once this thread pumps,
  // so the count means something only afterwards.
  testing_kit::PumpWaiting();
  EXPECT_EQ(delivered, 0);

  // Well-formed requests on a fresh connection are still served, and a
  // refused message leaves the connection open.
  RawPeer peer;
  // The lParam of WM_SETTEXT is a pointer, which means nothing coming from another process. The
  // frame is sound, so it earns an answer instead of a closed connection.
  peer.Write(Bytes(wire::EncodePost(8, hwnd, WM_SETTEXT, 0, 0x1000)));
  std::optional<wire::ReplyBody> refused = peer.Read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, static_cast<std::uint32_t>(wire::Status::kRefused));
  EXPECT_EQ(refused->error, ERROR_ACCESS_DENIED);
  peer.Write(Bytes(wire::EncodeExists(9, hwnd)));
  std::optional<wire::ReplyBody> exists = peer.Read();
  ASSERT_TRUE(exists);
  EXPECT_EQ(exists->status, static_cast<std::uint32_t>(wire::Status::kDone));
  EXPECT_EQ(exists->result, 1);
  testing_kit::PumpWaiting();
  EXPECT_EQ(delivered, 0);
}

TEST(Wire, APeerThatReadsNoAnswersIsCutOffRatherThanWaitedFor) {
  win_test::TestWindow window;
  const auto hwnd = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window.hwnd()));
  const std::vector<std::byte> ask = Bytes(wire::EncodeExists(1, hwnd));
  std::vector<std::byte> stream;
  for (int i = 0; i < 1000; ++i) stream.insert(stream.end(), ask.begin(), ask.end());

  // Asks on and on without reading an answer, keeping the frames whole.
  RawPeer greedy;
  ASSERT_TRUE(greedy.connected());
  bool cut_off = false;
  std::size_t offset = 0;
  // The round limit ends the test if the connection is never cut.
  for (int round = 0; round < 100000 && !cut_off; ++round) {
    pollfd ready{greedy.fd(), POLLOUT, 0};
    // A closed connection also wakes poll, and the send below then reports the error. If the other
    // end merely stopped reading, poll would time out and fail here.
    ASSERT_EQ(::poll(&ready, 1, kBoundMs), 1);
    const ssize_t sent =
        ::send(greedy.fd(), stream.data() + offset, stream.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      // A full buffer or an interrupted call is worth another try; any other error counts as the
      // cut-off.
      cut_off = errno != EAGAIN && errno != EINTR;
      continue;
    }
    // A send may stop in the middle of a frame. The next one resumes at that byte and wraps to 0
    // at the end of the stream, so the receiver never sees a malformed frame that would explain
    // the cut-off.
    offset = (offset + static_cast<std::size_t>(sent)) % stream.size();
  }
  EXPECT_TRUE(cut_off);

  // Meanwhile everybody else is still answered.
  RawPeer other;
  // The greedy connection's descriptor is still open here, so this answer does not depend on its
  // being released.
  other.Write(ask);
  std::optional<wire::ReplyBody> reply = other.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result, 1);
}

}  // namespace
