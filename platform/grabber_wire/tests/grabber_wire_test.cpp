// The shared packets against the driver's bytes.
#include "platform/grabber_wire/grabber_wire.h"

#include <gtest/gtest.h>

#include "platform/grabber_wire/tests/golden_packets.h"

namespace {

namespace wire = grabber_wire;
namespace golden = grabber_golden;

TEST(GrabberWire, CameraAndRunPacketsAreTheDriversBytes) {
  EXPECT_EQ(wire::CameraPacket(1, true, -12), golden::kCamera);
  EXPECT_EQ(wire::CameraPacket(0x10002, false, 14), golden::kCameraWide);
  EXPECT_EQ(wire::RunPacket(true, false, 7), golden::kRun);
  EXPECT_EQ(wire::RunPacket(false, true, 0x01020304), golden::kStop);
  EXPECT_EQ(wire::ValuePacket(0x0A0B0C0D), (golden::Bytes<4>({0x0D, 0x0C, 0x0B, 0x0A})));
  EXPECT_EQ(wire::ReadValue(golden::Bytes<4>({0x0D, 0x0C, 0x0B, 0x0A})), 0x0A0B0C0Du);
}

TEST(GrabberWire, AnIdentifyReplyReadsAndWritesBackToTheSameBytes) {
  wire::IdentifyRecord request = wire::MakeIdentify(0xCAFE);
  EXPECT_EQ(wire::Get<std::uint32_t>(request, 0), 0xCAFEu);
  for (std::size_t i = 4; i < request.size(); ++i) EXPECT_EQ(request[i], std::byte{0}) << i;

  const wire::Identity id = wire::ReadIdentity(golden::kIdentifyReply);
  EXPECT_EQ(id.status, 0x0C);
  EXPECT_EQ(id.driver_version, 0x0407);
  EXPECT_EQ(id.model, 714);
  EXPECT_EQ(id.board_version, 2);
  EXPECT_EQ(id.serial_number, 42);
  EXPECT_EQ(id.gain1, 11);
  EXPECT_EQ(id.gain4, 0x0203);
  EXPECT_EQ(id.options, (std::array<bool, 4>{true, false, true, false}));
  EXPECT_EQ(id.black, 8192);
  EXPECT_EQ(id.gains, (std::array<std::uint16_t, 8>{100, 200, 300, 400, 500, 600, 700, 800}));

  wire::WriteIdentity(id, request);
  EXPECT_EQ(request, golden::kIdentifyReply);
}

TEST(GrabberWire, ANotificationAndTheBufferTable) {
  const wire::Notification n = wire::ReadNotification(golden::kNotify);
  EXPECT_EQ(n.window, 0x12345u);
  EXPECT_EQ(n.message, 0x3402u);
  EXPECT_EQ(n.wparam, 0x3402u);
  EXPECT_EQ(n.lparam, 2u);

  std::array<std::byte, sizeof(tagBufferMemory)> table{};
  for (std::uint32_t i = 0; i < 3; ++i) {
    wire::Put<std::uint32_t>(table, 50 * i + 24, 0x100 + i);
    wire::Put<std::uint32_t>(table, 50 * i + 28, 0x200 + i);
  }
  const tagBufferMemory memory = wire::ReadBufferMemory(table);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::uint32_t buffer = memory.Capture[i].BufferAddress;  // packed: copied before it is compared
    const std::uint32_t header = memory.Capture[i].HeaderAddress;
    EXPECT_EQ(buffer, 0x100 + i);
    EXPECT_EQ(header, 0x200 + i);
  }
}

TEST(GrabberWire, ACaptureThatMustNotWaitTakesTheFreeRunningTypeOfItsFrameSize) {
  const struct {
    std::int32_t type;
    bool waits;
    std::int32_t non_waiting;
  } kCases[] = {
      {0, false, 0},  // "CW"
      {1, false, 1},  // trigger out
      {2, true, 1},   // video trigger: trigger out keeps the interlaced frame
      {3, true, 0},   // trigger in
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(wire::WaitsForTrigger(c.type), c.waits);
    EXPECT_EQ(wire::NonWaitingTrigger(c.type), c.non_waiting);
  }
}

// A driver's reply may name only the driver's own messages: no system
// message (its parameters could be pointers) and not the loss, which only
// the program's own thread tells.
TEST(GrabberWire, ADriverMayPostOnlyItsOwnMessages) {
  const struct {
    std::uint32_t message;
    bool may;
  } kCases[] = {{wire::kMessageBufferFilled, true},
                {0x3400, true},
                {0x34FF, true},
                {0x33FF, false},
                {0x3500, false},
                {0x0010, false},
                {wire::kMessageDeviceLost, false}};
  for (const auto& c : kCases) EXPECT_EQ(wire::DriverMayPost(c.message), c.may) << std::hex << c.message;
  // The loss is in the range all the same: a program's thread posts it.
  EXPECT_TRUE(wire::InMessageRange(wire::kMessageDeviceLost));
}

}  // namespace
