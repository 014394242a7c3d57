// The capture component's three settings records, in their packed byte
// layouts (the camera files and the command layer take them as they are),
// their defaults, and the frame-grabber board kinds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace components::capture {

#pragma pack(push, 1)

struct Point {
  std::int32_t x;
  std::int32_t y;
  bool operator==(const Point&) const = default;
};

struct CameraStruct {
  char CameraName[32];
  char CAMPath[260];  // folder of the camera file
  char CAMFile[260];
  std::int32_t Resolution;
  std::int32_t FrameBufferSize;
  std::int32_t NumberFrames;
  bool FramesNotSize;
  std::int32_t SyncSource;  // sync_source
  std::int32_t PixelBits;   // negative: a console camera of that depth
  double PixelHScale;
  double PixelVScale;
  std::int32_t PixelUnits;
  double Gamma;
  bool Lens;  // true: the frame's first row is the buffer's first row
};

struct CameraSpecialStruct {
  bool SyncPolarity;
  bool ERCPolarity;
  std::int32_t TransferMode;  // transfer_mode
  std::int32_t ScanMode;
  bool Shutter;
  char ShutterLabels[8][16];
  bool Integration;
  bool IntegrationPolarity;
  std::int32_t PLL[7];
  std::int32_t HorizontalStart;
  std::int32_t HorizontalSize;
  std::int32_t VerticalStart;
  std::int32_t VerticalSize;
};

struct CaptureStruct {
  std::int32_t CaptureMethod;  // capture_method
  std::int32_t CaptureInterval;
  std::int32_t BlockLength;
  bool PostFrameBuffer;
  bool PostFile;
  char PostFileName[260];
  std::int32_t PostStart;
  std::int32_t PostNumber;
  std::int32_t CameraInputList[4];  // non-zero: in use
  std::int32_t CameraInput;         // 0..3
  std::int32_t CameraShutter[4];
  std::int32_t CameraGain[4];
  double CameraGainEffect[4];
  std::int32_t CameraBlack[4];
  std::int32_t TriggerType;  // 0..3
  bool TriggerOutAlways;
  bool TriggerOutDelay;
  bool TriggerPolarity;
  std::int32_t TriggerInterval;
  std::int32_t IntegrateInterval;
  std::int32_t VideoTriggerLevel[4];
  bool Average;
  std::int32_t AverageFrames;
  bool Results;
  std::int32_t ResultsFrames;
  bool Summing;
  std::int32_t SummingFrames;
  bool GainCorrect;
  bool ReferenceSubtract;
  std::int32_t Convolution;
  std::int32_t ReferenceSource;
  std::int32_t MaxHorizontal;
  std::int32_t MaxVertical;
  std::int32_t ZoomIndex;
  std::int32_t NumZooms;
  Point CaptureLoc;
  Point CaptureSize;
  std::int32_t CaptureResolution;  // frame size = maximum size >> this
  std::int32_t MaxNumberFrames;
};

#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<CameraStruct> && sizeof(CameraStruct) == 602);
static_assert(offsetof(CameraStruct, CAMFile) == 292 && offsetof(CameraStruct, Resolution) == 552);
static_assert(offsetof(CameraStruct, FramesNotSize) == 564 && offsetof(CameraStruct, SyncSource) == 565);
static_assert(offsetof(CameraStruct, PixelHScale) == 573 && offsetof(CameraStruct, PixelUnits) == 589);
static_assert(offsetof(CameraStruct, Gamma) == 593 && offsetof(CameraStruct, Lens) == 601);
static_assert(std::is_trivially_copyable_v<CameraSpecialStruct> && sizeof(CameraSpecialStruct) == 185);
static_assert(offsetof(CameraSpecialStruct, TransferMode) == 2 && offsetof(CameraSpecialStruct, Shutter) == 10);
static_assert(offsetof(CameraSpecialStruct, ShutterLabels) == 11 && offsetof(CameraSpecialStruct, Integration) == 139);
static_assert(offsetof(CameraSpecialStruct, PLL) == 141 && offsetof(CameraSpecialStruct, HorizontalStart) == 169);
static_assert(offsetof(CameraSpecialStruct, VerticalStart) == 177 &&
              offsetof(CameraSpecialStruct, VerticalSize) == 181);
