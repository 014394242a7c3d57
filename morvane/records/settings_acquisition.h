// Settings records of acquisition: the drawn aperture, the camera model, the
// camera's analogue interface and window, and how frames are captured.
//
// These records are a binary format, not only a memory layout: frame headers,
// the driver-access object and its packets copy them whole, byte for byte. Every
// record is packed (no padding), integers are 32-bit little-endian, `bool` is
// one byte (0 or 1), floating-point values are 64-bit IEEE doubles, texts are
// NUL-terminated code page 1252 in fixed arrays copied whole, and a point is two
// 32-bit integers, x then y. The byte offset of each field is in its comment and
// checked below. A `bool` read from outside bytes must be 0 or 1 before it is
// loaded as a bool: check such bytes at the door.
//
// Coordinates: a frame pixel covers 2^resolution x 2^resolution sensor pixels.
// The camera window is the sensor area the board digitises; the capture window
// is the part of it that is captured.
//
// `Default...Struct()` gives the built-in record as stored in the program before
// any setter of the configuration object runs (the setters force some fields).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/win/kernel/windef.h"

#pragma pack(push, 1)

// The manually drawn aperture that limits the computations to part of the
// frame. Positions and axes in frame pixels.
struct ApertureStruct {
  std::int32_t DrawShape;     // 0: 0 none, 1 circle, 2 square, 3 ellipse, 4 rectangle
  double CenterXLoc;          // 4: centre x, frame pixels
  double CenterYLoc;          // 12: centre y, frame pixels
  double Major;               // 20: width along x or the major axis, frame pixels
  double Minor;               // 28: width along the minor axis, frame pixels
  std::int32_t Rotation;      // 36: angle of rotation, degrees
  std::int32_t DisplayShape;  // 40: displayed shape; always stored as 0
  bool AutoAperture;          // 44: the computations place the aperture themselves
  double AutoApertureMult;    // 45: automatic aperture size, multiple of the beam width
};

// The camera model, read from a camera file and chosen in the camera dialog.
struct CameraStruct {
  char CameraName[32];           // 0: camera model name
  char CAMPath[260];             // 32: folder of the camera files, with trailing separator
  char CAMFile[260];             // 292: camera file name, stored upper-cased
  std::int32_t Resolution;       // 552: binning exponent (frame pixel = 2^Resolution sensor pixels)
  std::int32_t FrameBufferSize;  // 556: frame store size, kilobytes
  std::int32_t NumberFrames;     // 560: frame store size in frames; always stored as 1
  bool FramesNotSize;            // 564: store sized by NumberFrames; always stored as true
  std::int32_t SyncSource;       // 565: 0 genlock (analogue, square pixels), 1 digital
  std::int32_t PixelBits;        // 569: bits per pixel; negative = the camera console's camera
  double PixelHScale;            // 573: pixel pitch along x, in PixelUnits
  double PixelVScale;            // 581: pixel pitch along y, in PixelUnits
  std::int32_t PixelUnits;       // 589: length unit index (1 = micrometres); always stored as 1
  double Gamma;                  // 593: gamma of the pixel look-up table (1.0 linear)
  bool Lens;                     // 601: image inverted by a lens; always stored as false
};

// The analogue interface of the camera and the camera window.
struct CameraSpecialStruct {
  bool SyncPolarity;             // 0: polarity of the sync signal
  bool ERCPolarity;              // 1: polarity of the ERC (exposure) signal
  std::int32_t TransferMode;     // 2: sensor transfer mode index; 0 forbids trigger types >= 3
  std::int32_t ScanMode;         // 6: scan mode index (interlaced or not)
  bool Shutter;                  // 10: the camera has a selectable electronic shutter
  char ShutterLabels[8][16];     // 11: names of the shutter settings 0..7
  bool Integration;              // 139: the camera supports integration (long exposure)
  bool IntegrationPolarity;      // 140: polarity of the integration signal
  std::int32_t PLL[7];           // 141: digitiser timing values sent to the board
  std::int32_t HorizontalStart;  // 169: camera window first column, sensor pixels
  std::int32_t HorizontalSize;   // 173: camera window width, sensor pixels
  std::int32_t VerticalStart;    // 177: camera window first row, sensor pixels
  std::int32_t VerticalSize;     // 181: camera window height, sensor pixels
};

