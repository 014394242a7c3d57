// Range tables of the acquisition and analysis records, with their limits as
// built at program start. The remote-control layer gives the entries built
// with an upper limit of 0 (frame store size, frame counts, manual origin,
// slice) their working limits when the settings are first applied.
#pragma once

#include <span>

#include "morvane/records/range.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_analysis.h"

// The member names repeat the field names of the record, since a RANGE_ENTRY row gives a single
// name for both. Renaming a field means renaming the member here and the row in Entries() as well.
struct ApertureStructRange : StructRange<ApertureStructRange, ApertureStruct> {
  Range<int> DrawShape{0, 4};
  Range<double> CenterXLoc{1.0, 10.0};
  Range<double> CenterYLoc{1.0, 10.0};
  Range<double> Major{1.0, 10.0};
  Range<double> Minor{1.0, 10.0};
  Range<int> Rotation{-90, 90};
  Range<int> DisplayShape{0, 4};
  // Both limits are themselves allowed values, so {false, true} shuts out neither state of a
  // switch. It is there to give the field an entry like the others.
  Range<bool> AutoAperture{false, true};
  Range<double> AutoApertureMult{2.0, 3.0};

  // Static, because the rows describe the fields and not the current limits of one object. It can
  // be called without a table at hand.
  static std::span<const RRange> Entries();
};

struct CameraStructRange : StructRange<CameraStructRange, CameraStruct> {
  // For a char* field the two limits are numbers and not strings, since 32 could not initialise a
  // pointer.
  Range<char*> CameraName{0, 32};
  Range<char*> CAMPath{0, 260};
  Range<char*> CAMFile{0, 260};
  Range<int> Resolution{0, 4};
  Range<int> FrameBufferSize{0, 0};
  // As built, the lower limit lies above the upper one, so no value satisfies 1 <= n <= 0. The
  // range has members only after the upper limit has been set, so code that relies on it must run
  // after the settings are first applied.
  Range<int> NumberFrames{1, 0};
  Range<bool> FramesNotSize{false, true};
  Range<int> SyncSource{0, 1};
  Range<int> PixelBits{-15, 15};
  // The lower limit keeps the scales above zero, so a value within range can be used as a divisor.
  // The same holds for Gamma, which starts at 0.1.
  Range<double> PixelHScale{0.001, 1000.0};
  Range<double> PixelVScale{0.001, 1000.0};
  Range<int> PixelUnits{0, 7};
  Range<double> Gamma{0.1, 10.0};
  Range<bool> Lens{false, true};

  static std::span<const RRange> Entries();
};

struct CameraSpecialStructRange : StructRange<CameraSpecialStructRange, CameraSpecialStruct> {
  Range<bool> SyncPolarity{false, true};
  Range<bool> ERCPolarity{false, true};
  Range<int> TransferMode{0, 3};
  Range<int> ScanMode{0, 1};
  Range<bool> Shutter{false, true};
  // Each label has its own pair of limits. A pair left out would be built from empty braces and
  // would not repeat its neighbour's 16.
  Range<char*> ShutterLabels[8]{{0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}};
  Range<int> PLL[7]{{0, 10000}, {0, 10000}, {0, 10000}, {0, 10000}, {0, 10000}, {0, 10000}, {0, 10000}};
  // Start and size are limited separately. A start of 2047 and a size of 2048 are both within
  // range although they add up to 4095, so these limits say nothing about where the window ends.
  Range<int> HorizontalStart{0, 2047};
  Range<int> HorizontalSize{2, 2048};
  Range<int> VerticalStart{0, 2047};
  Range<int> VerticalSize{2, 2048};

  static std::span<const RRange> Entries();
};

