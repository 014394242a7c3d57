// The records the frame-grabber driver shares with its programs: the
// information block it writes beside each filled capture buffer, and the
// table of its buffers. Both are the driver's byte layouts (packed,
// little-endian), read in place.
//
// Where the driver puts an address into a 32-bit field (BufferAddress,
// HeaderAddress), ours puts the handle of a shared device buffer, which the
// driver access maps to an address (platform/win device_io.h): a pointer
// never fits such a field on a 64-bit build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// What the driver tells of one filled buffer.
struct tagCaptureInfo {
  std::uint32_t CaptureFrames;      // 0: camera frames since the previous filled buffer
  std::uint32_t CaptureMS;          // 4: milliseconds they took
  std::uint32_t Time;               // 8: the driver's tick count at the capture
  std::uint16_t CameraInput;        // 12: input captured (0..3)
  std::uint16_t CameraShutter;      // 14: its shutter setting
  std::uint16_t CameraGain;         // 16: its gain DAC value
  double CameraGainEffect;          // 18: its effective gain factor
  std::uint16_t CameraBlack;        // 26: its black-level DAC value
  std::uint16_t ZoomIndex;          // 28
  std::uint16_t CaptureLoc[2];      // 30: x, then the row as the board counts it
  std::uint16_t CaptureSize[2];     // 34: width, height in frame pixels
  std::uint16_t CaptureResolution;  // 38
  std::uint16_t Lens;               // 40: non-zero: rows counted from the top
  std::uint16_t Interlaced;         // 42: 0 progressive, 1 and other: field order
};

// One buffer of the driver. The program reads BufferAddress and HeaderAddress;
// the other fields are the driver's own.
struct tagBufferInfo {
  std::uint32_t DmaAdapter;       // 0
  std::uint32_t CommonDmaBuffer;  // 4
  std::uint32_t MemoryHandle;     // 8
  std::uint32_t VirtualAddress;   // 12
  std::uint32_t KeBufferAddress;  // 16
  std::uint32_t KeHeaderAddress;  // 20
  std::uint32_t BufferAddress;    // 24: handle of the buffer's memory
  std::uint32_t HeaderAddress;    // 28: handle of its tagCaptureInfo (0: none)
  std::uint64_t PhysicalAddress;  // 32
  std::uint32_t AllocateLength;   // 40: bytes
  std::uint32_t BufferLength;     // 44: bytes
  std::uint16_t InUse;            // 48
};

// The driver's buffer table: three capture buffers and the display bitmap.
struct tagBufferMemory {
  tagBufferInfo Capture[3];  // 0, 50, 100
  tagBufferInfo Bitmap;      // 150
};

#pragma pack(pop)

static_assert(sizeof(tagCaptureInfo) == 44 && std::is_trivially_copyable_v<tagCaptureInfo>);
static_assert(offsetof(tagCaptureInfo, Time) == 8 && offsetof(tagCaptureInfo, CameraInput) == 12);
static_assert(offsetof(tagCaptureInfo, CameraGainEffect) == 18 && offsetof(tagCaptureInfo, CameraBlack) == 26);
static_assert(offsetof(tagCaptureInfo, CaptureLoc) == 30 && offsetof(tagCaptureInfo, CaptureSize) == 34);
static_assert(offsetof(tagCaptureInfo, CaptureResolution) == 38 && offsetof(tagCaptureInfo, Interlaced) == 42);
static_assert(sizeof(tagBufferInfo) == 50);
static_assert(offsetof(tagBufferInfo, BufferAddress) == 24 && offsetof(tagBufferInfo, HeaderAddress) == 28);
static_assert(offsetof(tagBufferInfo, PhysicalAddress) == 32 && offsetof(tagBufferInfo, InUse) == 48);
static_assert(sizeof(tagBufferMemory) == 200 && offsetof(tagBufferMemory, Bitmap) == 150);