// How frames are captured and pre-processed. Arrays of four are per camera
// input (inputs 1..4 at indices 0..3).
struct CaptureStruct {
  std::int32_t CaptureMethod;         // 0: 0 continuous, 1 single shot, 2 block, 3 live video, 4 off-line
  std::int32_t CaptureInterval;       // 4: frames between captures; always stored as 1
  std::int32_t BlockLength;           // 8: frames of a block capture
  std::int32_t Integration;           // 12: integration count
  bool PostFrameBuffer;               // 16: post-processing takes frames from the frame store
  bool PostFile;                      // 17: post-processing takes frames from a file
  char PostFileName[260];             // 18: post-processing file
  std::int32_t PostStart;             // 278: first record to post-process
  std::int32_t PostNumber;            // 282: records to post-process
  std::int32_t CameraInputList[4];    // 286: non-zero = input in use; always stored as {1, 0, 0, 0}
  std::int32_t CameraInput;           // 302: index of the current input; always stored as 0
  std::int32_t CameraShutter[4];      // 306: shutter setting, index into ShutterLabels
  std::int32_t CameraGain[4];         // 322: video gain as the board's DAC value
  double CameraGainEffect[4];         // 338: effective video gain factor (1.0 unity)
  std::int32_t CameraBlack[4];        // 370: black level: nominal (256 neutral) or DAC value
  std::int32_t TriggerType;           // 386: trigger type index
  bool TriggerOutAlways;              // 390: trigger output also when not running
  bool TriggerOutDelay;               // 391: trigger output delayed
  bool TriggerPolarity;               // 392: trigger input polarity
  std::int32_t TriggerInterval;       // 393: trigger-out interval
  std::int32_t IntegrateInterval;     // 397: integration interval
  std::int32_t VideoTriggerLevel[4];  // 401: video trigger threshold; always stored as zeros
  bool Average;                       // 417: frame averaging on
  std::int32_t AverageFrames;         // 418: frames to average
  bool Results;                       // 422: results averaging on
  std::int32_t ResultsFrames;         // 423: frames of results to average
  bool Summing;                       // 427: frame summing on; always stored as false
  std::int32_t SummingFrames;         // 428: frames to sum
  bool GainCorrect;                   // 432: gain correction on; always stored as false
  bool ReferenceSubtract;             // 433: reference subtraction on; always stored as false
  std::int32_t Convolution;           // 434: smoothing kernel, 0 none; always stored as 0
  std::int32_t ReferenceSource;       // 438: reference frame source; equals the display's
  std::int32_t MaxHorizontal;         // 442: largest capture width, frame pixels
  std::int32_t MaxVertical;           // 446: largest capture height, frame pixels
  std::int32_t ZoomIndex;             // 450: current zoom level
  std::int32_t NumZooms;              // 454: number of zoom levels
  POINT CaptureLoc;                   // 458: capture window origin, sensor pixels
  POINT CaptureSize;                  // 466: capture size, frame pixels
  std::int32_t CaptureResolution;     // 474: binning exponent of the capture
  std::int32_t MaxNumberFrames;       // 478: frames in use in the frame store (1..n)
};

#pragma pack(pop)

