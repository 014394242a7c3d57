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
  if (std::isnan(value)) return 0;
  value = std::clamp(value, double{std::numeric_limits<int>::min()}, double{std::numeric_limits<int>::max()});
  return static_cast<int>(value);
}

// A shift count from a setting, held where shifting a 32-bit value is defined.
unsigned Shift(std::int32_t count) { return static_cast<unsigned>(std::clamp(count, 0, 16)); }

}  // namespace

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
  const std::uint32_t height = std::uint32_t{Low16(c.CaptureSize.y)} << Shift(c.CaptureResolution);
  auto v = static_cast<std::uint16_t>(Low16(special.VerticalStart) + Low16(special.VerticalSize) -
                                      (height + Low16(c.CaptureLoc.y)));
  if (v & 1) v = static_cast<std::uint16_t>(v - 1);
  v = static_cast<std::uint16_t>(v & (0xFFFFu << Shift(camera.Resolution)));
  return static_cast<std::uint16_t>(v + Low16(special.VerticalStart));
}

std::array<std::byte, grabber_wire::kSpecialPacketSize> SpecialPacket(const CameraSpecialStruct& s) {
  std::array<std::byte, grabber_wire::kSpecialPacketSize> p{};
  Put<std::uint16_t>(p, 0, s.SyncPolarity ? 1 : 0);
  Put<std::uint16_t>(p, 2, s.ERCPolarity ? 1 : 0);
  Put(p, 4, Low16(s.TransferMode));
  Put(p, 6, Low16(s.ScanMode));
  for (std::size_t i = 0; i < 7; ++i) Put(p, 8 + 2 * i, Low16(s.PLL[i]));
  return p;  // 22: two zero bytes
}

std::array<std::byte, grabber_wire::kCapturePacketSize> CapturePacket(const CaptureStruct& c,
                                                                      const CameraStruct& camera,
                                                                      const CameraSpecialStruct& special) {
  std::array<std::byte, grabber_wire::kCapturePacketSize> p{};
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
  Put(p, 82, static_cast<std::uint32_t>(c.IntegrateInterval));
  Put(p, 94, Low16(c.ZoomIndex));
  Put(p, 96, Low16(c.CaptureLoc.x));
  Put(p, 98, VerticalStart(c, camera, special));
  Put(p, 100, Low16(c.CaptureSize.x));
  Put(p, 102, static_cast<std::uint16_t>(Low16(c.CaptureSize.y) + (camera.PixelBits < 0 ? 1 : 0)));
  Put(p, 104, Low16(c.CaptureResolution));
  return p;
}

std::array<std::byte, 4> TTLPacket(bool level) {
  std::array<std::byte, 4> p{};
  Put<std::uint16_t>(p, 0, level ? 1 : 0);
  Put<std::uint16_t>(p, 2, kTTLLine);
  return p;
}

std::array<std::byte, 4> FlashPacket(int address, std::uint8_t value) {
  std::array<std::byte, 4> p{};
  p[1] = static_cast<std::byte>(address & 0xFF);
  p[2] = static_cast<std::byte>(value);
  return p;
}

}  // namespace components::capture
