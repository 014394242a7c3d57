/*
 * Turns requests and replies into byte frames and back, and decides which messages may leave the
 * process. The encoders start a frame with a header that announces the body length, then append
 * exactly that many bytes or leave part of them in the tail. On the way in, CheckHeader bounds the
 * length by kind and reading side, and the decoders then compare the lengths inside the body with
 * its real size before using them. Decoded names and blocks are views, valid only as long as the
 * body buffer.
 */
#include "platform/win/internal/wire.h"

#include <cstring>

#include "platform/win/internal/remote_windows.h"

namespace winlayer::internal::wire {
namespace {

constexpr std::uint32_t kFindBodyLimit = sizeof(FindHead) + 2 * kMaxName;
// The largest send body is 24 + 16 + 67108864 = 67108904 bytes.
constexpr std::uint32_t kSendBodyLimit = sizeof(MessageBody) + sizeof(CopyDataHead) + kMaxCopyData;

// Copies the bytes because a value may lie unaligned in the buffer. There is no bounds check, so
// the caller must have checked the size.
template <class T>
T Load(std::span<const std::byte> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <class T>
void Append(std::vector<std::byte>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// `length` counts the body without the header, including any tail that is written separately.
std::vector<std::byte> StartFrame(Kind kind, std::uint32_t id, std::size_t length) {
  std::vector<std::byte> out;
  out.reserve(sizeof(Header) + length);
  Append(out, Header{kMagic, static_cast<std::uint16_t>(kind), 0, id, static_cast<std::uint32_t>(length)});
  return out;
}

HWND HandleOf(std::uint32_t value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }

// A name field of `length` bytes at `offset`: none (absent) when the length
// is 0, else it must end with its only NUL. False when malformed.
bool TakeName(std::span<const std::byte> body, std::size_t offset, std::uint32_t length,
              std::optional<std::string_view>& name) {
  if (length == 0) return true;
  const auto* text = reinterpret_cast<const char*>(body.data() + offset);
  if (text[length - 1] != '\0' || std::memchr(text, '\0', length - 1)) return false;
  // The length 4 with "abc" and its NUL gives a view of 3 characters. The length 1 gives an empty
  // name, which differs from an absent one.
  name = std::string_view(text, length - 1);
  return true;
}

}  // namespace

bool CheckHeader(const Header& header, Side side) {
  if (header.magic != kMagic || header.zero != 0) return false;
  if (side == Side::kAsking) {
    return header.kind == static_cast<std::uint16_t>(Kind::kReply) && header.length == sizeof(ReplyBody);
  }
  switch (static_cast<Kind>(header.kind)) {
    case Kind::kPost:
      return header.length == sizeof(MessageBody);
    case Kind::kSend:
      return header.length >= sizeof(MessageBody) && header.length <= kSendBodyLimit;
    case Kind::kFind:
      return header.length >= sizeof(FindHead) && header.length <= kFindBodyLimit;
    case Kind::kExists:
      return header.length == sizeof(ExistsBody);
    case Kind::kReply:
      return false;
  }
  // A kind number outside the enum matches no case and ends here.
  return false;
}

std::optional<Request> DecodeRequest(const Header& header, std::span<const std::byte> body) {
  if (!CheckHeader(header, Side::kServing) || body.size() != header.length) return std::nullopt;
  Request request;
  request.kind = static_cast<Kind>(header.kind);
  request.id = header.id;
  switch (request.kind) {
    case Kind::kPost:
    case Kind::kSend: {
      const auto message = Load<MessageBody>(body, 0);
      request.hwnd = HandleOf(message.hwnd);
      request.message = message.message;
      request.wParam = static_cast<WPARAM>(message.wparam);
      request.lParam = static_cast<LPARAM>(message.lparam);
      const bool copy_data = request.kind == Kind::kSend && message.message == WM_COPYDATA;
      // The header check allows a send any length up to the limit, so the exact 24 bytes of a
      // plain message are enforced here.
      if (!copy_data) return body.size() == sizeof(MessageBody) ? std::optional(request) : std::nullopt;
      // Only 24 bytes are certain so far; 40 are needed to load the second head and to keep the
      // subtraction below from wrapping.
      if (body.size() < sizeof(MessageBody) + sizeof(CopyDataHead) || message.lparam != 0) return std::nullopt;
      const auto head = Load<CopyDataHead>(body, sizeof(MessageBody));
      const std::size_t start = sizeof(MessageBody) + sizeof(CopyDataHead);
      if (head.zero != 0 || head.cb_data > kMaxCopyData || body.size() - start != head.cb_data) {
        return std::nullopt;
      }
      request.copy_data = true;
      request.dw_data = static_cast<ULONG_PTR>(head.dw_data);
      request.block = body.subspan(start);
      return request;
    }
    case Kind::kFind: {
      const auto head = Load<FindHead>(body, 0);
      // Once both lengths add up to the body's size, each name lies inside it and TakeName may
      // read it. Lengths 5 and 0 need a body of 8 + 5 = 13 bytes and give a four-character class
      // name and no title.
      if (head.class_length > kMaxName || head.title_length > kMaxName ||
          body.size() != sizeof(FindHead) + head.class_length + head.title_length) {
        return std::nullopt;
      }
      if (!TakeName(body, sizeof(FindHead), head.class_length, request.class_name) ||
          !TakeName(body, sizeof(FindHead) + head.class_length, head.title_length, request.title)) {
        return std::nullopt;
      }
      return request;
    }
    case Kind::kExists:
      request.hwnd = HandleOf(Load<ExistsBody>(body, 0).hwnd);
      return request;
    case Kind::kReply:
      break;
  }
  return std::nullopt;
}

std::optional<ReplyBody> DecodeReply(const Header& header, std::span<const std::byte> body) {
  if (!CheckHeader(header, Side::kAsking) || body.size() != sizeof(ReplyBody)) return std::nullopt;
  const auto reply = Load<ReplyBody>(body, 0);
  // Keeps the status within the enum, so a caller may cast it to Status.
  if (reply.status > static_cast<std::uint32_t>(Status::kRefused)) return std::nullopt;
  return reply;
}

bool MayCross(UINT message) {
  if (message >= WM_USER || IsWindowCall(message)) return true;
  switch (message) {
    case WM_NULL:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETREDRAW:
    case WM_GETTEXTLENGTH:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_ENDSESSION:
    case WM_SHOWWINDOW:
    case WM_ACTIVATEAPP:
    case WM_CANCELMODE:
    case WM_COPYDATA:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_TIMER:  // the queue calls only timer procedures it really holds
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTEISCHANGING:
    case WM_PALETTECHANGED:
    case WM_HOTKEY:
      return true;
    default:
      // Mouse messages pass as a range with both ends included. Any other system message not
      // listed above is held back, so a new one must be added here to cross.
      return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL;
  }
}

OutFrame EncodePost(std::uint32_t id, std::uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  OutFrame frame{StartFrame(Kind::kPost, id, sizeof(MessageBody)), {}};
  Append(frame.head, MessageBody{hwnd, message, wParam, lParam});
  return frame;
}

OutFrame EncodeSend(std::uint32_t id, std::uint32_t hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                    const COPYDATASTRUCT* copy) {
  if (!copy) {
    OutFrame frame{StartFrame(Kind::kSend, id, sizeof(MessageBody)), {}};
    Append(frame.head, MessageBody{hwnd, message, wParam, lParam});
    return frame;
  }
  // A null block is sent as 0 bytes whatever cbData says, so the announced length matches what is
  // written.
  const std::uint32_t size = copy->lpData ? copy->cbData : 0;
  // For a 5-byte block the header announces 24 + 16 + 5 = 45 bytes; the head holds 16 + 24 + 16 =
  // 56 and the tail the last 5.
  OutFrame frame{StartFrame(Kind::kSend, id, sizeof(MessageBody) + sizeof(CopyDataHead) + size), {}};
  Append(frame.head, MessageBody{hwnd, message, wParam, 0});
  Append(frame.head, CopyDataHead{copy->dwData, size, 0});
  // The tail points at the caller's memory, which must stay valid until the frame is written.
  // AskingLink::Ask writes it before returning.
  frame.tail = std::span(static_cast<const std::byte*>(copy->lpData), size);
  return frame;
}

OutFrame EncodeFind(std::uint32_t id, LPCSTR class_name, LPCSTR title) {
  // The count includes the NUL, so "Edit" gives 5, an empty name 1 and a null name 0, which keeps
  // empty apart from any.
  const auto length = [](LPCSTR text) -> std::uint32_t {
    return text ? static_cast<std::uint32_t>(std::strlen(text) + 1) : 0;
  };
  const FindHead head{length(class_name), length(title)};
  OutFrame frame{StartFrame(Kind::kFind, id, sizeof(FindHead) + head.class_length + head.title_length), {}};
  Append(frame.head, head);
  const auto* class_bytes = reinterpret_cast<const std::byte*>(class_name);
  const auto* title_bytes = reinterpret_cast<const std::byte*>(title);
  if (class_name) frame.head.insert(frame.head.end(), class_bytes, class_bytes + head.class_length);
  if (title) frame.head.insert(frame.head.end(), title_bytes, title_bytes + head.title_length);
  return frame;
}

OutFrame EncodeExists(std::uint32_t id, std::uint32_t hwnd) {
  OutFrame frame{StartFrame(Kind::kExists, id, sizeof(ExistsBody)), {}};
  Append(frame.head, ExistsBody{hwnd});
  return frame;
}

// The whole 32-byte reply sits in the head; ServingLink::Reply relies on this and sends no tail.
OutFrame EncodeReply(std::uint32_t id, Status status, DWORD error, std::int64_t result) {
  OutFrame frame{StartFrame(Kind::kReply, id, sizeof(ReplyBody)), {}};
  Append(frame.head, ReplyBody{static_cast<std::uint32_t>(status), error, result});
  return frame;
}

}  // namespace winlayer::internal::wire