// The per-input arrays (shutter, gain, black level, trigger level) have one
// entry each, which governs the current input (the first element).
struct CaptureStructRange : StructRange<CaptureStructRange, CaptureStruct> {
  Range<int> CaptureMethod{0, 4};
  Range<int> CaptureInterval{1, 100000};
  Range<int> BlockLength{1, 100000};
  Range<bool> PostFrameBuffer{false, true};
  Range<bool> PostFile{false, true};
  Range<char*> PostFileName{0, 260};
  Range<int> PostStart{1, 100000};
  Range<int> PostNumber{0, 100000};
  Range<int> CameraInput{0, 3};
  Range<int> CameraShutter{0, 7};
  Range<int> CameraGain{0, 511};
  Range<double> CameraGainEffect{0.8, 5.0};
  Range<int> CameraBlack{0, 511};
  Range<int> TriggerType{0, 3};
  Range<bool> TriggerOutAlways{false, true};
  Range<bool> TriggerOutDelay{false, true};
  Range<bool> TriggerPolarity{false, true};
  Range<int> TriggerInterval{1, 100000};
  // Equal limits leave 1 as the one value within range.
  Range<int> IntegrateInterval{1, 1};
  Range<int> VideoTriggerLevel{0, 3};
  Range<bool> Summing{false, true};
  // Summing and averaging both start at 2, since the sum or the mean of a single frame is that
  // frame itself.
  Range<int> SummingFrames{2, 256};
  Range<bool> Average{false, true};
  Range<int> AverageFrames{2, 256};
  Range<bool> GainCorrect{false, true};
  Range<bool> ReferenceSubtract{false, true};
  Range<int> Convolution{0, 5};
  Range<int> ReferenceSource{0, 2};

  static std::span<const RRange> Entries();
};

struct ComputationsStructRange : StructRange<ComputationsStructRange, ComputationsStruct> {
  Range<double> EnergyOfBeam{0.0, 1e12};
  Range<double> EnergyOfFrame{-1e12, 1e12};
  Range<double> EnergyConv{-1e12, 1e12};
  Range<double> DensityConv{-1e12, 1e12};
  Range<int> EnergyUnits{0, 10};
  Range<bool> Quant{false, true};
  Range<int> BeamWidthMethod{0, 4};
  // The limits do not express an order between the two clip levels: 50 for ClipLow and 1 for
  // ClipHigh are each within range.
  Range<double> ClipLow{1.0, 50.0};
  Range<double> ClipHigh{1.0, 99.0};
  Range<double> Multiplier{1.0, 10.0};
  Range<bool> Ellip{false, true};
  Range<bool> Gauss{false, true};
  Range<int> GaussMethod{0, 1};
  Range<bool> Tophat{false, true};
  Range<int> TophatMethod{0, 2};
  Range<bool> Divergence{false, true};
  Range<int> DivergenceMethod{0, 1};
  Range<double> FocalLength{0.0, 10000.0};
  Range<double> Separation{0.0, 10000.0};
  Range<double> XReferenceDiameter{0.0, 1e12};
  Range<double> YReferenceDiameter{0.0, 1e12};
  Range<bool> Histogram{false, true};
  Range<int> BucketSize{1, 256};
  Range<bool> Statistics{false, true};
  Range<int> StatisticsMethod{0, 2};
  Range<long> Time{0, 3599999};
  Range<int> Frames{1, 100000};

  static std::span<const RRange> Entries();
};

struct DisplayStructRange : StructRange<DisplayStructRange, DisplayStruct> {
  Range<bool> BeamView2D{false, true};
  Range<int> Cursors{0, 3};
  Range<bool> CursorProfiles{false, true};
  Range<int> Origin{0, 4};
  // The limits are points, each an x and y pair. As built, both corners are (0, 0), so the origin
  // is the one point within range until the working limits arrive.
  Range<POINT> ManualOrigin{{0, 0}, {0, 0}};
  Range<int> BeamColors{0, 4};
  Range<int> ScaleType{0, 5};
  Range<int> Scale{0, 5};
  Range<int> BeamDisplay{0, 6};
  Range<int> ReferenceSource{0, 2};
  Range<double> LowerThreshold{0.0, 255.0};
  Range<double> UpperThreshold{0.0, 255.0};
  Range<bool> ColorBar{false, true};
  Range<int> CursorAxis{0, 1};
  Range<int> Crosshair{0, 4};
  Range<bool> Grid{false, true};
  Range<bool> CrossHatch{false, true};
  Range<bool> Contour{false, true};
  Range<bool> WireFrame{false, true};
  Range<bool> Surface{false, true};
  Range<int> Rotate{0, 355};
  Range<int> Tilt{0, 90};
  Range<int> Slice{0, 0};

  static std::span<const RRange> Entries();
};

// The program-wide tables, built before main() runs.
extern ApertureStructRange ApertureRange;
extern CameraStructRange CameraRange;
extern CameraSpecialStructRange CameraSpecialRange;
extern CaptureStructRange CaptureRange;
extern ComputationsStructRange ComputationsRange;
// Not const, like the other tables: the limits of ManualOrigin and Slice are written at run time,
// and each file that includes this header sees the new values.
extern DisplayStructRange DisplayRange;
