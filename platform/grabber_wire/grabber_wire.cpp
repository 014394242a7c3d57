/*
 * Translates between the driver's byte layouts and C++ values, with Put and Get at fixed offsets.
 * The packet builders start from zeroed arrays, so bytes they do not set go out as 0. ReadIdentity
 * and WriteIdentity use the same offsets and must change together. Nothing is kept between calls.
 */
#include "platform/grabber_wire/grabber_wire.h"

namespace grabber_wire {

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

// Bytes outside these fields stay as they are, including the window at offset 0. Put writes as
// many bytes as the deduced type has, so changing a field's type in Identity changes the record.
void WriteIdentity(const Identity& id, IdentifyRecord& r) {
  Put(r, 8, id.status);
  Put(r, 10, id.driver_version);
  Put(r, 14, id.model);
  Put(r, 16, id.board_version);
  Put(r, 18, id.serial_number);
  Put(r, 20, id.gain1);
  Put(r, 22, id.gain4);
  // The explicit type keeps each flag to one byte; a plain int would write four and, from offset
  // 27, reach 30.
  for (std::size_t i = 0; i < 4; ++i) Put<std::uint8_t>(r, 24 + i, id.options[i] ? 1 : 0);
  Put(r, 28, id.black);
  for (std::size_t i = 0; i < 8; ++i) Put(r, 30 + 2 * i, id.gains[i]);
}

std::array<std::byte, kCameraPacketSize> CameraPacket(std::int32_t sync_source, bool lens, std::int32_t pixel_bits) {
  std::array<std::byte, kCameraPacketSize> p{};
  Put(p, 0, Low16(sync_source));
  Put<std::uint16_t>(p, 2, lens ? 1 : 0);
  Put(p, 4, Low16(pixel_bits));
  return p;
}

std::array<std::byte, kRunPacketSize> RunPacket(bool run, bool option, std::uint32_t frame_count) {
  std::array<std::byte, kRunPacketSize> p{};
  Put<std::int32_t>(p, 0, run ? 1 : 0);
  Put<std::int32_t>(p, 4, option ? 1 : 0);
  Put<std::uint32_t>(p, 8, frame_count);
  return p;
}

std::array<std::byte, 4> ValuePacket(std::uint32_t value) {
  std::array<std::byte, 4> p{};
  Put(p, 0, value);
  return p;
}

std::uint32_t ReadValue(std::span<const std::byte, 4> bytes) { return Get<std::uint32_t>(bytes, 0); }

// Reads the first 16 of the 28 bytes and ignores the rest.
Notification ReadNotification(std::span<const std::byte, kNotifySize> b) {
  return {Get<std::uint32_t>(b, 0), Get<std::uint32_t>(b, 4), Get<std::uint32_t>(b, 8), Get<std::uint32_t>(b, 12)};
}

tagBufferMemory ReadBufferMemory(std::span<const std::byte, sizeof(tagBufferMemory)> bytes) {
  tagBufferMemory memory;
  std::memcpy(&memory, bytes.data(), sizeof memory);
  return memory;
}

}  // namespace grabber_wire
