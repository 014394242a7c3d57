#include "morvane/driver/vxd_packets.h"

namespace morvane::driver {
using grabber_wire::Low16;
using grabber_wire::Put;

std::array<std::byte, kCameraPacketSize> CameraPacket(const CameraStruct& camera) {
  return grabber_wire::CameraPacket(camera.SyncSource, camera.Lens, camera.PixelBits);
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

}  // namespace morvane::driver
