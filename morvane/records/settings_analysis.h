// Settings records of analysis and of the program itself: which results are
// computed, how a beam window shows a frame, and the program's own settings with
// the board identity and its gain calibration.
//
// Packed binary records with the same rules as settings_acquisition.h: no
// padding, 32-bit integers, one-byte bools, 64-bit doubles, NUL-terminated texts
// in fixed arrays; byte offsets in the comments, checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/win/kernel/windef.h"

#pragma pack(push, 1)

// Which results are computed and how.
struct ComputationsStruct {
  double EnergyOfBeam;            // 0: known energy or power of the beam; always stored as 0.0
  double EnergyOfFrame;           // 8: pixel total of the calibration frame, counts
  double EnergyConv;              // 16: energy per count; 1.0 after every store
  double DensityConv;             // 24: energy density per count; 1.0 after every store
  std::int32_t EnergyUnits;       // 32: energy unit index
  bool Quant;                     // 36: basic results on; always stored as true
  std::int32_t BeamWidthMethod;   // 37: beam width method index
  double ClipLow;                 // 41: lower clip level, percent
  double ClipHigh;                // 49: upper clip level, percent
  double Multiplier;              // 57: width multiplier of the knife-edge method
  bool Ellip;                     // 65: ellipticity results on; always stored as false
  bool Gauss;                     // 66: Gaussian fit on; always stored as false
  std::int32_t GaussMethod;       // 67: Gaussian fit method index
  bool Tophat;                    // 71: top-hat results on; always stored as false
  std::int32_t TophatMethod;      // 72: top-hat method index; 0 without an aperture
  bool Divergence;                // 76: divergence results on; always stored as false
  std::int32_t DivergenceMethod;  // 77: divergence method index
  double FocalLength;             // 81: focal length for the divergence
  double Separation;              // 89: separation for the divergence
  double XReferenceDiameter;      // 97: reference diameter along x
  double YReferenceDiameter;      // 105: reference diameter along y
  bool Histogram;                 // 113: histogram on; always stored as false
  std::int32_t BucketSize;        // 114: histogram bucket size
  bool Statistics;                // 118: statistics on; always stored as false
  std::int32_t StatisticsMethod;  // 119: 0 continuous, 1 by frames, 2 by time
  std::int32_t Time;              // 123: statistics time, seconds
  std::int32_t Frames;            // 127: statistics frame count
};

// How a beam window shows a frame. The configuration holds one and each beam
// window its own.
struct DisplayStruct {
  bool BeamView2D;               // 0: two-dimensional view (false: three-dimensional)
  std::int32_t Cursors;          // 1: cursor mode index; always stored as 2
  bool CursorProfiles;           // 5: profiles along the cursors; always stored as true
  std::int32_t Origin;           // 6: origin choice 0..4 of the world coordinates; always stored as 1
  POINT ManualOrigin;            // 10: origin for Origin 0, sensor pixels
  std::int32_t BeamColors;       // 18: palette style index
  std::int32_t ScaleType;        // 22: z-axis scaling type; always stored as 0
  std::int32_t Scale;            // 26: z-axis scale factor index
  std::int32_t BeamDisplay;      // 30: beam display style index; always stored as 0
  std::int32_t ReferenceSource;  // 34: current/reference combination; equals the capture's
  double LowerThreshold;         // 38: lower display threshold, pixel value
  double UpperThreshold;         // 46: upper display threshold, pixel value
  bool ColorBar;                 // 54: colour bar shown; always stored as false
  std::int32_t CursorAxis;       // 55: cursor orientation index; always stored as 0
  std::int32_t Crosshair;        // 59: crosshair mode index; always stored as 0
  bool Grid;                     // 63: 2-D grid overlay; always stored as false
  bool CrossHatch;               // 64: 3-D cross-hatch mode
  bool Contour;                  // 65: 3-D contour mode
  bool WireFrame;                // 66: 3-D wire-frame mode
  bool Surface;                  // 67: 3-D solid surface mode
  std::int32_t Rotate;           // 68: 3-D view rotation, degrees
  std::int32_t Tilt;             // 72: 3-D view tilt, degrees
  std::int32_t Slice;            // 76: 3-D wire-frame density index
  bool LightBackground;          // 80: light background
};

