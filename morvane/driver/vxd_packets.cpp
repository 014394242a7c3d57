#include "morvane/driver/vxd_packets.h"

#include <cstring>

namespace morvane::driver {
namespace {

// Low 16 bits of a 32-bit setting, as the driver's 16-bit fields take it.
std::uint16_t Low16(std::int32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

template <class T>
void Put(std::span<std::byte> bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);  // little-endian here and on the wire
}

template <class T>
T Get(std::span<const std::byte> bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

}  // namespace

IdentifyRecord MakeIdentify(std::uint32_t window) {
  IdentifyRecord record{};
  Put(record, 0, window);
  return record;
}

Identity ReadIdentity(const IdentifyRecord& r) {
  Identity id{};
  id.status = Get<std::uint16_t>(r, 8);
  id.driver_version = Get<std::uint16_t>(r, 10);
  id.model = Get<std::uint16_t>(r, 14);
  id.board_version = Get<std::uint16_t>(r, 16);
  id.serial_number = Get<std::uint16_t>(r, 18);
  id.gain1 = Get<std::uint16_t>(r, 20);
  id.gain4 = Get<std::uint16_t>(r, 22);
  for (std::size_t i = 0; i < 4; ++i) id.options[i] = Get<std::uint8_t>(r, 24 + i) != 0;
  id.black = Get<std::uint16_t>(r, 28);
  for (std::size_t i = 0; i < 8; ++i) id.gains[i] = Get<std::uint16_t>(r, 30 + 2 * i);
  return id;
}

void WriteIdentity(const Identity& id, IdentifyRecord& r) {
  Put(r, 8, id.status);
  Put(r, 10, id.driver_version);
  Put(r, 14, id.model);
  Put(r, 16, id.board_version);
  Put(r, 18, id.serial_number);
  Put(r, 20, id.gain1);
  Put(r, 22, id.gain4);
  for (std::size_t i = 0; i < 4; ++i) Put<std::uint8_t>(r, 24 + i, id.options[i] ? 1 : 0);
  Put(r, 28, id.black);
  for (std::size_t i = 0; i < 8; ++i) Put(r, 30 + 2 * i, id.gains[i]);
}

std::array<std::byte, kCameraPacketSize> CameraPacket(const CameraStruct& camera) {
  std::array<std::byte, kCameraPacketSize> p{};
  Put(p, 0, Low16(camera.SyncSource));
  Put<std::uint16_t>(p, 2, camera.Lens ? 1 : 0);
  Put(p, 4, Low16(camera.PixelBits));
  return p;
}

std::array<std::byte, kSpecialPacketSize> SpecialPacket(const CameraSpecialStruct& special) {
  std::array<std::byte, kSpecialPacketSize> p{};
  Put<std::uint16_t>(p, 0, special.SyncPolarity ? 1 : 0);
  Put<std::uint16_t>(p, 2, special.ERCPolarity ? 1 : 0);
  Put(p, 4, Low16(special.TransferMode));
  Put(p, 6, Low16(special.ScanMode));
  for (std::size_t i = 0; i < 7; ++i) Put(p, 8 + 2 * i, Low16(special.PLL[i]));
  Put<std::uint16_t>(p, 22, special.IntegrationPolarity ? 1 : 0);
  return p;
}

std::uint16_t BoardRow(const CaptureStruct& capture, const CameraSpecialStruct& special, bool lens) {
  if (lens) return Low16(capture.CaptureLoc.y);
  // 16-bit arithmetic throughout, as the board's registers hold it.
  const auto vs = Low16(special.VerticalStart);
  const auto vh = Low16(special.VerticalSize);
  // A resolution outside 0..3 comes only from a damaged file: keep the shift defined.
  const unsigned shift = static_cast<unsigned>(capture.CaptureResolution) & 0x1F;
  const auto height = static_cast<std::uint16_t>(std::uint32_t{Low16(capture.CaptureSize.y)} << shift);
  const auto bottom = static_cast<std::uint16_t>(Low16(capture.CaptureLoc.y) + height);
  auto d = static_cast<std::uint16_t>(vs + vh - bottom);
  if (d & 1) d = static_cast<std::uint16_t>(d - 1);
  return static_cast<std::uint16_t>(vs + d);
}

std::array<std::byte, kCapturePacketSize> CapturePacket(const CaptureStruct& c, const CameraSpecialStruct& special,
                                                        bool lens, bool console_camera) {
  std::array<std::byte, kCapturePacketSize> p{};
  Put(p, 0, Low16(c.CaptureMethod));
  Put(p, 2, static_cast<std::uint32_t>(c.CaptureInterval));
  for (std::size_t i = 0; i < 4; ++i) {
    Put(p, 6 + 2 * i, Low16(c.CameraInputList[i]));
    Put(p, 14 + 2 * i, Low16(c.CameraShutter[i]));
    Put(p, 22 + 2 * i, Low16(c.CameraGain[i]));
    Put(p, 30 + 8 * i, c.CameraGainEffect[i]);
    Put(p, 62 + 2 * i, Low16(c.CameraBlack[i]));
    Put(p, 86 + 2 * i, Low16(c.VideoTriggerLevel[i]));
  }
  Put(p, 70, Low16(c.TriggerType));
  Put<std::uint16_t>(p, 72, c.TriggerOutAlways ? 1 : 0);
  Put<std::uint16_t>(p, 74, c.TriggerOutDelay ? 1 : 0);
  Put<std::uint16_t>(p, 76, c.TriggerPolarity ? 1 : 0);
  Put(p, 78, static_cast<std::uint32_t>(c.TriggerInterval));
  Put(p, 82, static_cast<std::uint32_t>(c.Integration));
  Put(p, 94, Low16(c.ZoomIndex));
  Put(p, 96, Low16(c.CaptureLoc.x));
  Put(p, 98, BoardRow(c, special, lens));
  Put(p, 100, Low16(c.CaptureSize.x));
  Put(p, 102, static_cast<std::uint16_t>(Low16(c.CaptureSize.y) + (console_camera ? 1 : 0)));
  Put(p, 104, Low16(c.CaptureResolution));
  return p;
}

std::array<std::byte, kRunPacketSize> RunPacket(bool run, bool flag, ULONG count) {
  std::array<std::byte, kRunPacketSize> p{};
  Put<std::int32_t>(p, 0, run ? 1 : 0);
  Put<std::int32_t>(p, 4, flag ? 1 : 0);
  Put<std::uint32_t>(p, 8, count);
  return p;
}

std::array<std::byte, 4> ValuePacket(std::uint32_t value) {
  std::array<std::byte, 4> p{};
  Put(p, 0, value);
  return p;
}

std::uint32_t ReadValue(std::span<const std::byte, 4> bytes) { return Get<std::uint32_t>(bytes, 0); }

Notification ReadNotification(std::span<const std::byte, kNotifySize> b) {
  return {Get<std::uint32_t>(b, 0), Get<std::uint32_t>(b, 4), Get<std::uint32_t>(b, 8), Get<std::uint32_t>(b, 12)};
}

tagBufferMemory ReadBufferMemory(std::span<const std::byte, sizeof(tagBufferMemory)> bytes) {
  tagBufferMemory memory;
  std::memcpy(&memory, bytes.data(), sizeof memory);
  return memory;
}

}  // namespace morvane::driver
