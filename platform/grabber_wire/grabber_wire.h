// The frame-grabber driver's packets that its programs build and read in the
// same bytes, and the control codes they share. All multi-byte values are
// little-endian at the driver's byte offsets; int settings go as their low
// 16 bits where the driver's field is 16 bits wide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/grabber_wire/grabber_records.h"

namespace grabber_wire {

// Device type 0x22, buffered transfer, any access.
inline constexpr std::uint32_t kIdentify = 0x222000;
inline constexpr std::uint32_t kDoTest = 0x222040;
inline constexpr std::uint32_t kGetBuffers = 0x222080;
inline constexpr std::uint32_t kGetTicks = 0x2220C0;
inline constexpr std::uint32_t kCaptureOk = 0x222100;
inline constexpr std::uint32_t kLoadLCA = 0x222180;
inline constexpr std::uint32_t kSetCamera = 0x2221C0;
inline constexpr std::uint32_t kSetCameraSpecial = 0x2221C4;
inline constexpr std::uint32_t kSetCapture = 0x2221C8;
inline constexpr std::uint32_t kSetRunStop = 0x222200;
inline constexpr std::uint32_t kSetShutDown = 0x222240;
inline constexpr std::uint32_t kSetWatchDog = 0x222280;
inline constexpr std::uint32_t kTTL = 0x222300;
inline constexpr std::uint32_t kRelease = 0x222340;
inline constexpr std::uint32_t kWait = 0x222380;
// The TTL output line and the flash memory, which only the capture library reaches.
inline constexpr std::uint32_t kTTLOutput = 0x2222C0;
inline constexpr std::uint32_t kReadFlash = 0x222800;
inline constexpr std::uint32_t kWriteFlash = 0x222840;

inline constexpr std::size_t kIdentifySize = 56;
inline constexpr std::size_t kCameraPacketSize = 6;
inline constexpr std::size_t kSpecialPacketSize = 24;
inline constexpr std::size_t kCapturePacketSize = 106;
inline constexpr std::size_t kRunPacketSize = 12;
inline constexpr std::size_t kNotifySize = 28;

// A field written or read at its byte offset (little-endian here and on the wire).
template <class T>
void Put(std::span<std::byte> bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}
template <class T>
T Get(std::span<const std::byte> bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
inline std::uint16_t Low16(std::int32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

using IdentifyRecord = std::array<std::byte, kIdentifySize>;

// What the program puts into the identify record: the window that receives
// the driver's messages at offset 0.
IdentifyRecord MakeIdentify(std::uint32_t window);

// The board's answer, as read from the record (offsets in the comments).
struct Identity {
  std::uint16_t status;                // 8: status bits (bits 0..3 in byte 8), meaningful when the model is 0
  std::uint16_t driver_version;        // 10: high byte major, low byte minor
  std::uint16_t model;                 // 14: 0 = no usable board
  std::uint16_t board_version;         // 16
  std::uint16_t serial_number;         // 18
  std::uint16_t gain1;                 // 20: gain value at gain factor 1
  std::uint16_t gain4;                 // 22: gain value at gain factor 4
  std::array<bool, 4> options;         // 24..27: four-input camera, digital camera, option 3, option 4
  std::uint16_t black;                 // 28: the board's black level
  std::array<std::uint16_t, 8> gains;  // 30..45
};
Identity ReadIdentity(const IdentifyRecord& record);
// Writes the fields a board answers with.
void WriteIdentity(const Identity& identity, IdentifyRecord& record);

std::array<std::byte, kCameraPacketSize> CameraPacket(std::int32_t sync_source, bool lens, std::int32_t pixel_bits);
std::array<std::byte, kRunPacketSize> RunPacket(bool run, bool option, std::uint32_t frame_count);

// The special-camera and capture packets, from a settings record with the
// driver's field names (the programs' records differ elsewhere); what the
// programs fill differently comes as values: the integration polarity at 22,
// the integration at 82, the board's first row at 98, and whether the height
// at 102 counts one row more.
template <class Special>
std::array<std::byte, kSpecialPacketSize> SpecialPacket(const Special& s, bool integration_polarity) {
  std::array<std::byte, kSpecialPacketSize> p{};
  Put<std::uint16_t>(p, 0, s.SyncPolarity ? 1 : 0);
  Put<std::uint16_t>(p, 2, s.ERCPolarity ? 1 : 0);
  Put(p, 4, Low16(s.TransferMode));
  Put(p, 6, Low16(s.ScanMode));
  for (std::size_t i = 0; i < 7; ++i) Put(p, 8 + 2 * i, Low16(s.PLL[i]));
  Put<std::uint16_t>(p, 22, integration_polarity ? 1 : 0);
  return p;
}
template <class Capture>
std::array<std::byte, kCapturePacketSize> CapturePacket(const Capture& c, std::int32_t integration,
                                                        std::uint16_t first_row, bool extra_row) {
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
  Put(p, 82, static_cast<std::uint32_t>(integration));
  Put(p, 94, Low16(c.ZoomIndex));
  Put(p, 96, Low16(c.CaptureLoc.x));
  Put(p, 98, first_row);
  Put(p, 100, Low16(c.CaptureSize.x));
  Put(p, 102, static_cast<std::uint16_t>(Low16(c.CaptureSize.y) + (extra_row ? 1 : 0)));
  Put(p, 104, Low16(c.CaptureResolution));
  return p;
}
std::array<std::byte, 4> ValuePacket(std::uint32_t value);
std::uint32_t ReadValue(std::span<const std::byte, 4> bytes);

// The driver's reply to a wait: where to post what.
struct Notification {
  std::uint32_t window;   // 0
  std::uint32_t message;  // 4
  std::uint32_t wparam;   // 8
  std::uint32_t lparam;   // 12
};
Notification ReadNotification(std::span<const std::byte, kNotifySize> bytes);

tagBufferMemory ReadBufferMemory(std::span<const std::byte, sizeof(tagBufferMemory)> bytes);

}  // namespace grabber_wire
