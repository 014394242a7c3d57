// The checks on device-I/O frames that a peer sends.
#include "platform/win/internal/device_wire.h"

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
  const auto request = wire::EncodeRequest(7, wire::RequestBody{2, 0x222000, 0, 56, 0}, input);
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

  const auto completed = wire::EncodeCompleted(7, 0, 3, input);
  ASSERT_TRUE(wire::CheckHeader(HeaderOf(completed), wire::Side::kProgram));
  EXPECT_FALSE(wire::CheckHeader(HeaderOf(completed), wire::Side::kServer));  // only servers complete
  EXPECT_TRUE(wire::DecodeCompleted(BodyOf(completed)));
}

TEST(DeviceWire, MalformedFramesAreRefused) {
  const auto request = wire::EncodeRequest(1, wire::RequestBody{2, 1, 0, 4, 0}, {});
  wire::Header header = HeaderOf(request);
  header.magic ^= 1;
  EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServer));
  header = HeaderOf(request);
  header.length = wire::kMaxTransfer + sizeof(wire::RequestBody) + 1;  // longer than any request may be
  EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServer));
  header = HeaderOf(request);
  header.zero = 1;
  EXPECT_FALSE(wire::CheckHeader(header, wire::Side::kServer));

  // A body that disagrees with its own lengths.
  auto body = std::vector<std::byte>(BodyOf(request).begin(), BodyOf(request).end());
  body.push_back(std::byte{0});
  EXPECT_FALSE(wire::DecodeRequest(body));
  wire::RequestBody bad_major{3, 1, 0, 4, 0};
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

}  // namespace
