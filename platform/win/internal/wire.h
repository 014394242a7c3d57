// The frames that processes exchange over the transport's sockets
// (socket_transport.h). Every frame is a 16-byte header and a body of the
// length the header gives; all numbers are little-endian.
//
// A process asks over a connection it opened (post, send, find, exists) and
// the other side answers each request with a reply carrying the same id, in
// any order. A peer is never trusted: a frame is checked here before any of
// it is used, and a connection that sends a malformed frame is dropped.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/win/message.h"

namespace winlayer::internal::wire {

static_assert(std::endian::native == std::endian::little, "frames are written as they lie in memory");

inline constexpr std::uint32_t kMagic = 0x31584C57;  // "WLX1"

enum class Kind : std::uint16_t {
  kPost = 1,     // body: MessageBody
  kSend = 2,     // body: MessageBody; for WM_COPYDATA then CopyDataHead and the block
  kFind = 3,     // body: FindHead, then the class name and the title
  kExists = 4,   // body: ExistsBody
  kReply = 0x80  // body: ReplyBody
};

#pragma pack(push, 1)
struct Header {
  std::uint32_t magic;   // 0: kMagic
  std::uint16_t kind;    // 4: Kind
  std::uint16_t zero;    // 6: 0
  std::uint32_t id;      // 8: request number, echoed by its reply
  std::uint32_t length;  // 12: bytes of body that follow
};
struct MessageBody {
  std::uint32_t hwnd;     // 0: target window
  std::uint32_t message;  // 4
  std::uint64_t wparam;   // 8
  std::int64_t lparam;    // 16: 0 for WM_COPYDATA (the block follows instead)
};
struct CopyDataHead {
  std::uint64_t dw_data;  // 0: COPYDATASTRUCT::dwData
  std::uint32_t cb_data;  // 8: bytes of the block that follow this head
  std::uint32_t zero;     // 12: 0
};
struct FindHead {
  std::uint32_t class_length;  // 0: bytes of the class name with its NUL; 0 = any class
  std::uint32_t title_length;  // 4: bytes of the title with its NUL; 0 = any title
};
struct ExistsBody {
  std::uint32_t hwnd;  // 0
};
struct ReplyBody {
  std::uint32_t status;  // 0: Status
  std::uint32_t error;   // 4: last-error code of a FALSE post or a refused message
  std::int64_t result;   // 8: BOOL of a post, LRESULT of a send, HWND of a find, BOOL of exists
};
#pragma pack(pop)
static_assert(sizeof(Header) == 16 && offsetof(Header, id) == 8 && offsetof(Header, length) == 12);
static_assert(sizeof(MessageBody) == 24 && offsetof(MessageBody, wparam) == 8 && offsetof(MessageBody, lparam) == 16);
static_assert(sizeof(CopyDataHead) == 16 && offsetof(CopyDataHead, cb_data) == 8);
static_assert(sizeof(FindHead) == 8 && sizeof(ExistsBody) == 4);
static_assert(sizeof(ReplyBody) == 16 && offsetof(ReplyBody, result) == 8);

enum class Status : std::uint32_t {
  kDone = 0,      // the window's process answered
  kNoWindow = 1,  // no such window there (any more)
  kRefused = 2    // the message may not cross (error says why)
};

inline constexpr std::uint32_t kMaxCopyData = 64u << 20;  // bytes of one WM_COPYDATA block
inline constexpr std::uint32_t kMaxName = 4096;           // bytes of a class name or title, NUL included

// Which end of a connection reads: the serving end reads requests, the
// asking end reads replies.
enum class Side { kServing, kAsking };

// Whether a header may be followed at all: the magic, a kind this side takes
// and a body length within that kind's bounds (checked before the body is
// read, so a forged length never makes the reader allocate).
bool CheckHeader(const Header& header, Side side);

// A request as the serving end uses it; its views point into the body.
struct Request {
  Kind kind = Kind::kPost;
  std::uint32_t id = 0;
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool copy_data = false;  // a WM_COPYDATA send: dw_data and block are set
  ULONG_PTR dw_data = 0;
  std::span<const std::byte> block;
  std::optional<std::string_view> class_name;  // views end right before their NUL
  std::optional<std::string_view> title;
};

// A checked request, or none when the body does not match its header.
std::optional<Request> DecodeRequest(const Header& header, std::span<const std::byte> body);
// A checked reply, or none.
std::optional<ReplyBody> DecodeReply(const Header& header, std::span<const std::byte> body);

// Whether a message may go to another process: numbers of its own (WM_USER
// on) and the system messages whose parameters are plain numbers or window
// handles. Other system messages carry pointers that mean nothing in another
// process. WM_COPYDATA may be sent (the layer carries its block) but not posted.
bool MayCross(UINT message);

// A frame ready to write: `head`, then `tail` (a WM_COPYDATA block, not copied).
struct OutFrame {
  std::vector<std::byte> head;
  std::span<const std::byte> tail;
};

OutFrame EncodePost(std::uint32_t id, std::uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// `copy` is the WM_COPYDATA block (null for any other message); lParam is
// then not sent.
OutFrame EncodeSend(std::uint32_t id, std::uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                    const COPYDATASTRUCT* copy);
// Null names match anything. Names must be shorter than kMaxName.
OutFrame EncodeFind(std::uint32_t id, LPCSTR class_name, LPCSTR title);
OutFrame EncodeExists(std::uint32_t id, std::uint32_t hwnd);
OutFrame EncodeReply(std::uint32_t id, Status status, DWORD error, std::int64_t result);

}  // namespace winlayer::internal::wire
