/*
 * Turns the three packed settings records into byte arrays and back, and builds the default
 * records. Encoding is a plain copy of memory, so the layout declared in the header is the byte
 * format itself. Each decoder checks the length, copies the whole block, then rewrites every bool
 * from its source byte and closes every text before handing the record out. A new bool or text
 * field therefore needs its own step in the matching decoder.
 */
#include "components/shared/capture_records/capture_records.h"

#include <cstring>

namespace components::capture {
namespace {

// The packing leaves no padding between fields, so the copy fills the array with field values
// alone.
template <class Record>
std::array<std::byte, sizeof(Record)> Encode(const Record& record) {
  std::array<std::byte, sizeof(Record)> bytes;
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// A bool read from outside bytes: any non-zero byte is true (a byte of
// another value would be undefined as a C++ bool).
void Flag(const std::span<const std::byte> bytes, std::size_t at, bool& field) { field = bytes[at] != std::byte{0}; }

// N comes from the array's type: a 16-byte label keeps at most 15 characters, a 260-byte path 259.
template <std::size_t N>
void Terminate(char (&text)[N]) {
  text[N - 1] = '\0';
}

// Reads sizeof(Record) bytes unchecked, so callers compare the span's size first.
template <class Record>
Record Copy(std::span<const std::byte> bytes) {
  Record record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

}  // namespace

std::array<std::byte, sizeof(CameraStruct)> EncodeCamera(const CameraStruct& camera) { return Encode(camera); }
std::array<std::byte, sizeof(CameraSpecialStruct)> EncodeCameraSpecial(const CameraSpecialStruct& special) {
  return Encode(special);
}
std::array<std::byte, sizeof(CaptureStruct)> EncodeCapture(const CaptureStruct& capture) { return Encode(capture); }

std::optional<CameraStruct> DecodeCamera(std::span<const std::byte> bytes) {
  if (bytes.size() != sizeof(CameraStruct)) return std::nullopt;
  CameraStruct c = Copy<CameraStruct>(bytes);
  Flag(bytes, offsetof(CameraStruct, FramesNotSize), c.FramesNotSize);
  Flag(bytes, offsetof(CameraStruct, Lens), c.Lens);
  Terminate(c.CameraName);
  Terminate(c.CAMPath);
  Terminate(c.CAMFile);
  return c;
}

std::optional<CameraSpecialStruct> DecodeCameraSpecial(std::span<const std::byte> bytes) {
  if (bytes.size() != sizeof(CameraSpecialStruct)) return std::nullopt;
  CameraSpecialStruct s = Copy<CameraSpecialStruct>(bytes);
  Flag(bytes, offsetof(CameraSpecialStruct, SyncPolarity), s.SyncPolarity);
  Flag(bytes, offsetof(CameraSpecialStruct, ERCPolarity), s.ERCPolarity);
  Flag(bytes, offsetof(CameraSpecialStruct, Shutter), s.Shutter);
  Flag(bytes, offsetof(CameraSpecialStruct, Integration), s.Integration);
  Flag(bytes, offsetof(CameraSpecialStruct, IntegrationPolarity), s.IntegrationPolarity);
  // Taken by reference, so that the cut lands in the record and the array length stays known to
  // Terminate.
  for (auto& label : s.ShutterLabels) Terminate(label);
  return s;
}

std::optional<CaptureStruct> DecodeCapture(std::span<const std::byte> bytes) {
  if (bytes.size() != sizeof(CaptureStruct)) return std::nullopt;
  CaptureStruct c = Copy<CaptureStruct>(bytes);
  // The two lists are paired by index and must keep the same order and length; the loop takes its
  // bound from this one.
  const std::size_t flags[] = {offsetof(CaptureStruct, PostFrameBuffer),  offsetof(CaptureStruct, PostFile),
                               offsetof(CaptureStruct, TriggerOutAlways), offsetof(CaptureStruct, TriggerOutDelay),
                               offsetof(CaptureStruct, TriggerPolarity),  offsetof(CaptureStruct, Average),
                               offsetof(CaptureStruct, Results),          offsetof(CaptureStruct, Summing),
                               offsetof(CaptureStruct, GainCorrect),      offsetof(CaptureStruct, ReferenceSubtract)};
  bool* fields[] = {&c.PostFrameBuffer, &c.PostFile, &c.TriggerOutAlways, &c.TriggerOutDelay, &c.TriggerPolarity,
                    &c.Average,         &c.Results,  &c.Summing,          &c.GainCorrect,     &c.ReferenceSubtract};
  for (std::size_t i = 0; i < std::size(flags); ++i) Flag(bytes, flags[i], *fields[i]);
  Terminate(c.PostFileName);
  return c;
}

CameraStruct DefaultCamera() {
  CameraStruct c{};
  c.FramesNotSize = true;
  c.SyncSource = sync_source::kGenlock;
  c.PixelBits = 8;
  c.PixelHScale = 1.0;
  c.PixelVScale = 1.0;
  c.PixelUnits = 0;
  c.Gamma = 1.0;
  c.Lens = false;
  return c;
}

CameraSpecialStruct DefaultCameraSpecial() {
  CameraSpecialStruct s{};
  s.TransferMode = transfer_mode::kFrame;
  const std::int32_t pll[7] = {776, 3, 6, 0, 1909, 1489, 1024};
  // In the packed record PLL starts at offset 141, which is not aligned for 32-bit integers;
  // memcpy does not mind.
  std::memcpy(s.PLL, pll, sizeof pll);
  s.HorizontalStart = 116;
  s.HorizontalSize = 632;
  s.VerticalStart = 32;
  s.VerticalSize = 480;
  return s;
}

CaptureStruct DefaultCapture() {
  // Fields not set below stay 0 or false, so CaptureResolution 0 gives the full 632 x 480 frame
  // (632 >> 0).
  CaptureStruct c{};
  c.CaptureMethod = capture_method::kContinuous;
  c.CaptureInterval = 1;
  c.BlockLength = 1;
  c.PostStart = 1;
  c.PostNumber = 0;
  c.CameraInputList[0] = 1;
  for (int i = 0; i < 4; ++i) {
    c.CameraGain[i] = 32;
    c.CameraGainEffect[i] = 1.0;
    c.CameraBlack[i] = 256;
  }
  c.TriggerOutAlways = true;
  c.TriggerOutDelay = true;
  c.TriggerPolarity = true;
  c.TriggerInterval = 1;
  c.IntegrateInterval = 1;
  c.AverageFrames = 2;
  c.ResultsFrames = 2;
  c.SummingFrames = 2;
  c.MaxHorizontal = 632;
  c.MaxVertical = 480;
  c.NumZooms = 2;
  // The same window as the start and size fields in DefaultCameraSpecial.
  c.CaptureLoc = {116, 32};
  c.CaptureSize = {632, 480};
  return c;
}

}  // namespace components::capture