// The program's own settings, the board identity and the board's gain
// calibration.
struct MiscStruct {
  char ConfigFileName[260];               // 0: the configuration file in use
  bool SaveConfigOnExit;                  // 260: save the configuration at exit (kept, not acted on)
  std::int32_t ConfigLockOut;             // 261: configuration lock state (file key "Yorl")
  char GainFileName[260];                 // 265: gain-correction frame file
  std::int32_t FrameGrabberModel;         // 525: 300, 400, 500, 700..714; 0 without a board
  std::int32_t FrameGrabberVersion;       // 529: board version
  std::int32_t FrameGrabberSerialNumber;  // 533: board serial number (console camera instance)
  bool Offline;                           // 537: no board: capture is off-line
  std::int32_t StickyComment;             // 538: mode of the comment carried between frames
  char CommentLine[256];                  // 542: that comment
  bool Option4Camera;                     // 798: four-input camera option
  bool OptionDigitalCamera;               // 799: digital camera option
  bool Option3;                           // 800: option flag 3
  bool Option4;                           // 801: option flag 4
  std::int32_t CameraGain1;               // 802: gain DAC value of gain factor 1.0
  std::int32_t CameraGain4;               // 806: gain DAC value of gain factor 4.0
  std::int32_t CameraBlack;               // 810: black-level DAC value of the nominal level 256
  std::int32_t CameraGain[8];             // 814: 700-series gain DAC values at 0.8..1.3 (six used)
  bool IntGain;                           // 846: gains and black levels entered as raw DAC values
  bool VxDError;                          // 847: show the driver's error codes in messages
  bool PanZoom;                           // 848: pan and zoom enabled
  bool SaveConfig;                        // 849: show the save-configuration button
  bool ChopNegativePixels;                // 850: negative pixels become 0 after processing
};

#pragma pack(pop)

// The layout is a file and memory format.
static_assert(sizeof(ComputationsStruct) == 131);
static_assert(std::is_trivially_copyable_v<ComputationsStruct> && std::is_standard_layout_v<ComputationsStruct>);
static_assert(offsetof(ComputationsStruct, EnergyOfFrame) == 8);
static_assert(offsetof(ComputationsStruct, EnergyConv) == 16);
static_assert(offsetof(ComputationsStruct, DensityConv) == 24);
static_assert(offsetof(ComputationsStruct, EnergyUnits) == 32);
static_assert(offsetof(ComputationsStruct, Quant) == 36);
static_assert(offsetof(ComputationsStruct, BeamWidthMethod) == 37);
static_assert(offsetof(ComputationsStruct, ClipLow) == 41);
static_assert(offsetof(ComputationsStruct, ClipHigh) == 49);
static_assert(offsetof(ComputationsStruct, Multiplier) == 57);
static_assert(offsetof(ComputationsStruct, Ellip) == 65);
static_assert(offsetof(ComputationsStruct, Gauss) == 66);
static_assert(offsetof(ComputationsStruct, GaussMethod) == 67);
static_assert(offsetof(ComputationsStruct, Tophat) == 71);
static_assert(offsetof(ComputationsStruct, TophatMethod) == 72);
static_assert(offsetof(ComputationsStruct, Divergence) == 76);
static_assert(offsetof(ComputationsStruct, DivergenceMethod) == 77);
static_assert(offsetof(ComputationsStruct, FocalLength) == 81);
static_assert(offsetof(ComputationsStruct, Separation) == 89);
static_assert(offsetof(ComputationsStruct, XReferenceDiameter) == 97);
static_assert(offsetof(ComputationsStruct, YReferenceDiameter) == 105);
static_assert(offsetof(ComputationsStruct, Histogram) == 113);
static_assert(offsetof(ComputationsStruct, BucketSize) == 114);
static_assert(offsetof(ComputationsStruct, Statistics) == 118);
static_assert(offsetof(ComputationsStruct, StatisticsMethod) == 119);
static_assert(offsetof(ComputationsStruct, Time) == 123);
static_assert(offsetof(ComputationsStruct, Frames) == 127);
static_assert(sizeof(DisplayStruct) == 81);
static_assert(std::is_trivially_copyable_v<DisplayStruct> && std::is_standard_layout_v<DisplayStruct>);
static_assert(offsetof(DisplayStruct, Cursors) == 1);
static_assert(offsetof(DisplayStruct, CursorProfiles) == 5);
static_assert(offsetof(DisplayStruct, Origin) == 6);
static_assert(offsetof(DisplayStruct, ManualOrigin) == 10);
static_assert(offsetof(DisplayStruct, BeamColors) == 18);
static_assert(offsetof(DisplayStruct, ScaleType) == 22);
static_assert(offsetof(DisplayStruct, Scale) == 26);
static_assert(offsetof(DisplayStruct, BeamDisplay) == 30);
static_assert(offsetof(DisplayStruct, ReferenceSource) == 34);
static_assert(offsetof(DisplayStruct, LowerThreshold) == 38);
static_assert(offsetof(DisplayStruct, UpperThreshold) == 46);
static_assert(offsetof(DisplayStruct, ColorBar) == 54);
static_assert(offsetof(DisplayStruct, CursorAxis) == 55);
static_assert(offsetof(DisplayStruct, Crosshair) == 59);
static_assert(offsetof(DisplayStruct, Grid) == 63);
static_assert(offsetof(DisplayStruct, CrossHatch) == 64);
static_assert(offsetof(DisplayStruct, Contour) == 65);
static_assert(offsetof(DisplayStruct, WireFrame) == 66);
static_assert(offsetof(DisplayStruct, Surface) == 67);
static_assert(offsetof(DisplayStruct, Rotate) == 68);
static_assert(offsetof(DisplayStruct, Tilt) == 72);
static_assert(offsetof(DisplayStruct, Slice) == 76);
static_assert(offsetof(DisplayStruct, LightBackground) == 80);
static_assert(sizeof(MiscStruct) == 851);
static_assert(std::is_trivially_copyable_v<MiscStruct> && std::is_standard_layout_v<MiscStruct>);
static_assert(offsetof(MiscStruct, SaveConfigOnExit) == 260);
static_assert(offsetof(MiscStruct, ConfigLockOut) == 261);
static_assert(offsetof(MiscStruct, GainFileName) == 265);
static_assert(offsetof(MiscStruct, FrameGrabberModel) == 525);
static_assert(offsetof(MiscStruct, FrameGrabberVersion) == 529);
static_assert(offsetof(MiscStruct, FrameGrabberSerialNumber) == 533);
static_assert(offsetof(MiscStruct, Offline) == 537);
static_assert(offsetof(MiscStruct, StickyComment) == 538);
static_assert(offsetof(MiscStruct, CommentLine) == 542);
static_assert(offsetof(MiscStruct, Option4Camera) == 798);
static_assert(offsetof(MiscStruct, OptionDigitalCamera) == 799);
static_assert(offsetof(MiscStruct, Option3) == 800);
static_assert(offsetof(MiscStruct, Option4) == 801);
static_assert(offsetof(MiscStruct, CameraGain1) == 802);
static_assert(offsetof(MiscStruct, CameraGain4) == 806);
static_assert(offsetof(MiscStruct, CameraBlack) == 810);
static_assert(offsetof(MiscStruct, CameraGain) == 814);
static_assert(offsetof(MiscStruct, IntGain) == 846);
static_assert(offsetof(MiscStruct, VxDError) == 847);
static_assert(offsetof(MiscStruct, PanZoom) == 848);
static_assert(offsetof(MiscStruct, SaveConfig) == 849);
static_assert(offsetof(MiscStruct, ChopNegativePixels) == 850);