static_assert(std::is_trivially_copyable_v<CaptureStruct> && sizeof(CaptureStruct) == 478);
static_assert(offsetof(CaptureStruct, PostFileName) == 14 && offsetof(CaptureStruct, PostStart) == 274);
static_assert(offsetof(CaptureStruct, CameraInputList) == 282 && offsetof(CaptureStruct, CameraInput) == 298);
static_assert(offsetof(CaptureStruct, CameraGainEffect) == 334 && offsetof(CaptureStruct, CameraBlack) == 366);
static_assert(offsetof(CaptureStruct, TriggerType) == 382 && offsetof(CaptureStruct, TriggerInterval) == 389);
static_assert(offsetof(CaptureStruct, VideoTriggerLevel) == 397 && offsetof(CaptureStruct, Average) == 413);
static_assert(offsetof(CaptureStruct, GainCorrect) == 428 && offsetof(CaptureStruct, Convolution) == 430);
static_assert(offsetof(CaptureStruct, MaxHorizontal) == 438 && offsetof(CaptureStruct, CaptureLoc) == 454);
static_assert(offsetof(CaptureStruct, CaptureSize) == 462 && offsetof(CaptureStruct, CaptureResolution) == 470);
static_assert(offsetof(CaptureStruct, MaxNumberFrames) == 474);

// The records as bytes and back. Decoding takes exactly the record's size;
// a byte other than 0 or 1 in a bool field reads as true, and text fields
// are cut to keep their terminating zero.
std::array<std::byte, sizeof(CameraStruct)> EncodeCamera(const CameraStruct& camera);
std::array<std::byte, sizeof(CameraSpecialStruct)> EncodeCameraSpecial(const CameraSpecialStruct& special);
std::array<std::byte, sizeof(CaptureStruct)> EncodeCapture(const CaptureStruct& capture);
std::optional<CameraStruct> DecodeCamera(std::span<const std::byte> bytes);
std::optional<CameraSpecialStruct> DecodeCameraSpecial(std::span<const std::byte> bytes);
std::optional<CaptureStruct> DecodeCapture(std::span<const std::byte> bytes);

// The records Loaded applies.
CameraStruct DefaultCamera();
CameraSpecialStruct DefaultCameraSpecial();
CaptureStruct DefaultCapture();

// Values of CaptureStruct::CaptureMethod.
namespace capture_method {
inline constexpr std::int32_t kContinuous = 0;
inline constexpr std::int32_t kSingleShot = 1;
inline constexpr std::int32_t kBlock = 2;  // a block of frames
inline constexpr std::int32_t kLiveVideo = 3;
inline constexpr std::int32_t kPostProcessing = 4;  // of stored frames
}  // namespace capture_method

// Values of CameraStruct::SyncSource.
namespace sync_source {
inline constexpr std::int32_t kGenlock = 0;  // "ssGenlock"
inline constexpr std::int32_t kDigital = 1;
}  // namespace sync_source

// Values of CameraSpecialStruct::TransferMode, as the camera files' list
// holds them.
namespace transfer_mode {
inline constexpr std::int32_t kLine = 0;
inline constexpr std::int32_t kFrame = 1;  // the interlaced transfer AutoResolution halves
inline constexpr std::int32_t kInterline = 2;
inline constexpr std::int32_t kTube = 3;
}  // namespace transfer_mode

// The board models, by the code the driver reports in its identify reply.
enum BoardModel : int {
  bmNone = 0,
  bmGen1Bits8 = 300,
  bmGen1Bits10 = 400,
  bmGen1Bits12 = 500,
  bmGen2 = 700,
  bmGen2Bits8 = 708,
  bmGen2Bits10 = 710,
  bmGen2Bits12 = 712,
  bmGen2Bits14 = 714,
};
// Any of the five second-generation models.
constexpr bool IsGen2(int model) {
  return model == bmGen2 || model == bmGen2Bits8 || model == bmGen2Bits10 || model == bmGen2Bits12 ||
         model == bmGen2Bits14;
}

}  // namespace components::capture
