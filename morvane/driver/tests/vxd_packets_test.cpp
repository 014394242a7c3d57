// The packets the driver access sends, byte by byte.
#include "morvane/driver/vxd_packets.h"

#include <cstring>

#include <gtest/gtest.h>

#include "morvane/records/settings_records.h"
#include "platform/grabber_wire/tests/golden_packets.h"

namespace {

namespace driver = morvane::driver;

// Packet fields need not be aligned for their type (the 32-bit value at offset 78, for instance),
// so the bytes are copied out instead of being read through a cast pointer. There is no bounds
// check: offset plus the size of T must stay within N.
template <class T, std::size_t N>
T At(const std::array<std::byte, N>& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Sets only the two values the row calculation takes from this record; the rest keep their
// defaults.
CameraSpecialStruct Window(int vertical_start, int vertical_size) {
  CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
  special.VerticalStart = vertical_start;
  special.VerticalSize = vertical_size;
  return special;
}

// The left edge 112 and the width 632 are fixed here and expected again at offsets 96 and 100 of
// the capture packet.
CaptureStruct Rows(int first, int height, int resolution = 0) {
  CaptureStruct capture = morvane::DefaultCaptureStruct();
  capture.CaptureLoc = POINT{112, first};
  capture.CaptureSize = POINT{632, height};
  capture.CaptureResolution = resolution;
  return capture;
}

// Without a lens the board counts rows from the other end of the camera window.
TEST(VxDPackets, TheBoardRowOfACaptureWindow) {
  // Without a lens, d is the window's end minus the capture's end, and the board row is the window
  // start plus d. For 40+240 that is 512 - 280 = 232, so 32 + 232 = 264. At resolution 2 each
  // captured row stands for four camera rows, so 60 rows end at 280 as well. An odd d is rounded
  // down: 231 becomes 230, giving 262.
  const struct {
    int vs, vh, first, height, resolution;
    bool lens;
    int board_row;
  } kCases[] = {
      {32, 480, 32, 480, 0, false, 32},          // the whole camera window
      {32, 480, 40, 240, 0, false, 264},         // rows 40..279: 32 + (512 - 280)
      {32, 480, 40, 60, 2, false, 264},          // the same rows at resolution 2
      {32, 480, 41, 240, 0, false, 262},         // d = 231 is made even
      {32, 480, 40, 240, 0, true, 40},           // a lens: rows as they are
      {0, 480, 0, 600, 0, false, 0xFFFF - 119},  // beyond the window: 16-bit arithmetic wraps (d = -120)
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.first << "+" << c.height << " lens " << c.lens);
    // The row is checked both as the function returns it and as the packet carries it at offset
    // 98. The last case expects 65416, so the result has to come back as an unsigned 16-bit value,
    // not as -120.
    EXPECT_EQ(driver::BoardRow(Rows(c.first, c.height, c.resolution), Window(c.vs, c.vh), c.lens), c.board_row);
    const auto packet = driver::CapturePacket(Rows(c.first, c.height, c.resolution), Window(c.vs, c.vh), c.lens, false);
    EXPECT_EQ(At<std::uint16_t>(packet, 98), c.board_row);
  }
}

TEST(VxDPackets, TheCapturePacketCarriesEachFieldAtItsOffset) {
  CaptureStruct c = Rows(40, 240);
  c.CaptureMethod = 2;
  c.CaptureInterval = 0x01020304;
  // Every array starts from a different base and every element differs, so a swapped field or
  // index shows up as a wrong number.
  for (int i = 0; i < 4; ++i) {
    c.CameraInputList[i] = 10 + i;
    c.CameraShutter[i] = 20 + i;
    c.CameraGain[i] = 0x10000 + 30 + i;  // low 16 bits go
    c.CameraGainEffect[i] = 1.5 + i;
    c.CameraBlack[i] = 40 + i;
    c.VideoTriggerLevel[i] = 50 + i;
  }
  c.TriggerType = 3;
  // Neighbouring flags alternate, so exchanging two adjacent ones would fail at offsets 72, 74 and
  // 76.
  c.TriggerOutAlways = true;
  c.TriggerOutDelay = false;
  c.TriggerPolarity = true;
  c.TriggerInterval = 0x11223344;
  c.Integration = 0x55667788;
  c.ZoomIndex = 1;
  c.CaptureResolution = 0;
  const auto p = driver::CapturePacket(c, Window(32, 480), false, /*console_camera=*/true);
  EXPECT_EQ(At<std::uint16_t>(p, 0), 2);
  EXPECT_EQ(At<std::uint32_t>(p, 2), 0x01020304u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At<std::uint16_t>(p, 6 + 2 * i), 10 + i);
    EXPECT_EQ(At<std::uint16_t>(p, 14 + 2 * i), 20 + i);
    EXPECT_EQ(At<std::uint16_t>(p, 22 + 2 * i), 30 + i);
    // The doubles take 8 bytes each, from 30 to 61, which is why the black levels begin at 62.
    // Values such as 1.5 are exact in binary, so plain equality is enough.
    EXPECT_EQ(At<double>(p, 30 + 8 * i), 1.5 + i);
    EXPECT_EQ(At<std::uint16_t>(p, 62 + 2 * i), 40 + i);
    EXPECT_EQ(At<std::uint16_t>(p, 86 + 2 * i), 50 + i);
  }
  EXPECT_EQ(At<std::uint16_t>(p, 70), 3);
  EXPECT_EQ(At<std::uint16_t>(p, 72), 1);
  EXPECT_EQ(At<std::uint16_t>(p, 74), 0);
  EXPECT_EQ(At<std::uint16_t>(p, 76), 1);
  EXPECT_EQ(At<std::uint32_t>(p, 78), 0x11223344u);
  EXPECT_EQ(At<std::uint32_t>(p, 82), 0x55667788u);
  EXPECT_EQ(At<std::uint16_t>(p, 94), 1);
  EXPECT_EQ(At<std::uint16_t>(p, 96), 112);
  // The row is still worked out from the height of 240. Had the extra row been counted, d would be
  // 231, rounded to 230, and this would read 262.
  EXPECT_EQ(At<std::uint16_t>(p, 98), 264);
  EXPECT_EQ(At<std::uint16_t>(p, 100), 632);
  EXPECT_EQ(At<std::uint16_t>(p, 102), 241);  // the console camera's extra row
  EXPECT_EQ(At<std::uint16_t>(p, 104), 0);
}

