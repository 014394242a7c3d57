// The frames processes exchange: bytes from a peer fed piece by piece over a
// socket pair, to a serving end (requests, answered the way the transport
// answers them, its replies read back by an asking reader) or to an asking
// end (replies to requests it made).
//
// Input: the side (1 byte: even serves, odd asks), the number of requests the
// asking end makes first (1 byte, up to 7), then pieces: a length byte and
// that many bytes each, written and read one at a time. Beyond the sanitizers
// it checks that decoded names end at their NUL inside the frame, that every
// reply the serving end writes passes the asking end's checks with the id it
// answers, and that an asking end answers each request exactly once.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/win/internal/remote_windows.h"
#include "platform/win/internal/transport_links.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"

namespace {

namespace internal = winlayer::internal;
namespace wire = winlayer::internal::wire;

struct SocketPair {
  internal::UniqueFd ours, peer;
};

SocketPair MakePair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) fuzz_kit::Fail("socketpair");
  return {internal::UniqueFd(fds[0]), internal::UniqueFd(fds[1])};
}

void Send(int fd, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) {
    fuzz_kit::Fail("the socket pair did not take a piece");
  }
}

// No other process is asked for anything: the links under test are the only
// connections.
class NoRemoteWindows final : public internal::RemoteWindows {
 public:
  std::optional<BOOL> Post(HWND, UINT, WPARAM, LPARAM) override { return std::nullopt; }
  std::optional<LRESULT> Send(HWND, UINT, WPARAM, LPARAM) override { return std::nullopt; }
  bool Exists(HWND) override { return false; }
  HWND Find(LPCSTR, LPCSTR) override { return nullptr; }
};

// A window of this process, so that requests can reach one.
HWND TargetWindow() {
  static NoRemoteWindows no_remote_windows;
  static const HWND hwnd = [] {
    internal::SetRemoteWindows(&no_remote_windows);
    WNDCLASS window_class{};
    window_class.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    window_class.lpszClassName = "FuzzTarget";
    RegisterClass(&window_class);
    return CreateWindowEx(0, "FuzzTarget", "Fuzz Title", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }();
  return hwnd;
}

void CheckName(const std::optional<std::string_view>& name) {
  if (name && (name->data()[name->size()] != '\0' || std::memchr(name->data(), '\0', name->size()))) {
    fuzz_kit::Fail("a decoded name does not end at its one NUL");
  }
}

// Serves a request as the transport does, through the local delivery calls.
bool Serve(internal::ServingLink& link, const wire::Request& request, std::deque<std::uint32_t>& answered) {
  CheckName(request.class_name);
  CheckName(request.title);
  if (request.copy_data && (request.message != WM_COPYDATA || request.block.size() > wire::kMaxCopyData)) {
    fuzz_kit::Fail("a decoded block is not a WM_COPYDATA block within bounds");
  }
  std::int64_t result = 0;
  switch (request.kind) {
    case wire::Kind::kExists:
      result = internal::IsLocalWindow(request.hwnd);
      break;
    case wire::Kind::kFind:
      result = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(internal::FindLocal(
          request.class_name ? request.class_name->data() : nullptr, request.title ? request.title->data() : nullptr)));
      break;
    case wire::Kind::kPost:
      if (request.message != WM_COPYDATA && wire::MayCross(request.message)) {
        result = internal::PostLocal(request.hwnd, request.message, request.wParam, request.lParam);
      }
      break;
    case wire::Kind::kSend:
    case wire::Kind::kReply:
      break;  // a sent message would run a window procedure: the decoding is what is fuzzed
  }
  link.Reply(request.id, wire::Status::kDone, 0, result);
  answered.push_back(request.id);
  return true;
}

// Reads the replies the serving end wrote: each must pass the asking end's
// checks and answer the next request served.
void ReadBackReplies(int fd, internal::FrameReader& reader, std::deque<std::uint32_t>& answered) {
  const internal::FrameReader::State state =
      reader.ReadFrom(fd, [&](const wire::Header& header, std::span<const std::byte> body) {
        if (!wire::DecodeReply(header, body)) fuzz_kit::Fail("a reply we wrote fails our own checks");
        if (answered.empty() || answered.front() != header.id) fuzz_kit::Fail("a reply answers the wrong request");
        answered.pop_front();
        return true;
      });
  if (state != internal::FrameReader::State::kOpen) fuzz_kit::Fail("our own replies broke the reader");
}

void FuzzServing(fuzz_kit::FuzzInput& in) {
  SocketPair pair = MakePair();
  internal::ServingLink link(std::move(pair.ours));
  internal::FrameReader replies(wire::Side::kAsking);
  std::deque<std::uint32_t> answered;
  // After each piece: read back the replies, and drop the posted messages so
  // they do not pile up.
  while (!in.empty()) {
    Send(pair.peer.get(), in.TakeBytes(in.Take<std::uint8_t>()));
    const internal::FrameReader::State state =
        link.ReadRequests([&](const wire::Request& request) { return Serve(link, request, answered); });
    ReadBackReplies(pair.peer.get(), replies, answered);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (state != internal::FrameReader::State::kOpen) break;
  }
  link.Close();
}

