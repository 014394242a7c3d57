// The driver's control codes and the packets the driver access sends, built
// and read by explicit little-endian encoders at the driver's byte offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "morvane/driver/driver_records.h"
#include "morvane/records/settings_acquisition.h"
#include "platform/win/windef.h"

namespace morvane::driver {

// Device type 0x22, buffered transfer, any access.
inline constexpr ULONG kIdentify = 0x222000;
inline constexpr ULONG kDoTest = 0x222040;
inline constexpr ULONG kGetBuffers = 0x222080;
inline constexpr ULONG kGetTicks = 0x2220C0;
inline constexpr ULONG kIncrCaptureOk = 0x222100;
inline constexpr ULONG kLoadLCA = 0x222180;
inline constexpr ULONG kSetPublicCamera = 0x2221C0;
inline constexpr ULONG kSetPublicSpecial = 0x2221C4;
inline constexpr ULONG kSetPublicCapture = 0x2221C8;
inline constexpr ULONG kSetRunStop = 0x222200;
inline constexpr ULONG kSetShutDown = 0x222240;
inline constexpr ULONG kSetWatchDog = 0x222280;
inline constexpr ULONG kTTL = 0x222300;
inline constexpr ULONG kRelease = 0x222340;
inline constexpr ULONG kWait = 0x222380;

inline constexpr std::size_t kIdentifySize = 56;
inline constexpr std::size_t kCameraPacketSize = 6;
inline constexpr std::size_t kSpecialPacketSize = 24;
inline constexpr std::size_t kCapturePacketSize = 106;
inline constexpr std::size_t kRunPacketSize = 12;
inline constexpr std::size_t kNotifySize = 28;

using IdentifyRecord = std::array<std::byte, kIdentifySize>;

// What the program puts into the identify record: the window that receives
// the driver's messages at offset 0.
IdentifyRecord MakeIdentify(std::uint32_t window);

// The board's answer, as read from the record (offsets in the comments).
struct Identity {
  std::uint16_t status;                // 8: 1 not found, 2 EPROM checksum, 4 interrupt, 8 memory
  std::uint16_t driver_version;        // 10: high byte major, low byte minor
  std::uint16_t model;                 // 14: 0 = no usable board
  std::uint16_t board_version;         // 16
  std::uint16_t serial_number;         // 18
  std::uint16_t gain1;                 // 20: gain DAC at gain factor 1.0
  std::uint16_t gain4;                 // 22: gain DAC at gain factor 4.0
  std::array<bool, 4> options;         // 24..27: four-input camera, digital camera, option 3, option 4
  std::uint16_t black;                 // 28: black DAC of the nominal level
  std::array<std::uint16_t, 8> gains;  // 30..45
};
Identity ReadIdentity(const IdentifyRecord& record);
// Writes the fields a board answers with (the demo setting's stand-in board).
void WriteIdentity(const Identity& identity, IdentifyRecord& record);

std::array<std::byte, kCameraPacketSize> CameraPacket(const CameraStruct& camera);
std::array<std::byte, kSpecialPacketSize> SpecialPacket(const CameraSpecialStruct& special);

// The row of the capture window's first line as the board counts it: from the
// other end of the camera window unless a lens inverts the image.
std::uint16_t BoardRow(const CaptureStruct& capture, const CameraSpecialStruct& special, bool lens);
// `lens` as in the last camera packet; `console_camera` adds the console
// camera's extra row to the height.
std::array<std::byte, kCapturePacketSize> CapturePacket(const CaptureStruct& capture,
                                                        const CameraSpecialStruct& special, bool lens,
                                                        bool console_camera);

std::array<std::byte, kRunPacketSize> RunPacket(bool run, bool flag, ULONG count);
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

// The buffer table as the driver sent it.
tagBufferMemory ReadBufferMemory(std::span<const std::byte, sizeof(tagBufferMemory)> bytes);

}  // namespace morvane::driver