TEST(VxDPackets, CameraSpecialRunAndIdentifyPackets) {
  CameraStruct camera = morvane::DefaultCameraStruct();
  camera.SyncSource = 1;
  camera.Lens = true;
  camera.PixelBits = -12;
  // The whole packet is compared, so a changed default that the packet carries fails here as well
  // as a changed layout.
  EXPECT_EQ(driver::CameraPacket(camera), grabber_golden::kCamera);

  CameraSpecialStruct special = Window(32, 480);
  special.SyncPolarity = true;
  special.ERCPolarity = false;
  special.TransferMode = 2;
  special.ScanMode = 1;
  for (int i = 0; i < 7; ++i) special.PLL[i] = 100 + i;
  special.IntegrationPolarity = true;
  const auto sp = driver::SpecialPacket(special);
  EXPECT_EQ(At<std::uint16_t>(sp, 0), 1);
  EXPECT_EQ(At<std::uint16_t>(sp, 2), 0);
  EXPECT_EQ(At<std::uint16_t>(sp, 4), 2);
  EXPECT_EQ(At<std::uint16_t>(sp, 6), 1);
  // Seven 16-bit values fill offsets 8 to 21, and the integration polarity follows at 22.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(At<std::uint16_t>(sp, 8 + 2 * i), 100 + i);
  EXPECT_EQ(At<std::uint16_t>(sp, 22), 1);

  const auto run = driver::RunPacket(true, false, 32);
  EXPECT_EQ(At<std::int32_t>(run, 0), 1);
  EXPECT_EQ(At<std::int32_t>(run, 4), 0);
  EXPECT_EQ(At<std::uint32_t>(run, 8), 32u);

  driver::IdentifyRecord record = driver::MakeIdentify(0xCAFE);
  EXPECT_EQ(At<std::uint32_t>(record, 0), 0xCAFEu);
  driver::Identity board{0x000C, 0x0407, 714, 2, 99, 11, 22, {true, false, true, false}, 33, {1, 2, 3, 4, 5, 6, 7, 8}};
  driver::WriteIdentity(board, record);
  // Reading back what was written would also succeed if both directions shared a wrong offset, so
  // a few fields are checked at their fixed places too. Offset 26 holds the first option as one
  // byte, and 44 the last of the eight gains.
  EXPECT_EQ(At<std::uint16_t>(record, 14), 714);
  EXPECT_EQ(At<std::uint8_t>(record, 26), 1);
  EXPECT_EQ(At<std::uint16_t>(record, 44), 8);
  const driver::Identity back = driver::ReadIdentity(record);
  EXPECT_EQ(back.status, 0x000C);
  EXPECT_EQ(back.serial_number, 99);
  EXPECT_EQ(back.black, 33);
  EXPECT_EQ(back.options, board.options);
  EXPECT_EQ(back.gains, board.gains);
}

}  // namespace