// The layout is a file and memory format.
static_assert(sizeof(ApertureStruct) == 53);
static_assert(std::is_trivially_copyable_v<ApertureStruct> && std::is_standard_layout_v<ApertureStruct>);
static_assert(offsetof(ApertureStruct, CenterXLoc) == 4);
static_assert(offsetof(ApertureStruct, CenterYLoc) == 12);
static_assert(offsetof(ApertureStruct, Major) == 20);
static_assert(offsetof(ApertureStruct, Minor) == 28);
static_assert(offsetof(ApertureStruct, Rotation) == 36);
static_assert(offsetof(ApertureStruct, DisplayShape) == 40);
static_assert(offsetof(ApertureStruct, AutoAperture) == 44);
static_assert(offsetof(ApertureStruct, AutoApertureMult) == 45);
static_assert(sizeof(CameraStruct) == 602);
static_assert(std::is_trivially_copyable_v<CameraStruct> && std::is_standard_layout_v<CameraStruct>);
static_assert(offsetof(CameraStruct, CAMPath) == 32);
static_assert(offsetof(CameraStruct, CAMFile) == 292);
static_assert(offsetof(CameraStruct, Resolution) == 552);
static_assert(offsetof(CameraStruct, FrameBufferSize) == 556);
static_assert(offsetof(CameraStruct, NumberFrames) == 560);
static_assert(offsetof(CameraStruct, FramesNotSize) == 564);
static_assert(offsetof(CameraStruct, SyncSource) == 565);
static_assert(offsetof(CameraStruct, PixelBits) == 569);
static_assert(offsetof(CameraStruct, PixelHScale) == 573);
static_assert(offsetof(CameraStruct, PixelVScale) == 581);
static_assert(offsetof(CameraStruct, PixelUnits) == 589);
static_assert(offsetof(CameraStruct, Gamma) == 593);
static_assert(offsetof(CameraStruct, Lens) == 601);
static_assert(sizeof(CameraSpecialStruct) == 185);
static_assert(std::is_trivially_copyable_v<CameraSpecialStruct> && std::is_standard_layout_v<CameraSpecialStruct>);
static_assert(offsetof(CameraSpecialStruct, ERCPolarity) == 1);
static_assert(offsetof(CameraSpecialStruct, TransferMode) == 2);
static_assert(offsetof(CameraSpecialStruct, ScanMode) == 6);
static_assert(offsetof(CameraSpecialStruct, Shutter) == 10);
static_assert(offsetof(CameraSpecialStruct, ShutterLabels) == 11);
static_assert(offsetof(CameraSpecialStruct, Integration) == 139);
static_assert(offsetof(CameraSpecialStruct, IntegrationPolarity) == 140);
static_assert(offsetof(CameraSpecialStruct, PLL) == 141);
static_assert(offsetof(CameraSpecialStruct, HorizontalStart) == 169);
static_assert(offsetof(CameraSpecialStruct, HorizontalSize) == 173);
static_assert(offsetof(CameraSpecialStruct, VerticalStart) == 177);
static_assert(offsetof(CameraSpecialStruct, VerticalSize) == 181);
static_assert(sizeof(CaptureStruct) == 482);
static_assert(std::is_trivially_copyable_v<CaptureStruct> && std::is_standard_layout_v<CaptureStruct>);
static_assert(offsetof(CaptureStruct, CaptureInterval) == 4);
static_assert(offsetof(CaptureStruct, BlockLength) == 8);
static_assert(offsetof(CaptureStruct, Integration) == 12);
static_assert(offsetof(CaptureStruct, PostFrameBuffer) == 16);
static_assert(offsetof(CaptureStruct, PostFile) == 17);
static_assert(offsetof(CaptureStruct, PostFileName) == 18);
static_assert(offsetof(CaptureStruct, PostStart) == 278);
static_assert(offsetof(CaptureStruct, PostNumber) == 282);
static_assert(offsetof(CaptureStruct, CameraInputList) == 286);
static_assert(offsetof(CaptureStruct, CameraInput) == 302);
static_assert(offsetof(CaptureStruct, CameraShutter) == 306);
static_assert(offsetof(CaptureStruct, CameraGain) == 322);
static_assert(offsetof(CaptureStruct, CameraGainEffect) == 338);
static_assert(offsetof(CaptureStruct, CameraBlack) == 370);
static_assert(offsetof(CaptureStruct, TriggerType) == 386);
static_assert(offsetof(CaptureStruct, TriggerOutAlways) == 390);
static_assert(offsetof(CaptureStruct, TriggerOutDelay) == 391);
static_assert(offsetof(CaptureStruct, TriggerPolarity) == 392);
static_assert(offsetof(CaptureStruct, TriggerInterval) == 393);
static_assert(offsetof(CaptureStruct, IntegrateInterval) == 397);
static_assert(offsetof(CaptureStruct, VideoTriggerLevel) == 401);
static_assert(offsetof(CaptureStruct, Average) == 417);
static_assert(offsetof(CaptureStruct, AverageFrames) == 418);
static_assert(offsetof(CaptureStruct, Results) == 422);
static_assert(offsetof(CaptureStruct, ResultsFrames) == 423);
static_assert(offsetof(CaptureStruct, Summing) == 427);
static_assert(offsetof(CaptureStruct, SummingFrames) == 428);
static_assert(offsetof(CaptureStruct, GainCorrect) == 432);
static_assert(offsetof(CaptureStruct, ReferenceSubtract) == 433);
static_assert(offsetof(CaptureStruct, Convolution) == 434);
static_assert(offsetof(CaptureStruct, ReferenceSource) == 438);
static_assert(offsetof(CaptureStruct, MaxHorizontal) == 442);
static_assert(offsetof(CaptureStruct, MaxVertical) == 446);
static_assert(offsetof(CaptureStruct, ZoomIndex) == 450);
static_assert(offsetof(CaptureStruct, NumZooms) == 454);
static_assert(offsetof(CaptureStruct, CaptureLoc) == 458);
static_assert(offsetof(CaptureStruct, CaptureSize) == 466);
static_assert(offsetof(CaptureStruct, CaptureResolution) == 474);
static_assert(offsetof(CaptureStruct, MaxNumberFrames) == 478);

