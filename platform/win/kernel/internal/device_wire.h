// The frames of device I/O between a program and a device's server in another
// process, over the registration's socket (device_registry.h). One connection
// carries one open handle. Every frame is a 16-byte header and a body of the
// length the header gives; all numbers are little-endian.
//
// The program opens with kOpen and waits for kOpened. It then sends requests
// (kRequest, with an id of its choosing), cancels them (kCancel, same id) and
// asks for shared buffers (kMap). The server answers each request first with
// kPending or kCompleted, and a pending one later with kCompleted; it answers
// kMap with kMapped, which carries the buffer's memory file as SCM_RIGHTS
// when it succeeds. Closing the connection closes the handle. Neither side
// trusts the other: a frame is checked here before any of it is used, and a
// malformed frame ends the connection.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace winlayer::internal::device_wire {

static_assert(std::endian::native == std::endian::little, "frames are written as they lie in memory");

inline constexpr std::uint32_t kMagic = 0x31444C57;  // "WLD1"

enum class Kind : std::uint16_t {
  kOpen = 1,          // program: OpenBody, then the remainder text
  kRequest = 2,       // program: RequestBody, then the input bytes, then the caller's output buffer if carried
  kCancel = 3,        // program: no body; id names the request
  kMap = 4,           // program: MapBody
  kOpened = 0x81,     // server: StatusBody
  kPending = 0x82,    // server: no body; id names the request
  kCompleted = 0x83,  // server: CompletedBody, then the output bytes
  kMapped = 0x84      // server: MappedBody (+ the memory file when error is 0)
};

#pragma pack(push, 1)
struct Header {
  std::uint32_t magic;   // 0: kMagic
  std::uint16_t kind;    // 4: Kind
  std::uint16_t zero;    // 6: 0
  std::uint32_t id;      // 8: request number (kRequest, kCancel, kPending, kCompleted, kMap, kMapped), else 0
  std::uint32_t length;  // 12: bytes of body that follow
};
struct OpenBody {
  std::uint32_t desired_access;    // 0
  std::uint32_t share_mode;        // 4
  std::uint32_t flags;             // 8
  std::uint32_t remainder_length;  // 12: bytes of remainder text that follow (no NUL)
};
struct RequestBody {
  std::uint32_t major;         // 0: DeviceRequest::Major
  std::uint32_t code;          // 4: control code
  std::uint64_t offset;        // 8: file position of a read or write
  std::uint32_t output_size;   // 16: bytes the caller can take back
  std::uint32_t input_length;  // 20: bytes of input that follow
  // 24: bytes of the caller's output buffer that follow the input: all
  // output_size of them for a request that carries it to the device
  // (DeviceRequest::CarriesCallerOutput), else 0.
  std::uint32_t output_length;
};
struct MapBody {
  std::uint32_t buffer_handle;  // 0
};
struct StatusBody {
  std::uint32_t error;  // 0: Win32 code
};
struct CompletedBody {
  std::uint32_t error;          // 0: Win32 code
  std::uint32_t information;    // 4: bytes read or written, or bytes of control output
  std::uint32_t output_length;  // 8: bytes of output that follow (<= information)
};
struct MappedBody {
  std::uint32_t error;  // 0: Win32 code
  std::uint32_t zero;   // 4
  std::uint64_t size;   // 8: bytes of the buffer
};
#pragma pack(pop)
static_assert(sizeof(Header) == 16 && offsetof(Header, id) == 8 && offsetof(Header, length) == 12);
static_assert(sizeof(OpenBody) == 16 && offsetof(OpenBody, remainder_length) == 12);
static_assert(sizeof(RequestBody) == 28 && offsetof(RequestBody, offset) == 8 &&
              offsetof(RequestBody, input_length) == 20 && offsetof(RequestBody, output_length) == 24);
static_assert(sizeof(MapBody) == 4 && sizeof(StatusBody) == 4);
static_assert(sizeof(CompletedBody) == 12 && offsetof(CompletedBody, output_length) == 8);
static_assert(sizeof(MappedBody) == 16 && offsetof(MappedBody, size) == 8);

inline constexpr std::uint32_t kMaxTransfer = 64u << 20;  // bytes of one request's input, and of its output
inline constexpr std::uint32_t kMaxRemainder = 1024;      // bytes of an open's remainder text

// The end that reads: the server reads the program's frames, the program the
// server's.
enum class Side { kServer, kProgram };

// Whether a header may be followed at all: magic, a kind this side takes and
// a body length within that kind's bounds (checked before the body is read).
bool CheckHeader(const Header& header, Side side);

struct Open {
  OpenBody body{};
  std::string_view remainder;
};
struct Request {
  RequestBody body{};
  std::span<const std::byte> input;
  std::span<const std::byte> output;  // the caller's output buffer, when carried
};
struct Completed {
  CompletedBody body{};
  std::span<const std::byte> output;
};

// The checked contents of a body whose header passed CheckHeader; none when
// the body does not match.
std::optional<Open> DecodeOpen(std::span<const std::byte> body);
std::optional<Request> DecodeRequest(std::span<const std::byte> body);
std::optional<MapBody> DecodeMap(std::span<const std::byte> body);
std::optional<StatusBody> DecodeOpened(std::span<const std::byte> body);
std::optional<Completed> DecodeCompleted(std::span<const std::byte> body);
std::optional<MappedBody> DecodeMapped(std::span<const std::byte> body);

std::vector<std::byte> EncodeOpen(const OpenBody& body, std::string_view remainder);
// `output` is the caller's output buffer when the request carries it, else empty.
std::vector<std::byte> EncodeRequest(std::uint32_t id, const RequestBody& body, std::span<const std::byte> input,
                                     std::span<const std::byte> output = {});
std::vector<std::byte> EncodeCancel(std::uint32_t id);
std::vector<std::byte> EncodeMap(std::uint32_t id, std::uint32_t buffer_handle);
std::vector<std::byte> EncodeOpened(std::uint32_t error);
std::vector<std::byte> EncodePending(std::uint32_t id);
std::vector<std::byte> EncodeCompleted(std::uint32_t id, std::uint32_t error, std::uint32_t information,
                                       std::span<const std::byte> output);
std::vector<std::byte> EncodeMapped(std::uint32_t id, std::uint32_t error, std::uint64_t size);

}  // namespace winlayer::internal::device_wire
