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

// The driver's control codes, by Morvane's names.
inline constexpr ULONG kIdentify = grabber_wire::kIdentify;
inline constexpr ULONG kDoTest = grabber_wire::kDoTest;
inline constexpr ULONG kGetBuffers = grabber_wire::kGetBuffers;
inline constexpr ULONG kGetTicks = grabber_wire::kGetTicks;
inline constexpr ULONG kIncrCaptureOk = grabber_wire::kCaptureOk;
inline constexpr ULONG kLoadLCA = grabber_wire::kLoadLCA;
inline constexpr ULONG kSetPublicCamera = grabber_wire::kSetCamera;
inline constexpr ULONG kSetPublicSpecial = grabber_wire::kSetCameraSpecial;
inline constexpr ULONG kSetPublicCapture = grabber_wire::kSetCapture;
inline constexpr ULONG kSetRunStop = grabber_wire::kSetRunStop;
inline constexpr ULONG kSetShutDown = grabber_wire::kSetShutDown;
inline constexpr ULONG kSetWatchDog = grabber_wire::kSetWatchDog;
inline constexpr ULONG kTTL = grabber_wire::kTTL;
inline constexpr ULONG kRelease = grabber_wire::kRelease;
inline constexpr ULONG kWait = grabber_wire::kWait;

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
