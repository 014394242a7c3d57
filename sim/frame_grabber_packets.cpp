/*
 * Converts between the driver's fixed byte records and the structs the frame grabber works with.
 * Decoders first require the exact record length and return nothing otherwise, which keeps their
 * fixed offsets in bounds. Encoders take spans whose length is part of the type. Whether the
 * values make sense is not judged here: FrameGrabber checks the ranges it cares about.
 */
#include "sim/frame_grabber_packets.h"

#include <cstring>

namespace sim {
namespace {

// Copies bytes instead of casting the pointer, since fields need not be aligned: the capture
// packet has a 32-bit value at offset 2. Bounds are the caller's duty.
template <class T>
T Get(std::span<const std::byte> bytes, std::size_t at) {
  T value;  // little-endian on the wire and here
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// The value's type decides how many bytes are written, so widening a struct field would overwrite
// the next field of the record.
template <class T>
void Put(std::span<std::byte> bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <class T, std::size_t N>
std::array<T, N> GetArray(std::span<const std::byte> bytes, std::size_t at) {
  std::array<T, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = Get<T>(bytes, at + i * sizeof(T));
  return values;
}

}  // namespace

std::optional<std::uint32_t> DecodeIdentify(std::span<const std::byte> in) {
  if (in.size() != kIdentifySize) return std::nullopt;
  return Get<std::uint32_t>(in, 0);
}

// Leaves the bytes it does not name, such as 0 to 7 and 12 to 13, as they were; Identify relies on
// this to return the request's own values there.
void EncodeIdentify(const IdentifyReply& r, std::span<std::byte, kIdentifySize> out) {
  Put(out, 8, r.status);
  Put(out, 10, r.driver_version);
  Put(out, 14, r.model);
  Put(out, 16, r.board_version);
  Put(out, 18, r.serial_number);
  Put(out, 20, r.gain1);
  Put(out, 22, r.gain4);
  for (std::size_t i = 0; i < 4; ++i) Put(out, 24 + i, r.options[i]);
  Put(out, 28, r.black);
  for (std::size_t i = 0; i < 8; ++i) Put(out, 30 + 2 * i, r.gains[i]);
}

std::optional<CameraPacket> DecodeCamera(std::span<const std::byte> in) {
  if (in.size() != kCameraPacketSize) return std::nullopt;
  return CameraPacket{Get<std::uint16_t>(in, 0), Get<std::uint16_t>(in, 2), Get<std::int16_t>(in, 4)};
}

// Only the length is checked; the contents are neither read nor kept.
bool CheckSpecial(std::span<const std::byte> in) { return in.size() == kSpecialPacketSize; }

std::optional<CapturePacket> DecodeCapture(std::span<const std::byte> in) {
  if (in.size() != kCapturePacketSize) return std::nullopt;
  CapturePacket p;
  p.method = Get<std::uint16_t>(in, 0);
  // Fields follow each other without padding, so each offset is the previous one plus that field's
  // size. The four doubles at 30 take 32 bytes, which puts black at 62.
  p.interval = Get<std::uint32_t>(in, 2);
  p.inputs = GetArray<std::uint16_t, 4>(in, 6);
  p.shutter = GetArray<std::uint16_t, 4>(in, 14);
  p.gain = GetArray<std::uint16_t, 4>(in, 22);
  p.gain_effect = GetArray<double, 4>(in, 30);
  p.black = GetArray<std::uint16_t, 4>(in, 62);
  p.trigger_type = Get<std::uint16_t>(in, 70);
  p.trigger_out_always = Get<std::uint16_t>(in, 72);
  p.trigger_out_delay = Get<std::uint16_t>(in, 74);
  p.trigger_polarity = Get<std::uint16_t>(in, 76);
  p.trigger_interval = Get<std::uint32_t>(in, 78);
  p.integration = Get<std::uint32_t>(in, 82);
  p.video_trigger_level = GetArray<std::uint16_t, 4>(in, 86);
  p.zoom_index = Get<std::uint16_t>(in, 94);
  p.x = Get<std::uint16_t>(in, 96);
  p.board_row = Get<std::uint16_t>(in, 98);
  p.width = Get<std::uint16_t>(in, 100);
  p.height = Get<std::uint16_t>(in, 102);
  p.resolution = Get<std::uint16_t>(in, 104);
  return p;
}

std::optional<RunPacket> DecodeRun(std::span<const std::byte> in) {
  if (in.size() != kRunPacketSize) return std::nullopt;
  return RunPacket{Get<std::int32_t>(in, 0), Get<std::int32_t>(in, 4), Get<std::uint32_t>(in, 8)};
}

std::optional<std::uint32_t> DecodeValue(std::span<const std::byte> in, bool allow_one_byte) {
  if (in.size() == 4) return Get<std::uint32_t>(in, 0);
  // One byte is widened to 32 bits. ShutDown allows this form; Test and CaptureOk insist on four
  // bytes.
  if (allow_one_byte && in.size() == 1) return Get<std::uint8_t>(in, 0);
  return std::nullopt;
}

void EncodeBufferMemory(const std::array<BufferEntry, 4>& entries, std::span<std::byte, kBufferMemorySize> out) {
  // Cleared first, so the bytes of each entry that are not set below reach the program as zeros.
  std::memset(out.data(), 0, out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::span<std::byte> entry = std::span<std::byte>(out).subspan(i * kBufferInfoSize, kBufferInfoSize);
    Put(entry, 24, entries[i].buffer);
    Put(entry, 28, entries[i].header);
    Put(entry, 40, entries[i].allocated);
    Put(entry, 44, entries[i].length);
    Put(entry, 48, entries[i].in_use);
  }
}

// Does not clear the block first, so bytes it does not write keep what the shared buffer held. The
// gain effect is a double at offset 18, which moves black to 26.
void EncodeCaptureInfo(const CaptureInfo& info, std::span<std::byte, kCaptureInfoSize> out) {
  Put(out, 0, info.capture_frames);
  Put(out, 4, info.capture_ms);
  Put(out, 8, info.time);
  Put(out, 12, info.camera_input);
  Put(out, 14, info.shutter);
  Put(out, 16, info.gain);
  Put(out, 18, info.gain_effect);
  Put(out, 26, info.black);
  Put(out, 28, info.zoom_index);
  Put(out, 30, info.x);
  Put(out, 32, info.board_row);
  Put(out, 34, info.width);
  Put(out, 36, info.height);
  Put(out, 38, info.resolution);
  Put(out, 40, info.lens);
  Put(out, 42, info.interlaced);
}

void EncodeNotification(const Notification& n, std::span<std::byte, kNotificationSize> out) {
  // Cleared so that nothing left in the request's output goes back as part of the note.
  std::memset(out.data(), 0, out.size());
  Put(out, 0, n.window);
  Put(out, 4, n.message);
  Put(out, 8, n.wparam);
  Put(out, 12, n.lparam);
}

}  // namespace sim
