// The checks on device-I/O frames that a peer sends.
#include "platform/win/kernel/internal/device_wire.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

namespace wire = winlayer::internal::device_wire;

wire::Header HeaderOf(const std::vector<std::byte>& frame) {
  wire::Header header;
  std::memcpy(&header, frame.data(), sizeof header);
  return header;
}

std::span<const std::byte> BodyOf(const std::vector<std::byte>& frame) {
  return std::span(frame).subspan(sizeof(wire::Header));
}

TEST(DeviceWire, FramesRoundTrip) {
  const std::byte input[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
  const auto request = wire::EncodeRequest(7, wire::RequestBody{2, 0x222000, 0, 56, 0, 0}, input);
  ASSERT_TRUE(wire::CheckHeader(HeaderOf(request), wire::Side::kServer));
  EXPECT_EQ(HeaderOf(request).id, 7u);
  const auto decoded = wire::DecodeRequest(BodyOf(request));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->body.code, 0x222000u);
  EXPECT_EQ(decoded->body.output_size, 56u);
  EXPECT_EQ(decoded->input.size(), 3u);

  const auto open = wire::EncodeOpen(wire::OpenBody{0, 0, 0x40000000, 0}, "\\PIPE00");
  const auto open_decoded = wire::DecodeOpen(BodyOf(open));
  ASSERT_TRUE(open_decoded);
  EXPECT_EQ(open_decoded->remainder, "\\PIPE00");

  // A direct-method control code carries the caller's output buffer after the input.
  const std::byte output[4] = {std::byte{9}, std::byte{8}, std::byte{7}, std::byte{6}};
  const auto direct = wire::EncodeRequest(8, wire::RequestBody{2, 0x22042E, 0, 4, 0, 0}, input, output);
  ASSERT_TRUE(wire::CheckHeader(HeaderOf(direct), wire::Side::kServer));
  const auto direct_decoded = wire::DecodeRequest(BodyOf(direct));
  ASSERT_TRUE(direct_decoded);
  EXPECT_EQ(direct_decoded->body.output_length, 4u);
  EXPECT_EQ(direct_decoded->input.size(), 3u);
  ASSERT_EQ(direct_decoded->output.size(), 4u);
  EXPECT_EQ(direct_decoded->output[0], std::byte{9});
  EXPECT_TRUE(decoded->output.empty());

  const auto completed = wire::EncodeCompleted(7, 0, 3, input);
  ASSERT_TRUE(wire::CheckHeader(HeaderOf(completed), wire::Side::kProgram));
  EXPECT_FALSE(wire::CheckHeader(HeaderOf(completed), wire::Side::kServer));  // only servers complete
  EXPECT_TRUE(wire::DecodeCompleted(BodyOf(completed)));
}

TEST(DeviceWire, MalformedFramesAreRefused) {
  const auto request = wire::EncodeRequest(1, wire::RequestBody{2, 1, 0, 4, 0, 0}, {});
  wire::Header header = HeaderOf(request);
  header.magic ^= 1;
  EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServer));
  header = HeaderOf(request);
  header.length = 2 * wire::kMaxTransfer + sizeof(wire::RequestBody);  // the most input and output
  EXPECT_TRUE(wire::CheckHeader(header, wire::Side::kServer));
  header.length += 1;  // longer than any request may be
  EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServer));
  header = HeaderOf(request);
  header.zero = 1;
  EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServer));

  // A body that disagrees with its own lengths.
  auto body = std::vector<std::byte>(BodyOf(request).begin(), BodyOf(request).end());
  body.push_back(std::byte{0});
  EXPECT_FALSE(wire::DecodeRequest(body));
  wire::RequestBody bad_major{3, 1, 0, 4, 0, 0};
  EXPECT_FALSE(wire::DecodeRequest(std::as_bytes(std::span(&bad_major, 1))));

  // Output beyond what the completion reports, and a remainder with a NUL.
  wire::CompletedBody overlong{0, 1, 2};
  std::vector<std::byte> completed(sizeof overlong + 2);
  std::memcpy(completed.data(), &overlong, sizeof overlong);
  EXPECT_FALSE(wire::DecodeCompleted(completed));
  const auto open = wire::EncodeOpen(wire::OpenBody{}, std::string_view("a\0b", 3));
  EXPECT_FALSE(wire::DecodeOpen(BodyOf(open)));
  // A successful map of an empty buffer.
  const auto mapped = wire::EncodeMapped(1, 0, 0);
  EXPECT_FALSE(wire::DecodeMapped(BodyOf(mapped)));
}

// The caller's output travels whole where the transfer method hands the
// device the caller's buffer, and nowhere else.
TEST(DeviceWire, ARequestCarriesTheCallersOutputOnlyWhereItsMethodSays) {
  const struct {
    const char* name;
    wire::RequestBody body;  // input_length 2
    std::size_t trailing;    // bytes after the input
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
    std::vector<std::byte> body(sizeof c.body + 2 + c.trailing, std::byte{0x5A});
    std::memcpy(body.data(), &c.body, sizeof c.body);
    const auto decoded = wire::DecodeRequest(body);
    ASSERT_EQ(decoded.has_value(), c.accepted);
    if (decoded) {
      EXPECT_EQ(decoded->input.size(), 2u);
      EXPECT_EQ(decoded->output.size(), c.trailing);
    }
  }
}

}  // namespace
