/*
 * Builds the frames of the device protocol and checks the ones received. Encoders fill in the
 * length fields and pass their parts to Frame, which lays header and body out in one buffer. A
 * reader runs CheckHeader before it fetches the body, then the decoder for that kind, which
 * compares the lengths inside the body with its real size. Open, Request and Completed hold views
 * into the body given to the decoder, so that buffer must outlive them.
 */
#include "platform/win/kernel/internal/device_wire.h"

#include <cstring>

#include "platform/win/kernel/device_endpoint.h"

namespace winlayer::internal::device_wire {
namespace {

// Copies instead of casting, because the bytes may lie at any alignment. The caller must have
// checked that at least sizeof(T) bytes are there.
template <class T>
T Read(std::span<const std::byte> bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

// Adds up the part sizes first, so the buffer is allocated once. The total must fit the header's
// 32-bit length.
std::vector<std::byte> Frame(Kind kind, std::uint32_t id, std::initializer_list<std::span<const std::byte>> parts) {
  std::size_t length = 0;
  for (const auto& part : parts) length += part.size();
  const Header header{kMagic, static_cast<std::uint16_t>(kind), 0, id, static_cast<std::uint32_t>(length)};
  std::vector<std::byte> frame(sizeof header + length);
  std::memcpy(frame.data(), &header, sizeof header);
  std::size_t at = sizeof header;
  for (const auto& part : parts) {
    // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!part.empty()) std::memcpy(frame.data() + at, part.data(), part.size());
    at += part.size();
  }
  return frame;
}

// The span points at `value` itself, so it is good only while that object lives; the encoders use
// it within a single call to Frame.
template <class T>
std::span<const std::byte> Bytes(const T& value) {
  return std::as_bytes(std::span(&value, 1));
}

}  // namespace

bool CheckHeader(const Header& header, Side side) {
  if (header.magic != kMagic || header.zero != 0) return false;
  const auto kind = static_cast<Kind>(header.kind);
  const std::uint32_t n = header.length;
  // Each side accepts only the kinds the other one sends, so a kCompleted that reaches the server
  // is refused like an unknown kind.
  if (side == Side::kServer) {
    switch (kind) {
      case Kind::kOpen:
        return n >= sizeof(OpenBody) && n <= sizeof(OpenBody) + kMaxRemainder;
      case Kind::kRequest:
        // Twice the transfer limit, because a request can carry both input and the caller's output
        // buffer: 28 bytes of head plus up to 128 MiB. DecodeRequest then limits each of the two
        // by itself.
        return n >= sizeof(RequestBody) && n <= sizeof(RequestBody) + 2 * std::uint64_t{kMaxTransfer};
      case Kind::kCancel:
        return n == 0;
      case Kind::kMap:
        return n == sizeof(MapBody);
      default:
        return false;
    }
  }
  switch (kind) {
    case Kind::kOpened:
      return n == sizeof(StatusBody);
    case Kind::kPending:
      return n == 0;
    case Kind::kCompleted:
      return n >= sizeof(CompletedBody) && n <= sizeof(CompletedBody) + kMaxTransfer;
    case Kind::kMapped:
      return n == sizeof(MappedBody);
    default:
      return false;
  }
}

std::optional<Open> DecodeOpen(std::span<const std::byte> body) {
  if (body.size() < sizeof(OpenBody)) return std::nullopt;
  Open open{Read<OpenBody>(body), {}};
  // The length must match exactly: 5 bytes of text need a body of 16 + 5 = 21 bytes, and both 20
  // and 22 are refused.
  if (open.body.remainder_length > kMaxRemainder || body.size() != sizeof(OpenBody) + open.body.remainder_length) {
    return std::nullopt;
  }
  const auto text = body.subspan(sizeof(OpenBody));
  for (std::byte b : text) {
    if (b == std::byte{0}) return std::nullopt;  // a name never holds a NUL
  }
  open.remainder = std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
  return open;
}

std::optional<Request> DecodeRequest(std::span<const std::byte> body) {
  if (body.size() < sizeof(RequestBody)) return std::nullopt;
  Request request{Read<RequestBody>(body), {}, {}};
  const RequestBody& head = request.body;
  // Must come before the cast to Major below, so that only the values 0 to 2 reach
  // CarriesCallerOutput.
  if (head.major > 2 || head.output_size > kMaxTransfer || head.input_length > kMaxTransfer) return std::nullopt;
  // The caller's output comes whole where the method hands it to the device,
  // and nowhere else.
  const bool carried = DeviceRequest::CarriesCallerOutput(static_cast<DeviceRequest::Major>(head.major), head.code);
  // With output_size 100 and 8 bytes of input, a carried request needs output_length 100 and a
  // body of 28 + 8 + 100 = 136 bytes; any other needs output_length 0 and 36 bytes.
  if (head.output_length != (carried ? head.output_size : 0) ||
      body.size() != sizeof(RequestBody) + std::uint64_t{head.input_length} + head.output_length) {
    return std::nullopt;
  }
  request.input = body.subspan(sizeof(RequestBody), head.input_length);
  // Takes everything after the input, which the size check above has made exactly output_length
  // bytes.
  request.output = body.subspan(sizeof(RequestBody) + head.input_length);
  return request;
}

std::optional<MapBody> DecodeMap(std::span<const std::byte> body) {
  if (body.size() != sizeof(MapBody)) return std::nullopt;
  return Read<MapBody>(body);
}

std::optional<StatusBody> DecodeOpened(std::span<const std::byte> body) {
  if (body.size() != sizeof(StatusBody)) return std::nullopt;
  return Read<StatusBody>(body);
}

std::optional<Completed> DecodeCompleted(std::span<const std::byte> body) {
  if (body.size() < sizeof(CompletedBody)) return std::nullopt;
  Completed completed{Read<CompletedBody>(body), {}};
  // Output may be shorter than `information` but not longer: a write of 512 bytes can report 512
  // and send no output, in a body of just 12 bytes.
  if (completed.body.output_length > completed.body.information ||
      body.size() != sizeof(CompletedBody) + completed.body.output_length) {
    return std::nullopt;
  }
  completed.output = body.subspan(sizeof(CompletedBody));
  return completed;
}

std::optional<MappedBody> DecodeMapped(std::span<const std::byte> body) {
  if (body.size() != sizeof(MappedBody)) return std::nullopt;
  MappedBody mapped = Read<MappedBody>(body);
  // A successful mapping must have a size; with an error set, the size is not looked at.
  if (mapped.zero != 0 || (mapped.error == 0 && mapped.size == 0)) return std::nullopt;
  return mapped;
}

std::vector<std::byte> EncodeOpen(const OpenBody& body, std::string_view remainder) {
  OpenBody head = body;
  // Replaces whatever length the caller left in `body`, so the field always agrees with the text
  // that follows.
  head.remainder_length = static_cast<std::uint32_t>(remainder.size());
  return Frame(Kind::kOpen, 0, {Bytes(head), std::as_bytes(std::span(remainder.data(), remainder.size()))});
}

std::vector<std::byte> EncodeRequest(std::uint32_t id, const RequestBody& body, std::span<const std::byte> input,
                                     std::span<const std::byte> output) {
  // Both lengths come from the spans, but output_size stays as the caller set it. For a carried
  // request it must equal output.size(), or DecodeRequest refuses the frame at the other end.
  RequestBody head = body;
  head.input_length = static_cast<std::uint32_t>(input.size());
  head.output_length = static_cast<std::uint32_t>(output.size());
  return Frame(Kind::kRequest, id, {Bytes(head), input, output});
}

std::vector<std::byte> EncodeCancel(std::uint32_t id) { return Frame(Kind::kCancel, id, {}); }

std::vector<std::byte> EncodeMap(std::uint32_t id, std::uint32_t buffer_handle) {
  const MapBody body{buffer_handle};
  return Frame(Kind::kMap, id, {Bytes(body)});
}

std::vector<std::byte> EncodeOpened(std::uint32_t error) {
  const StatusBody body{error};
  return Frame(Kind::kOpened, 0, {Bytes(body)});
}

std::vector<std::byte> EncodePending(std::uint32_t id) { return Frame(Kind::kPending, id, {}); }

std::vector<std::byte> EncodeCompleted(std::uint32_t id, std::uint32_t error, std::uint32_t information,
                                       std::span<const std::byte> output) {
  const CompletedBody body{error, information, static_cast<std::uint32_t>(output.size())};
  return Frame(Kind::kCompleted, id, {Bytes(body), output});
}

std::vector<std::byte> EncodeMapped(std::uint32_t id, std::uint32_t error, std::uint64_t size) {
  const MappedBody body{error, 0, size};
  return Frame(Kind::kMapped, id, {Bytes(body)});
}

}  // namespace winlayer::internal::device_wire
