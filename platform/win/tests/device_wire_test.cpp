// The checks on device-I/O frames that a peer sends.
#include "platform/win/kernel/internal/device_wire.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

namespace dwire = winlayer::internal::device_wire;

// The header is copied out because a byte vector holds no Header object to refer to. The frame
// must be at least as long as a header; nothing here checks that.
dwire::Header FrameHeaderOf(const std::vector<std::byte>& frame) {
  dwire::Header header;
  std::memcpy(&header, frame.data(), sizeof header);
  return header;
}

// This is a view and not a copy, so the frame has to outlive it; for that reason the tests keep
// each frame in a named variable.
std::span<const std::byte> BodyOf(const std::vector<std::byte>& frame) {
  return std::span(frame).subspan(sizeof(dwire::Header));
}

TEST(DeviceWire, FramesRoundTrip) {
  const std::byte input[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
  // Both length fields, the last two, are given as 0: the encoder fills them in from the spans it
  // is passed, so the decoder finds 3 input bytes.
  const auto request = dwire::EncodeRequest(7, dwire::RequestBody{2, 0x222000, 0, 56, 0, 0}, input);
  ASSERT_TRUE(dwire::CheckHeader(FrameHeaderOf(request), dwire::Side::kServer));
  EXPECT_EQ(FrameHeaderOf(request).id, 7u);
  const auto decoded = dwire::DecodeRequest(BodyOf(request));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->body.code, 0x222000u);
  EXPECT_EQ(decoded->body.output_size, 56u);
  EXPECT_EQ(decoded->input.size(), 3u);

  const auto open = dwire::EncodeOpen(dwire::OpenBody{0, 0, 0x40000000, 0}, "\\PIPE00");
  const auto open_decoded = dwire::DecodeOpen(BodyOf(open));
  ASSERT_TRUE(open_decoded);
  EXPECT_EQ(open_decoded->remainder, "\\PIPE00");

  // A direct-method control code carries the caller's output buffer after the input.
  const std::byte output[4] = {std::byte{9}, std::byte{8}, std::byte{7}, std::byte{6}};
  // The low two bits of a control code are its transfer method. 0x22042E ends in binary 10, which
  // is METHOD_OUT_DIRECT, so this frame has to carry the output buffer.
  const auto direct = dwire::EncodeRequest(8, dwire::RequestBody{2, 0x22042E, 0, 4, 0, 0}, input, output);
  ASSERT_TRUE(dwire::CheckHeader(FrameHeaderOf(direct), dwire::Side::kServer));
  const auto direct_decoded = dwire::DecodeRequest(BodyOf(direct));
  ASSERT_TRUE(direct_decoded);
  EXPECT_EQ(direct_decoded->body.output_length, 4u);
  EXPECT_EQ(direct_decoded->input.size(), 3u);
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(direct_decoded->output.size(), 4u);
  EXPECT_EQ(direct_decoded->output[0], std::byte{9});
  // The first request asked for 56 bytes of output, but its code 0x222000 is buffered, so none of
  // the caller's buffer was sent.
  EXPECT_TRUE(decoded->output.empty());

  const auto completed = dwire::EncodeCompleted(7, 0, 3, input);
  // The side names the receiver: a program accepts completions, a server accepts requests. The
  // completion repeats the id 7 of the request it answers.
  ASSERT_TRUE(dwire::CheckHeader(FrameHeaderOf(completed), dwire::Side::kProgram));
  EXPECT_FALSE(dwire::CheckHeader(FrameHeaderOf(completed), dwire::Side::kServer));  // only servers complete
  EXPECT_TRUE(dwire::DecodeCompleted(BodyOf(completed)));
}