namespace morvane {

// Values of ComputationsStruct::BeamWidthMethod: the definition of the widths.
namespace beam_width {
inline constexpr std::int32_t kFourSigma = 0;
inline constexpr std::int32_t kKnifeEdge9010 = 1;  // 90/10 knife edge
inline constexpr std::int32_t kKnifeEdge = 2;
inline constexpr std::int32_t kPercentEnergy = 3;  // ClipHigh percent of the energy
inline constexpr std::int32_t kPercentPeak = 4;    // ClipHigh percent of the peak
}  // namespace beam_width

// Values of ComputationsStruct::GaussMethod.
namespace gauss_method {
inline constexpr std::int32_t kWholeBeam = 0;  // any value but kProfiles fits the whole beam
inline constexpr std::int32_t kProfiles = 1;   // the two profiles along the beam's axes
}  // namespace gauss_method

// Values of ComputationsStruct::TophatMethod: the pixels analysed.
namespace tophat_method {
inline constexpr std::int32_t kAboveClip = 0;  // aperture pixels at or above the clip level
inline constexpr std::int32_t kAperture = 1;   // every aperture pixel
inline constexpr std::int32_t kLines = 2;      // two lines through the drawn aperture's centre
}  // namespace tophat_method

// Values of ComputationsStruct::DivergenceMethod.
namespace divergence_method {
inline constexpr std::int32_t kFocalLength = 0;  // the widths behind a lens of FocalLength
inline constexpr std::int32_t kFarField = 1;     // any value but kFocalLength: over Separation
}  // namespace divergence_method

// Values of ComputationsStruct::StatisticsMethod: what ends a run with statistics.
namespace statistics_method {
inline constexpr std::int32_t kContinuous = 0;
inline constexpr std::int32_t kByFrames = 1;  // Frames results
inline constexpr std::int32_t kByTime = 2;    // Time seconds
}  // namespace statistics_method

// Values of DisplayStruct::Cursors: where the cursor lines stand.
namespace cursor_mode {
inline constexpr std::int32_t kOff = 0;
inline constexpr std::int32_t kManual = 1;    // placed by the user
inline constexpr std::int32_t kCentroid = 2;  // follows the centroid
inline constexpr std::int32_t kPeak = 3;      // follows the peak
}  // namespace cursor_mode

// Values of DisplayStruct::Crosshair: those of the cursor, and the origin.
namespace crosshair_mode {
inline constexpr std::int32_t kOff = cursor_mode::kOff;
inline constexpr std::int32_t kManual = cursor_mode::kManual;
inline constexpr std::int32_t kCentroid = cursor_mode::kCentroid;
inline constexpr std::int32_t kPeak = cursor_mode::kPeak;
inline constexpr std::int32_t kOrigin = 4;  // at the origin; dragging it moves the manual origin
}  // namespace crosshair_mode

// Values of DisplayStruct::CursorAxis.
namespace cursor_axis {
inline constexpr std::int32_t kFrame = 0;     // along the frame's rows and columns
inline constexpr std::int32_t kBeamAxes = 1;  // along the beam's major and minor axes
}  // namespace cursor_axis

// Values of DisplayStruct::Origin: the origin of the origin-relative
// coordinates, the manual origin or a corner of the camera or the capture
// window at the frame's first or last row.
namespace origin {
inline constexpr std::int32_t kManual = 0;  // DisplayStruct::ManualOrigin
inline constexpr std::int32_t kCameraFirstRow = 1;
inline constexpr std::int32_t kCameraLastRow = 2;
inline constexpr std::int32_t kCaptureFirstRow = 3;
inline constexpr std::int32_t kCaptureLastRow = 4;
}  // namespace origin

// Values of DisplayStruct::BeamColors: the colour schemes.
namespace beam_colors {
inline constexpr std::int32_t kColorBands = 0;
inline constexpr std::int32_t kColorContinuous = 1;
inline constexpr std::int32_t kGrayScale = 2;  // also any value out of 0..5
inline constexpr std::int32_t kBlack = 3;      // every ramp entry black
inline constexpr std::int32_t kGreen = 4;      // the 3-D view's only
inline constexpr std::int32_t kYellow = 5;     // the 3-D view's only
}  // namespace beam_colors

// Values of DisplayStruct::ScaleType.
namespace scale_type {
inline constexpr std::int32_t kUser = 0;       // any value but kAutomatic: Scale as the user set it
inline constexpr std::int32_t kAutomatic = 5;  // Scale chosen from the frame
}  // namespace scale_type

// Values of DisplayStruct::BeamDisplay: what a beam window shows of the current
// and the reference frame.
namespace beam_display {
inline constexpr std::int32_t kCurrentAlone = 0;
inline constexpr std::int32_t kCurrentAndReference = 1;
inline constexpr std::int32_t kCurrentAndDifference = 2;  // "Current and Current - Reference"
inline constexpr std::int32_t kCurrentAndSum = 3;         // "Current and Current + Reference"
inline constexpr std::int32_t kReferenceAlone = 4;
inline constexpr std::int32_t kDifference = 5;  // "Current - Reference"
inline constexpr std::int32_t kSum = 6;         // "Current + Reference"
}  // namespace beam_display

// Values of MiscStruct::ConfigLockOut: any value but kUnlocked locks.
namespace config_lock {
inline constexpr std::int32_t kUnlocked = 0;
inline constexpr std::int32_t kLocked = 1;  // what the lock code sets
}  // namespace config_lock

// Values of MiscStruct::StickyComment: which frames take CommentLine.
namespace sticky_comment {
inline constexpr std::int32_t kCurrentFrame = -1;  // once, the current frame
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kAllFrames = 1;     // once, every frame
inline constexpr std::int32_t kAllAndFuture = 2;  // every frame, and every frame after
}  // namespace sticky_comment

// Values of MiscStruct::FrameGrabberModel: the boards, by model number.
namespace grabber_model {
inline constexpr std::int32_t kNone = 0;  // no board: off-line
inline constexpr std::int32_t kZentra8 = 300;
inline constexpr std::int32_t kZentra10 = 400;
inline constexpr std::int32_t kZentra12 = 500;
inline constexpr std::int32_t kZentra700 = 700;  // the 700 series: 700..714, 14-bit
}  // namespace grabber_model

// Whether a board model is of the 700 series.
constexpr bool Is700Series(std::int32_t model) { return model / 100 == grabber_model::kZentra700 / 100; }

ComputationsStruct DefaultComputationsStruct();
DisplayStruct DefaultDisplayStruct();
MiscStruct DefaultMiscStruct();

}  // namespace morvane
