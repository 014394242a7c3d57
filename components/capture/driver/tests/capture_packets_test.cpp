// The command layer's own packets byte by byte, and the gain value.
#include "components/capture/driver/capture_packets.h"

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

namespace cap = components::capture;

template <std::size_t N>
std::array<std::byte, N> Hex(const char* text) {
  std::array<std::byte, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    unsigned value = 0;
    std::sscanf(text + 2 * i, "%2x", &value);
    bytes[i] = static_cast<std::byte>(value);
  }
  return bytes;
}

cap::CaptureStruct Busy() {
  cap::CaptureStruct c = cap::DefaultCapture();
  c.CaptureMethod = 2;
  c.CaptureInterval = 0x01020304;
  for (int i = 0; i < 4; ++i) {
    c.CameraInputList[i] = 1 + i;
    c.CameraShutter[i] = 0x10 + i;
    c.CameraGain[i] = 0x10000 + 0x20 + i;  // low 16 bits go
    c.CameraGainEffect[i] = 1.0 + i;
    c.CameraBlack[i] = 0x100 + i;
    c.VideoTriggerLevel[i] = 0x30 + i;
  }
  c.TriggerType = 3;
  c.TriggerOutAlways = true;
  c.TriggerOutDelay = false;
  c.TriggerPolarity = true;
  c.TriggerInterval = 0x11223344;
  c.IntegrateInterval = 0x55667788;
  c.ZoomIndex = 1;
  c.CaptureLoc = {116, 40};
  c.CaptureSize = {316, 120};
  c.CaptureResolution = 1;
  return c;
}

TEST(CapturePackets, TheCapturePacketIsTheGolden106Bytes) {
  cap::CameraStruct camera = cap::DefaultCamera();
  camera.PixelBits = -12;  // a console camera: one more row
  const auto p = cap::CapturePacket(Busy(), camera, cap::DefaultCameraSpecial());
  // Vertical start: 32 + 480 - (240 + 40) = 232, kept even, plus 32 = 264 (0x108).
  const auto golden = Hex<106>(
      "0200"                                                              // 0 method
      "04030201"                                                          // 2 interval
      "0100020003000400"                                                  // 6 inputs
      "1000110012001300"                                                  // 14 shutters
      "2000210022002300"                                                  // 22 gains
      "000000000000F03F000000000000004000000000000008400000000000001040"  // 30 gain effects
      "0001010102010301"                                                  // 62 black levels
      "0300010000000100"  // 70 trigger type, out always, delay, polarity
      "44332211"          // 78 trigger interval
      "88776655"          // 82 integrate interval
      "3000310032003300"  // 86 video trigger levels
      "0100"              // 94 zoom
      "74000801"          // 96 x, vertical start
      "3C017900"          // 100 width, height + 1
      "0100");            // 104 resolution
  EXPECT_EQ(p, golden);
}

TEST(CapturePackets, TheVerticalStartOfACaptureWindow) {
  const struct {
    int loc_y, height, resolution, camera_resolution;
    bool lens;
    int start;
  } kCases[] = {
      {32, 480, 0, 0, false, 32},              // the whole window
      {40, 240, 0, 0, false, 264},             // 32 + (512 - 280)
      {41, 240, 0, 0, false, 262},             // 231 made even
      {40, 120, 1, 0, false, 264},             // the same rows at half resolution
      {42, 240, 0, 2, false, 260},             // 230 masked to a multiple of 4
      {40, 240, 0, 0, true, 40},               // a lens keeps the rows in order
      {0, 600, 0, 0, false, 65536 - 88 + 32},  // beyond the window: 16-bit arithmetic wraps
      {40, 240, 40, -3, false, 32 + 472},      // shifts out of range are held (240 << 16 leaves 0)
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.loc_y << "+" << c.height << " r" << c.resolution);
    cap::CaptureStruct capture = cap::DefaultCapture();
    capture.CaptureLoc.y = c.loc_y;
    capture.CaptureSize.y = c.height;
    capture.CaptureResolution = c.resolution;
    cap::CameraStruct camera = cap::DefaultCamera();
    camera.Resolution = c.camera_resolution;
    camera.Lens = c.lens;
    EXPECT_EQ(cap::VerticalStart(capture, camera, cap::DefaultCameraSpecial()), c.start);
  }
}

TEST(CapturePackets, SpecialTtlAndFlashPackets) {
  cap::CameraSpecialStruct s = cap::DefaultCameraSpecial();
  s.SyncPolarity = true;
  s.ScanMode = 2;
  s.IntegrationPolarity = true;  // never sent: the last word stays zero
  EXPECT_EQ(cap::SpecialPacket(s), (Hex<24>("010000000100020008030300060000007507D10500040000")));
  EXPECT_EQ(cap::TTLPacket(true), (Hex<4>("01000820")));
  EXPECT_EQ(cap::TTLPacket(false), (Hex<4>("00000820")));
  EXPECT_EQ(cap::FlashPacket(0x1FE, 0xA5), (Hex<4>("00FEA500")));
}

TEST(CapturePackets, GainOnSecondGenerationBoardsInterpolatesTheTable) {
  const cap::GainTable board{cap::bmGen2Bits12, 0, 383, {100, 200, 300, 401, 500, 600, 700, 800}};
  const struct {
    double effect;
    int gain;
  } kCases[] = {
      {1.05, 350},                        // G[2] + 0.5 (G[3] - G[2]), truncated
      {1.0, 300},  {0.8, 100}, {0.7, 0},  // below the table: the first segment extended
      {1.25, 550}, {1.5, 800},            // from 1.2 up: the segment 1.2..1.3 extended
  };
  for (const auto& c : kCases) EXPECT_EQ(cap::GainFor(board, c.effect), c.gain) << c.effect;
  for (int model : {cap::bmGen2, cap::bmGen2Bits8, cap::bmGen2Bits10, cap::bmGen2Bits14}) {
    EXPECT_EQ(cap::GainFor({model, 0, 383, board.gains}, 1.05), 350) << model;
  }
}

TEST(CapturePackets, GainOnOtherBoardsFollowsTheLineThroughFactorsOneAndFour) {
  const cap::GainTable board{cap::bmGen1Bits10, 20, 383, {}};
  EXPECT_EQ(cap::GainFor(board, 1.0), 20);
  EXPECT_EQ(cap::GainFor(board, 4.0), 383);
  EXPECT_EQ(cap::GainFor(board, 2.5), 20 + 182);  // 363 × 1.5 / 3 + 0.5 = 182
  // A factor below 1 wraps in the 16-bit step, as the board's register does.
  EXPECT_EQ(cap::GainFor(board, 0.0), 20 + (65536 - 120));
  EXPECT_EQ(cap::GainFor(board, std::nan("")), 20);
}

}  // namespace
