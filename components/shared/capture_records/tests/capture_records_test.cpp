// The settings records: their byte layouts through the codecs, and the
// defaults.
#include "components/shared/capture_records/capture_records.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

namespace cap = components::capture;

// Copies the value out because many offsets, such as 569 and 573, are not aligned for their types.
// The caller keeps offset plus size within the span.
template <class T>
T At(std::span<const std::byte> bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The offsets are written as plain numbers, so a field that moves fails here even if the codecs
// still agree with each other.
TEST(CaptureRecords, TheDefaultsAtTheirByteOffsets) {
  const auto camera = cap::EncodeCamera(cap::DefaultCamera());
  EXPECT_EQ(camera.size(), 602u);
  EXPECT_EQ(At<std::uint8_t>(camera, 564), 1);  // FramesNotSize
  EXPECT_EQ(At<std::int32_t>(camera, 569), 8);  // PixelBits
  EXPECT_EQ(At<double>(camera, 573), 1.0);
  EXPECT_EQ(At<double>(camera, 593), 1.0);      // Gamma
  EXPECT_EQ(At<std::uint8_t>(camera, 601), 0);  // Lens

  const auto special = cap::EncodeCameraSpecial(cap::DefaultCameraSpecial());
  EXPECT_EQ(special.size(), 185u);
  EXPECT_EQ(At<std::int32_t>(special, 2), 1);  // TransferMode
  const std::int32_t pll[7] = {776, 3, 6, 0, 1909, 1489, 1024};
  // The seventh value sits at 141 + 4 * 6 = 165 and ends just before HorizontalStart at 169.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(At<std::int32_t>(special, 141 + 4 * i), pll[i]) << i;
  EXPECT_EQ(At<std::int32_t>(special, 169), 116);  // HorizontalStart
  EXPECT_EQ(At<std::int32_t>(special, 173), 632);
  EXPECT_EQ(At<std::int32_t>(special, 177), 32);
  EXPECT_EQ(At<std::int32_t>(special, 181), 480);

  const auto capture = cap::EncodeCapture(cap::DefaultCapture());
  EXPECT_EQ(capture.size(), 478u);
  EXPECT_EQ(At<std::int32_t>(capture, 282), 1);  // CameraInputList[0]
  EXPECT_EQ(At<std::int32_t>(capture, 286), 0);
  // Three arrays lie back to back: gains at 318 to 333, their effects as doubles at 334 to 365,
  // black levels at 366 to 381.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(At<std::int32_t>(capture, 318 + 4 * i), 32);
    EXPECT_EQ(At<double>(capture, 334 + 8 * i), 1.0);
    EXPECT_EQ(At<std::int32_t>(capture, 366 + 4 * i), 256);  // CameraBlack
  }
  EXPECT_EQ(At<std::uint8_t>(capture, 386), 1);  // TriggerOutAlways, Delay, Polarity
  EXPECT_EQ(At<std::uint8_t>(capture, 387), 1);
  EXPECT_EQ(At<std::uint8_t>(capture, 388), 1);
  EXPECT_EQ(At<std::int32_t>(capture, 414), 2);  // AverageFrames
  EXPECT_EQ(At<std::int32_t>(capture, 450), 2);  // NumZooms
  EXPECT_EQ(At<std::int32_t>(capture, 454), 116);
  EXPECT_EQ(At<std::int32_t>(capture, 458), 32);
  EXPECT_EQ(At<std::int32_t>(capture, 462), 632);  // CaptureSize
  EXPECT_EQ(At<std::int32_t>(capture, 466), 480);
  // The last field, ending at 474 + 4 = 478, which is the record's size.
  EXPECT_EQ(At<std::int32_t>(capture, 474), 0);
}

TEST(CaptureRecords, DecodingTakesExactlyARecordAndMakesItsFieldsSafe) {
  cap::CaptureStruct capture = cap::DefaultCapture();
  capture.CaptureSize = {316, 240};
  std::strcpy(capture.PostFileName, "frames.dat");
  auto bytes = cap::EncodeCapture(capture);
  const std::optional<cap::CaptureStruct> back = cap::DecodeCapture(bytes);
  ASSERT_TRUE(back);
  // Compared as bytes, which also covers the unused tail of the file name.
  EXPECT_EQ(cap::EncodeCapture(*back), bytes);
  EXPECT_FALSE(cap::DecodeCapture(std::span(bytes).first(477)));

  // Outside bytes: a bool byte of 7 reads as true, an unterminated text is cut.
  bytes[428] = std::byte{7};
  // Fills exactly bytes 14 to 273, leaving no zero in the name; the decoder puts one in the last
  // place, hence a length of 259.
  std::memset(bytes.data() + 14, 'x', 260);
  const std::optional<cap::CaptureStruct> odd = cap::DecodeCapture(bytes);
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->GainCorrect);
  EXPECT_EQ(std::strlen(odd->PostFileName), 259u);

  auto camera = cap::EncodeCamera(cap::DefaultCamera());
  std::memset(camera.data(), 'n', 32);
  camera[601] = std::byte{2};
  const std::optional<cap::CameraStruct> c = cap::DecodeCamera(camera);
  ASSERT_TRUE(c);
  EXPECT_EQ(std::strlen(c->CameraName), 31u);
  EXPECT_TRUE(c->Lens);
  EXPECT_FALSE(cap::DecodeCamera(std::span(camera).first(601)));

  auto special = cap::EncodeCameraSpecial(cap::DefaultCameraSpecial());
  // 128 is 8 labels of 16 bytes, so without the cut each label would run on into the next.
  std::memset(special.data() + 11, 'L', 128);
  const std::optional<cap::CameraSpecialStruct> sp = cap::DecodeCameraSpecial(special);
  ASSERT_TRUE(sp);
  for (const auto& label : sp->ShutterLabels) EXPECT_EQ(std::strlen(label), 15u);
  // The unary plus makes a copy, since the macro takes its arguments by reference and this packed
  // field is not aligned.
  EXPECT_EQ(+sp->VerticalSize, 480);
}

TEST(CaptureRecords, TheSecondGenerationFamily) {
  for (int model : {cap::bmGen2, cap::bmGen2Bits8, cap::bmGen2Bits10, cap::bmGen2Bits12, cap::bmGen2Bits14}) {
    EXPECT_TRUE(cap::IsGen2(model)) << model;
  }
  // 701 lies between two second-generation codes, so a plain range check would fail here. The
  // int{} conversions give the list a single element type.
  for (int model : {int{cap::bmNone}, int{cap::bmGen1Bits8}, int{cap::bmGen1Bits10}, int{cap::bmGen1Bits12}, 5, 701}) {
    EXPECT_FALSE(cap::IsGen2(model)) << model;
  }
}

}  // namespace
