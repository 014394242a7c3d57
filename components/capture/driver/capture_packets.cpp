/*
 * Turns capture and camera settings into the gain values and fixed-size byte packets for the
 * grabber. The packets for capture and camera settings are laid out by grabber_wire, and the
 * capture packet gets its start row from VerticalStart. The functions keep no state, and
 * out-of-range settings are clamped or cut to width.
 */
#include "components/capture/driver/capture_packets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace components::capture {
namespace {

using grabber_wire::Low16;
using grabber_wire::Put;

// A double held to the int range first: its conversion is then defined.
int TruncateToInt(double value) {
  // NaN would pass through clamp unchanged, so it needs its own answer.
  if (std::isnan(value)) return 0;
  value = std::clamp(value, double{std::numeric_limits<int>::min()}, double{std::numeric_limits<int>::max()});
  return static_cast<int>(value);
}

// A shift count from a setting, held where shifting a 32-bit value is defined.
unsigned Shift(std::int32_t count) { return static_cast<unsigned>(std::clamp(count, 0, 16)); }

}  // namespace

// Gen2 boards interpolate between six gains 0.1 apart: effect 1.05 stops at k = 3, halfway from
// g[2] to g[3]. Outside 0.8 to 1.3 the end segment is extended. Other boards go from gain1 at
// effect 1 to gain4 at effect 4.
int GainFor(const GainTable& board, double effect) {
  if (IsGen2(board.model)) {
    constexpr double kEffects[6] = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3};
    const auto& g = board.gains;
    std::size_t k = 1;
    while (k < 5 && !(kEffects[k] > effect)) ++k;
    return TruncateToInt(g[k - 1] + (effect - kEffects[k - 1]) / 0.1 * (g[k] - g[k - 1]));
  }
  const int step = TruncateToInt((board.gain4 - board.gain1) * (effect - 1) / 3 + 0.5);
  return board.gain1 + static_cast<std::uint16_t>(step);
}

std::uint16_t VerticalStart(const CaptureStruct& c, const CameraStruct& camera, const CameraSpecialStruct& special) {
  if (camera.Lens) return Low16(c.CaptureLoc.y);
  // Widened first: 65535 shifted by 16 still fits 32 bits.
  const std::uint32_t height = std::uint32_t{Low16(c.CaptureSize.y)} << Shift(c.CaptureResolution);
  auto v = static_cast<std::uint16_t>(Low16(special.VerticalStart) + Low16(special.VerticalSize) -
                                      (height + Low16(c.CaptureLoc.y)));
  if (v & 1) v = static_cast<std::uint16_t>(v - 1);
  // Aligned before the start is added: start 10, size 1000, height 200, y 50 and Resolution 1 give
  // 760, then 770.
  v = static_cast<std::uint16_t>(v & (0xFFFFu << Shift(camera.Resolution)));
  return static_cast<std::uint16_t>(v + Low16(special.VerticalStart));
}

std::array<std::byte, grabber_wire::kSpecialPacketSize> SpecialPacket(const CameraSpecialStruct& s) {
  return grabber_wire::SpecialPacket(s, false);  // 22: two zero bytes
}

std::array<std::byte, grabber_wire::kCapturePacketSize> CapturePacket(const CaptureStruct& c,
                                                                      const CameraStruct& camera,
                                                                      const CameraSpecialStruct& special) {
  return grabber_wire::CapturePacket(c, c.IntegrateInterval, VerticalStart(c, camera, special), camera.PixelBits < 0);
}

std::array<std::byte, 4> TTLPacket(bool level) {
  std::array<std::byte, 4> p{};
  Put<std::uint16_t>(p, 0, level ? 1 : 0);
  Put<std::uint16_t>(p, 2, kTTLLine);
  return p;
}

std::array<std::byte, 4> FlashPacket(int address, std::uint8_t value) {
  std::array<std::byte, 4> p{};
  // Only the low 8 address bits are sent; bytes 0 and 3 stay zero.
  p[1] = static_cast<std::byte>(address & 0xFF);
  p[2] = static_cast<std::byte>(value);
  return p;
}

}  // namespace components::capture