TEST(DeviceWire, MalformedFramesAreRefused) {
  const auto request = dwire::EncodeRequest(1, dwire::RequestBody{2, 1, 0, 4, 0, 0}, {});
  dwire::Header header = FrameHeaderOf(request);
  // Flipping a single bit is enough. The header is taken afresh from the good frame before each
  // later kind of damage, so the faults do not add up.
  header.magic ^= 1;
  EXPECT_FALSE(dwire::CheckHeader(header, dwire::Side::kServer));
  header = FrameHeaderOf(request);
  // CheckHeader sees only the header, so the largest length can be tried without building a frame
  // of that size. The limit itself is allowed and one byte more is not.
  header.length = 2 * dwire::kMaxTransfer + sizeof(dwire::RequestBody);  // the most input and output
  EXPECT_TRUE(dwire::CheckHeader(header, dwire::Side::kServer));
  header.length += 1;  // longer than any request may be
  EXPECT_FALSE(dwire::CheckHeader(header, dwire::Side::kServer));
  header = FrameHeaderOf(request);
  header.zero = 1;
  EXPECT_FALSE(dwire::CheckHeader(header, dwire::Side::kServer));

  // A body that disagrees with its own lengths.
  auto body = std::vector<std::byte>(BodyOf(request).begin(), BodyOf(request).end());
  body.push_back(std::byte{0});
  EXPECT_FALSE(dwire::DecodeRequest(body));
  dwire::RequestBody bad_major{3, 1, 0, 4, 0, 0};
  EXPECT_FALSE(dwire::DecodeRequest(std::as_bytes(std::span(&bad_major, 1))));

  // Output beyond what the completion reports, and a remainder with a NUL.
  dwire::CompletedBody overlong{0, 1, 2};
  // The completion reports 1 byte but carries 2. Both bytes are present, so the body agrees with
  // its own length and only the reported count is exceeded.
  std::vector<std::byte> completed(sizeof overlong + 2);
  std::memcpy(completed.data(), &overlong, sizeof overlong);
  EXPECT_FALSE(dwire::DecodeCompleted(completed));
  // The length is given explicitly because a view made from the bare literal would stop at the NUL
  // and hold just "a".
  const auto open = dwire::EncodeOpen(dwire::OpenBody{}, std::string_view("a\0b", 3));
  EXPECT_FALSE(dwire::DecodeOpen(BodyOf(open)));
  // A successful map of an empty buffer.
  const auto mapped = dwire::EncodeMapped(1, 0, 0);
  EXPECT_FALSE(dwire::DecodeMapped(BodyOf(mapped)));
}

// The caller's output travels whole where the transfer method hands the
// device the caller's buffer, and nowhere else.
TEST(DeviceWire, ARequestCarriesTheCallersOutputOnlyWhereItsMethodSays) {
  // For a control request, major 2, a direct or neither method must carry exactly output_size
  // bytes, and a buffered one must carry none. Reads and writes, majors 0 and 1, carry none
  // whatever the low bits of their code say.
  const struct {
    const char* name;
    dwire::RequestBody body;  // input_length 2
    // Mostly this equals output_length. In the case of the short body the lengths promise 2 + 4 =
    // 6 bytes after the structure, and only 5 follow.
    std::size_t trailing;     // bytes after the input
    bool accepted;
  } kCases[] = {
      {"buffered, none carried", {2, 0x222000, 0, 4, 2, 0}, 0, true},
      {"buffered, output carried", {2, 0x222000, 0, 4, 2, 4}, 4, false},
      {"in direct, all carried", {2, 0x222001, 0, 4, 2, 4}, 4, true},
      {"out direct, all carried", {2, 0x222002, 0, 4, 2, 4}, 4, true},
      {"neither, all carried", {2, 0x222003, 0, 4, 2, 4}, 4, true},
      {"out direct, none carried", {2, 0x222002, 0, 4, 2, 0}, 0, false},
      {"out direct, part carried", {2, 0x222002, 0, 4, 2, 3}, 3, false},
      {"out direct, more than the buffer", {2, 0x222002, 0, 4, 2, 5}, 5, false},
      {"out direct, body shorter than its lengths", {2, 0x222002, 0, 4, 2, 4}, 3, false},
      {"out direct, empty buffer", {2, 0x222002, 0, 0, 2, 0}, 0, true},
      {"read with a method in its code", {0, 0x222002, 0, 4, 2, 4}, 4, false},
      {"write with a method in its code", {1, 0x222002, 0, 0, 2, 0}, 0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The body is built by hand and not by the encoder, so that its lengths can disagree with what
    // it holds. The 0x5A filler stands for input and output alike, since only sizes are checked.
    std::vector<std::byte> body(sizeof c.body + 2 + c.trailing, std::byte{0x5A});
    std::memcpy(body.data(), &c.body, sizeof c.body);
    const auto decoded = dwire::DecodeRequest(body);
    // Acceptance is asserted before the sizes, which exist only for a frame that was decoded.
    ASSERT_EQ(decoded.has_value(), c.accepted);
    if (decoded) {
      EXPECT_EQ(decoded->input.size(), 2u);
      EXPECT_EQ(decoded->output.size(), c.trailing);
    }
  }
}

}  // namespace
