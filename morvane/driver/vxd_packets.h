// The driver's control codes and the packets the driver access sends, built
// and read by explicit little-endian encoders at the driver's byte offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/grabber_wire/grabber_records.h"
#include "platform/grabber_wire/grabber_wire.h"
#include "morvane/records/settings_acquisition.h"
#include "platform/win/kernel/windef.h"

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

using grabber_wire::kCameraPacketSize;
using grabber_wire::kCapturePacketSize;
using grabber_wire::kIdentifySize;
using grabber_wire::kNotifySize;
using grabber_wire::kRunPacketSize;
using grabber_wire::kSpecialPacketSize;

// The packets both of the driver's programs send in the same bytes.
using grabber_wire::IdentifyRecord;
using grabber_wire::Identity;
using grabber_wire::MakeIdentify;
using grabber_wire::Notification;
using grabber_wire::ReadBufferMemory;
using grabber_wire::ReadIdentity;
using grabber_wire::ReadNotification;
using grabber_wire::ReadValue;
using grabber_wire::RunPacket;
using grabber_wire::ValuePacket;
using grabber_wire::WriteIdentity;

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

}  // namespace morvane::driver
