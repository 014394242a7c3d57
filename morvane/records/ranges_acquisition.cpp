/*
 * Says which fields of the aperture, camera, capture, computation and display settings have
 * limits, and defines the program-wide tables that hold those limits. Each Entries() builds a
 * constant array with one RRange row for each limited field and returns it as a span, so a caller
 * can walk a table without knowing its members. The rows are fixed at compile time, while the
 * limits themselves live in the table objects at the end and can change at run time. A new limited
 * field therefore needs both a member in the header and a row here.
 */
#include "morvane/records/ranges_acquisition.h"

#include <cstddef>

// The tables keep one entry per line, as the records list their fields.
// clang-format off
std::span<const RRange> ApertureStructRange::Entries() {
  using Table = ApertureStructRange;
  using Record = ApertureStruct;
  // The array must be static, because the span returned below holds only a pointer and a length,
  // and an array with automatic storage would be gone before the caller read it. RANGE_ENTRY
  // receives just a member name, so the aliases Table and Record supply the two types that a row
  // ties together. They must keep exactly these names in each function.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(DrawShape),
      RANGE_ENTRY(CenterXLoc),
      RANGE_ENTRY(CenterYLoc),
      RANGE_ENTRY(Major),
      RANGE_ENTRY(Minor),
      RANGE_ENTRY(Rotation),
      RANGE_ENTRY(DisplayShape),
      RANGE_ENTRY(AutoAperture),
      RANGE_ENTRY(AutoApertureMult),
  };
  return kEntries;
}

std::span<const RRange> CameraStructRange::Entries() {
  using Table = CameraStructRange;
  using Record = CameraStruct;
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(CameraName),
      RANGE_ENTRY(CAMPath),
      RANGE_ENTRY(CAMFile),
      RANGE_ENTRY(Resolution),
      RANGE_ENTRY(FrameBufferSize),
      RANGE_ENTRY(NumberFrames),
      RANGE_ENTRY(FramesNotSize),
      RANGE_ENTRY(SyncSource),
      RANGE_ENTRY(PixelBits),
      RANGE_ENTRY(PixelHScale),
      RANGE_ENTRY(PixelVScale),
      RANGE_ENTRY(PixelUnits),
      RANGE_ENTRY(Gamma),
      RANGE_ENTRY(Lens),
  };
  // The span takes its length from the array type, here 14 rows, so adding or removing a row needs
  // no separate count to be updated.
  return kEntries;
}

std::span<const RRange> CameraSpecialStructRange::Entries() {
  using Table = CameraSpecialStructRange;
  using Record = CameraSpecialStruct;
  // A row stands for one element, so the arrays are written out: 5 single fields, 8 shutter
  // labels, 7 PLL values and 4 window fields make 24 rows. If the length of either array changes
  // in the header, its rows must change with it.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(SyncPolarity),
      RANGE_ENTRY(ERCPolarity),
      RANGE_ENTRY(TransferMode),
      RANGE_ENTRY(ScanMode),
      RANGE_ENTRY(Shutter),
      RANGE_ENTRY(ShutterLabels[0]),
      RANGE_ENTRY(ShutterLabels[1]),
      RANGE_ENTRY(ShutterLabels[2]),
      RANGE_ENTRY(ShutterLabels[3]),
      RANGE_ENTRY(ShutterLabels[4]),
      RANGE_ENTRY(ShutterLabels[5]),
      RANGE_ENTRY(ShutterLabels[6]),
      RANGE_ENTRY(ShutterLabels[7]),
      RANGE_ENTRY(PLL[0]),
      RANGE_ENTRY(PLL[1]),
      RANGE_ENTRY(PLL[2]),
      RANGE_ENTRY(PLL[3]),
      RANGE_ENTRY(PLL[4]),
      RANGE_ENTRY(PLL[5]),
      RANGE_ENTRY(PLL[6]),
      RANGE_ENTRY(HorizontalStart),
      RANGE_ENTRY(HorizontalSize),
      RANGE_ENTRY(VerticalStart),
      RANGE_ENTRY(VerticalSize),
  };
  return kEntries;
}

