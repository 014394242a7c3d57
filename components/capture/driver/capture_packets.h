// The packets of the capture library's command layer whose bytes are its own
// (the shared ones are in platform/grabber_wire), and the gain value the
// board needs for a gain factor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "components/shared/capture_records/capture_records.h"
#include "platform/grabber_wire/grabber_wire.h"

namespace components::capture {

inline constexpr std::uint32_t kTTLCode = grabber_wire::kTTLOutput;
inline constexpr std::uint32_t kReadFlashCode = grabber_wire::kReadFlash;
inline constexpr std::uint32_t kWriteFlashCode = grabber_wire::kWriteFlash;
// The board's TTL output line.
inline constexpr std::uint16_t kTTLLine = 0x2008;

// What the board knows of its gain converter (from its identify reply).
struct GainTable {
  int model;
  int gain1;
  int gain4;
  std::array<int, 8> gains;
};

// The gain converter value for gain factor `effect`: on the second-generation
// boards interpolated in the table of factors 0.8..1.3 (the end segments
// extended), on the others along the line through factors 1 and 4.
int GainFor(const GainTable& board, double effect);

// The first row as the board counts it (from the other end of the camera
// window unless the camera's lens keeps the rows in order).
std::uint16_t VerticalStart(const CaptureStruct& capture, const CameraStruct& camera,
                            const CameraSpecialStruct& special);

std::array<std::byte, grabber_wire::kSpecialPacketSize> SpecialPacket(const CameraSpecialStruct& special);
std::array<std::byte, grabber_wire::kCapturePacketSize> CapturePacket(const CaptureStruct& capture,
                                                                      const CameraStruct& camera,
                                                                      const CameraSpecialStruct& special);
std::array<std::byte, 4> TTLPacket(bool level);
std::array<std::byte, 4> FlashPacket(int address, std::uint8_t value);

}  // namespace components::capture