namespace morvane {

// Values of ApertureStruct::DrawShape.
namespace draw_shape {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kCircle = 1;
inline constexpr std::int32_t kSquare = 2;
inline constexpr std::int32_t kEllipse = 3;
inline constexpr std::int32_t kRectangle = 4;
}  // namespace draw_shape

// Values of CameraStruct::SyncSource.
namespace sync_source {
inline constexpr std::int32_t kGenlock = 0;  // analogue video: depth by the board, square pixels
inline constexpr std::int32_t kDigital = 1;
}  // namespace sync_source

// Values of CameraStruct::PixelUnits: the length units of the unit table.
namespace pixel_units {
inline constexpr std::int32_t kPixels = 0;
inline constexpr std::int32_t kMicrometres = 1;
inline constexpr std::int32_t kMillimetres = 2;
inline constexpr std::int32_t kCentimetres = 3;
inline constexpr std::int32_t kMetres = 4;
inline constexpr std::int32_t kInches = 5;
inline constexpr std::int32_t kMils = 6;
inline constexpr std::int32_t kMilliradians = 7;
}  // namespace pixel_units

// Values of CameraSpecialStruct::TransferMode: the sensor transfer modes of the
// special camera settings' list.
namespace transfer_mode {
inline constexpr std::int32_t kLine = 0;  // allows no trigger type from Trigger In on
inline constexpr std::int32_t kFrame = 1;
inline constexpr std::int32_t kInterline = 2;
inline constexpr std::int32_t kTube = 3;
}  // namespace transfer_mode

// Values of CameraSpecialStruct::ScanMode.
namespace scan_mode {
inline constexpr std::int32_t kInterlaced = 0;
inline constexpr std::int32_t kNonInterlaced = 1;
}  // namespace scan_mode

// Values of CaptureStruct::ReferenceSource (and DisplayStruct::ReferenceSource,
// kept equal to it): where the reference frame comes from.
namespace reference_source {
inline constexpr std::int32_t kCurrentFrame = 0;  // a copy of the current frame
inline constexpr std::int32_t kLastGauss = 1;     // the Gaussian fit of the last results
inline constexpr std::int32_t kAutoGauss = 2;     // that, again after every Gaussian fit
}  // namespace reference_source

// Values of CaptureStruct::CaptureMethod.
namespace capture_method {
inline constexpr std::int32_t kContinuous = 0;
inline constexpr std::int32_t kSingleShot = 1;
inline constexpr std::int32_t kBlock = 2;
inline constexpr std::int32_t kLiveVideo = 3;
// Forced while the frame grabber is off-line; runs as kContinuous, on the
// stored frames the post-processing settings name.
inline constexpr std::int32_t kOffline = 4;
}  // namespace capture_method

ApertureStruct DefaultApertureStruct();
CameraStruct DefaultCameraStruct();
CameraSpecialStruct DefaultCameraSpecialStruct();
CaptureStruct DefaultCaptureStruct();

}  // namespace morvane