void FuzzAsking(fuzz_kit::FuzzInput& in, unsigned requests) {
  SocketPair pair = MakePair();
  internal::AskingLink link(::getpid(), std::move(pair.ours));
  std::vector<std::shared_ptr<internal::Answer>> answers;
  for (unsigned i = 0; i < requests; ++i) {
    answers.push_back(link.Ask([i](std::uint32_t id) { return wire::EncodeExists(id, 0x10000 + i); }));
    if (!answers.back()) fuzz_kit::Fail("a fresh link refused a request");
  }
  // The requests as the other end reads them: each must pass its checks.
  internal::FrameReader requests_reader(wire::Side::kServing);
  unsigned decoded = 0;
  requests_reader.ReadFrom(pair.peer.get(), [&](const wire::Header& header, std::span<const std::byte> body) {
    if (!wire::DecodeRequest(header, body)) fuzz_kit::Fail("a request we wrote fails our own checks");
    ++decoded;
    return true;
  });
  if (decoded != requests) fuzz_kit::Fail("requests went missing on the way");

  bool up = true;
  while (!in.empty() && up) {
    Send(pair.peer.get(), in.TakeBytes(in.Take<std::uint8_t>()));
    up = link.ReadReplies();
  }
  if (!up) {
    // A link that went down answers every request still waiting.
    for (const auto& answer : answers) {
      if (!answer->Ready()) fuzz_kit::Fail("a request is left waiting on a failed link");
    }
  }
  for (const auto& answer : answers) {
    const std::optional<wire::ReplyBody> reply = answer->Ready() ? answer->Reply() : std::nullopt;
    if (reply && reply->status > static_cast<std::uint32_t>(wire::Status::kRefused)) {
      fuzz_kit::Fail("an unchecked status reached the asker");
    }
  }
  link.Fail();
  link.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const HWND window = (fuzz_kit::ScratchHome(), TargetWindow());
  (void)window;
  fuzz_kit::FuzzInput in(data, size);
  const bool serving = in.Take<std::uint8_t>() % 2 == 0;
  const unsigned requests = in.Take<std::uint8_t>() % 8;
  if (serving) {
    FuzzServing(in);
  } else {
    FuzzAsking(in, requests);
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  const auto bytes = [](const wire::OutFrame& frame) {
    std::string text(reinterpret_cast<const char*>(frame.head.data()), frame.head.size());
    text.append(reinterpret_cast<const char*>(frame.tail.data()), frame.tail.size());
    return text;
  };
  // Frames cut into pieces of `piece` bytes.
  const auto pieces = [](bool serving, std::uint8_t requests, const std::string& frames, std::size_t piece) {
    fuzz_kit::FuzzScript script;
    script.Put<std::uint8_t>(serving ? 0 : 1).Put(requests);
    for (std::size_t at = 0; at < frames.size(); at += piece) {
      const std::string part = frames.substr(at, piece);
      script.Put(static_cast<std::uint8_t>(part.size())).PutRest(part);
    }
    return script.bytes();
  };
  const char block[] = "a block";
  const COPYDATASTRUCT copy{7, sizeof block, const_cast<char*>(block)};
  const std::uint32_t window = 0x10000;
  const std::string requests =
      bytes(wire::EncodePost(1, window, WM_USER + 1, 2, 3)) +
      bytes(wire::EncodeSend(2, window, WM_COPYDATA, 0, 0, &copy)) +
      bytes(wire::EncodeFind(3, "FuzzTarget", "Fuzz Title")) + bytes(wire::EncodeFind(4, nullptr, "Fuzz Title")) +
      bytes(wire::EncodeExists(5, window)) + bytes(wire::EncodeSend(6, window, WM_USER, 1, 2, nullptr));
  const std::string replies = bytes(wire::EncodeReply(2, wire::Status::kDone, 0, 1)) +
                              bytes(wire::EncodeReply(1, wire::Status::kRefused, 5, 0)) +
                              bytes(wire::EncodeReply(3, wire::Status::kNoWindow, 0, 0));
  fuzz_kit::WriteSeed(folder, "requests-whole", pieces(true, 0, requests, 255));
  fuzz_kit::WriteSeed(folder, "requests-split", pieces(true, 0, requests, 5));
  fuzz_kit::WriteSeed(folder, "replies-whole", pieces(false, 3, replies, 255));
  fuzz_kit::WriteSeed(folder, "replies-split", pieces(false, 3, replies, 3));
  fuzz_kit::WriteSeed(folder, "reply-unasked",
                      pieces(false, 1, bytes(wire::EncodeReply(9, wire::Status::kDone, 0, 1)), 255));
}
