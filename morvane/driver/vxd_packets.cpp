/*
 * Builds the byte packets for the camera, special and capture settings by handing their fields to
 * the grabber_wire encoders. The capture packet's starting row is worked out here first: BoardRow
 * returns the stored row unchanged with a lens, and otherwise counts it from the opposite end.
 */
#include "morvane/driver/vxd_packets.h"

namespace morvane::driver {
using grabber_wire::Low16;

std::array<std::byte, kCameraPacketSize> CameraPacket(const CameraStruct& camera) {
  return grabber_wire::CameraPacket(camera.SyncSource, camera.Lens, camera.PixelBits);
}

std::array<std::byte, kSpecialPacketSize> SpecialPacket(const CameraSpecialStruct& special) {
  return grabber_wire::SpecialPacket(special, special.IntegrationPolarity);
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
  // With VerticalStart 10, VerticalSize 480, row 101, height 120 and resolution 1, bottom is 101 +
  // 240 = 341 and d is 149, made even as 148, so the row is 158. A bottom beyond vs + vh wraps
  // modulo 65536.
  auto d = static_cast<std::uint16_t>(vs + vh - bottom);
  if (d & 1) d = static_cast<std::uint16_t>(d - 1);
  return static_cast<std::uint16_t>(vs + d);
}

std::array<std::byte, kCapturePacketSize> CapturePacket(const CaptureStruct& c, const CameraSpecialStruct& special,
                                                        bool lens, bool console_camera) {
  return grabber_wire::CapturePacket(c, c.Integration, BoardRow(c, special, lens), console_camera);
}

}  // namespace morvane::driver