std::span<const RRange> CaptureStructRange::Entries() {
  using Table = CaptureStructRange;
  using Record = CaptureStruct;
  // The per-input fields, such as CameraShutter and CameraGain, are named without a subscript,
  // unlike the arrays of the camera special table. An array starts at its first element, which is
  // the one for the current input.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(CaptureMethod),
      RANGE_ENTRY(CaptureInterval),
      RANGE_ENTRY(BlockLength),
      RANGE_ENTRY(PostFrameBuffer),
      RANGE_ENTRY(PostFile),
      RANGE_ENTRY(PostFileName),
      RANGE_ENTRY(PostStart),
      RANGE_ENTRY(PostNumber),
      RANGE_ENTRY(CameraInput),
      RANGE_ENTRY(CameraShutter),
      RANGE_ENTRY(CameraGain),
      RANGE_ENTRY(CameraGainEffect),
      RANGE_ENTRY(CameraBlack),
      RANGE_ENTRY(TriggerType),
      RANGE_ENTRY(TriggerOutAlways),
      RANGE_ENTRY(TriggerOutDelay),
      RANGE_ENTRY(TriggerPolarity),
      RANGE_ENTRY(TriggerInterval),
      RANGE_ENTRY(IntegrateInterval),
      RANGE_ENTRY(VideoTriggerLevel),
      RANGE_ENTRY(Summing),
      RANGE_ENTRY(SummingFrames),
      RANGE_ENTRY(Average),
      RANGE_ENTRY(AverageFrames),
      RANGE_ENTRY(GainCorrect),
      RANGE_ENTRY(ReferenceSubtract),
      RANGE_ENTRY(Convolution),
      RANGE_ENTRY(ReferenceSource),
  };
  return kEntries;
}

std::span<const RRange> ComputationsStructRange::Entries() {
  using Table = ComputationsStructRange;
  using Record = ComputationsStruct;
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(EnergyOfBeam),
      RANGE_ENTRY(EnergyOfFrame),
      RANGE_ENTRY(EnergyConv),
      RANGE_ENTRY(DensityConv),
      RANGE_ENTRY(EnergyUnits),
      RANGE_ENTRY(Quant),
      RANGE_ENTRY(BeamWidthMethod),
      RANGE_ENTRY(ClipLow),
      RANGE_ENTRY(ClipHigh),
      RANGE_ENTRY(Multiplier),
      RANGE_ENTRY(Ellip),
      RANGE_ENTRY(Gauss),
      RANGE_ENTRY(GaussMethod),
      RANGE_ENTRY(Tophat),
      RANGE_ENTRY(TophatMethod),
      RANGE_ENTRY(Divergence),
      RANGE_ENTRY(DivergenceMethod),
      RANGE_ENTRY(FocalLength),
      RANGE_ENTRY(Separation),
      RANGE_ENTRY(XReferenceDiameter),
      RANGE_ENTRY(YReferenceDiameter),
      RANGE_ENTRY(Histogram),
      RANGE_ENTRY(BucketSize),
      RANGE_ENTRY(Statistics),
      RANGE_ENTRY(StatisticsMethod),
      RANGE_ENTRY(Time),
      RANGE_ENTRY(Frames),
  };
  return kEntries;
}

std::span<const RRange> DisplayStructRange::Entries() {
  using Table = DisplayStructRange;
  using Record = DisplayStruct;
  // ReferenceSource also has a row in the capture table. The local aliases keep the two apart, so
  // each row refers to its own record and its own limits.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(BeamView2D),
      RANGE_ENTRY(Cursors),
      RANGE_ENTRY(CursorProfiles),
      RANGE_ENTRY(Origin),
      RANGE_ENTRY(ManualOrigin),
      RANGE_ENTRY(BeamColors),
      RANGE_ENTRY(ScaleType),
      RANGE_ENTRY(Scale),
      RANGE_ENTRY(BeamDisplay),
      RANGE_ENTRY(ReferenceSource),
      RANGE_ENTRY(LowerThreshold),
      RANGE_ENTRY(UpperThreshold),
      RANGE_ENTRY(ColorBar),
      RANGE_ENTRY(CursorAxis),
      RANGE_ENTRY(Crosshair),
      RANGE_ENTRY(Grid),
      RANGE_ENTRY(CrossHatch),
      RANGE_ENTRY(Contour),
      RANGE_ENTRY(WireFrame),
      RANGE_ENTRY(Surface),
      RANGE_ENTRY(Rotate),
      RANGE_ENTRY(Tilt),
      RANGE_ENTRY(Slice),
  };
  return kEntries;
}

// With constinit the compiler rejects an initialiser that would have to run at start-up, so even
// constructors of static objects in other files find the limits in place. It does not make the
// object const, which matters because some limits are replaced later. The empty braces take their
// values from the default member initialisers in the header.
constinit ApertureStructRange ApertureRange{};
constinit CameraStructRange CameraRange{};
constinit CameraSpecialStructRange CameraSpecialRange{};
constinit CaptureStructRange CaptureRange{};
constinit ComputationsStructRange ComputationsRange{};
constinit DisplayStructRange DisplayRange{};

// clang-format on
