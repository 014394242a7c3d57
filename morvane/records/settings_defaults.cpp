// The built-in settings records: what the configuration object applies before
// it reads a configuration file. Fields not named here are zero (empty texts,
// false, 0).
#include <cstring>

#include "morvane/records/settings_records.h"
#include "platform/grabber_wire/grabber_numbers.h"

namespace morvane {
namespace {

// Builds one settings record per function, fourteen in all, and returns each by value. Each
// function starts from a value-initialised record, overwrites the fields it names and copies fixed
// texts in through SetText. The functions share no mutable state and do not call one another, so
// they can run in any order and repeatedly with the same result. Many assignments repeat the zero
// already there and merely spell out the choice; the non-zero ones are what a changed default has
// to keep consistent.
template <std::size_t N>
void SetText(char (&field)[N], const char* text) {
  // Clears the whole array, so the last byte, which the copy below never reaches, is NUL whatever
  // the field held before.
  std::memset(field, 0, N);
  // Copies at most N - 1 characters and cuts longer text silently. An 8-byte field just holds
  // "1/10000": seven characters and the NUL.
  std::strncpy(field, text, N - 1);
}

}  // namespace

ApertureStruct DefaultApertureStruct() {
  ApertureStruct a{};
  a.DrawShape = draw_shape::kNone;
  a.CenterXLoc = 16.0;
  a.CenterYLoc = 15.0;
  // Equal axes, so an elliptical shape would start as a circle and Rotation would not alter it.
  // The geometry is preset although both shapes are kNone.
  a.Major = 8.0;
  a.Minor = 8.0;
  a.Rotation = 0;
  a.DisplayShape = draw_shape::kNone;
  a.AutoAperture = false;
  a.AutoApertureMult = 2.0;
  return a;
}

CameraStruct DefaultCameraStruct() {
  CameraStruct c{};
  SetText(c.CameraName, "Pulnix TM-745");
  SetText(c.CAMFile, "~NONE.CAM");
  c.Resolution = 2;
  c.FrameBufferSize = 128;
  c.NumberFrames = 4;
  c.FramesNotSize = true;
  c.SyncSource = sync_source::kGenlock;
  c.PixelBits = 8;
  // Square pixels, 13 by 13 in the unit set by PixelUnits. Changing the unit alone would give the
  // same numbers a different physical size.
  c.PixelHScale = 13.0;
  c.PixelVScale = 13.0;
  c.PixelUnits = pixel_units::kMicrometres;
  c.Gamma = 1.0;
  c.Lens = true;
  return c;
}

CameraSpecialStruct DefaultCameraSpecialStruct() {
  // Must keep eight entries: a shorter list still compiles but leaves null pointers, which SetText
  // would hand to strncpy.
  static constexpr const char* kShutterLabels[8] = {"None",   "1/125",  "1/250",  "1/500",
                                                    "1/1000", "1/2000", "1/4000", "1/10000"};
  static constexpr std::int32_t kPLL[7] = {769, 3, 6, 0, 1909, 1489, 1024};
  CameraSpecialStruct s{};
  s.SyncPolarity = false;
  s.ERCPolarity = false;
  s.TransferMode = transfer_mode::kInterline;
  s.ScanMode = scan_mode::kInterlaced;
  s.Shutter = true;
  for (int i = 0; i < 8; ++i) SetText(s.ShutterLabels[i], kShutterLabels[i]);
  s.Integration = false;
  s.IntegrationPolarity = false;
  for (int i = 0; i < 7; ++i) s.PLL[i] = kPLL[i];
  s.HorizontalStart = 112;
  s.HorizontalSize = 632;
  s.VerticalStart = 32;
  s.VerticalSize = 480;
  return s;
}

CaptureStruct DefaultCaptureStruct() {
  CaptureStruct c{};
  c.CaptureMethod = capture_method::kContinuous;
  c.CaptureInterval = 1;
  c.BlockLength = 1;
  c.Integration = 1;
  c.PostFrameBuffer = false;
  c.PostFile = true;
  c.PostStart = 1;
  c.PostNumber = 1;
  c.CameraInputList[0] = 1;
  c.CameraInput = 0;
  for (int i = 0; i < 4; ++i) {
    c.CameraShutter[i] = 0;
    c.CameraGain[i] = 0;
    c.CameraGainEffect[i] = 1.0;
    c.CameraBlack[i] = 256;
    c.VideoTriggerLevel[i] = 0;
  }
  c.TriggerType = grabber_wire::kTriggerFreeRunning;
  c.TriggerOutAlways = true;
  c.TriggerOutDelay = true;
  c.TriggerPolarity = false;
  c.TriggerInterval = 1;
  c.IntegrateInterval = 1;
  // Averaging, results and summing are off, yet each has a frame count of 16, so switching one on
  // does not start from a count of zero.
  c.Average = false;
  c.AverageFrames = 16;
  c.Results = false;
  c.ResultsFrames = 16;
  c.Summing = false;
  c.SummingFrames = 16;
  c.GainCorrect = false;
  c.ReferenceSubtract = false;
  c.Convolution = 0;
  c.ReferenceSource = reference_source::kCurrentFrame;
  c.MaxHorizontal = 128;
  c.MaxVertical = 120;
  c.ZoomIndex = 0;
  c.NumZooms = 6;
  c.CaptureLoc = POINT{90, 32};
  // Same 128 by 120 as MaxHorizontal and MaxVertical above; change them together to keep the
  // default window at the maximum.
  c.CaptureSize = POINT{128, 120};
  c.CaptureResolution = 2;
  c.MaxNumberFrames = 0;
  return c;
}

ComputationsStruct DefaultComputationsStruct() {
  ComputationsStruct c{};
  c.EnergyOfBeam = 0.0;
  c.EnergyOfFrame = 0.0;
  c.EnergyConv = 0.0;
  c.DensityConv = 0.0;
  c.EnergyUnits = 6;
  c.Quant = true;
  c.BeamWidthMethod = beam_width::kFourSigma;
  c.ClipLow = 10.0;
  c.ClipHigh = 90.0;
  c.Multiplier = 1.561;
  c.Ellip = false;
  // The analyses below start switched off, but their method fields are still set, so turning one
  // on finds a defined method.
  c.Gauss = false;
  c.GaussMethod = gauss_method::kWholeBeam;
  c.Tophat = false;
  c.TophatMethod = tophat_method::kAboveClip;
  c.Divergence = false;
  c.DivergenceMethod = divergence_method::kFocalLength;
  c.FocalLength = 0.5;
  c.Separation = 0.5;
  c.XReferenceDiameter = 0.0;
  c.YReferenceDiameter = 0.0;
  c.Histogram = false;
  c.BucketSize = 16;
  c.Statistics = false;
  c.StatisticsMethod = statistics_method::kContinuous;
  c.Time = 300;
  c.Frames = 64;
  return c;
}

DisplayStruct DefaultDisplayStruct() {
  DisplayStruct d{};
  d.BeamView2D = true;
  d.Cursors = cursor_mode::kManual;
  d.CursorProfiles = true;
  d.Origin = origin::kCaptureFirstRow;
  d.ManualOrigin = POINT{0, 0};
  d.BeamColors = beam_colors::kColorContinuous;
  d.ScaleType = scale_type::kUser;
  d.Scale = 0;
  d.BeamDisplay = beam_display::kCurrentAlone;
  d.ReferenceSource = reference_source::kCurrentFrame;
  d.LowerThreshold = 0.0;
  d.UpperThreshold = 252.0;
  d.ColorBar = true;
  d.CursorAxis = cursor_axis::kFrame;
  d.Crosshair = crosshair_mode::kOff;
  d.Grid = false;
  d.CrossHatch = true;
  d.Contour = false;
  d.WireFrame = true;
  d.Surface = false;
  d.Rotate = 45;
  d.Tilt = 15;
  d.Slice = 0;
  d.LightBackground = false;
  return d;
}

MiscStruct DefaultMiscStruct() {
  MiscStruct m{};
  SetText(m.ConfigFileName, "zevm2.cfg");
  m.SaveConfigOnExit = false;
  m.ConfigLockOut = config_lock::kUnlocked;
  m.FrameGrabberModel = grabber_model::kZentra8;
  m.FrameGrabberVersion = 63;
  // Set explicitly because the zeroed record would otherwise hold 0, which could not be told from
  // a serial number of 0.
  m.FrameGrabberSerialNumber = -1;
  m.Offline = false;
  m.StickyComment = sticky_comment::kNone;
  m.CameraGain1 = 0;
  m.CameraGain4 = 383;
  m.CameraBlack = 0;
  return m;
}

ExportStruct DefaultExportStruct() {
  ExportStruct e{};
  e.ExportPlot = true;
  e.ExportData = false;
  e.StartFrame = 1;
  e.NumberFrames = 1;
  e.BMP = true;
  return e;
}

FROGStruct DefaultFROGStruct() {
  FROGStruct f{};
  // Takes the parameters from the frame header. The steps below are per column and per row: ten
  // columns span 10 x 10.0 = 100 in delay, ten rows 10 x 0.123 = 1.23 in wavelength.
  f.UseHeaderInfo = true;
  f.DelayIncrement = 10.0;
  f.WavelengthIncrement = 0.123;
  f.CenterWavelength = 413.7;
  return f;
}

PrintStruct DefaultPrintStruct() {
  PrintStruct p{};
  p.StartFrame = 1;
  p.NumberFrames = 0;
  return p;
}

LoadSaveStruct DefaultLoadSaveStruct() {
  LoadSaveStruct l{};
  // Record and frame numbers start at 1 here, so the zeroed record would not do; the defaults
  // cover one record, placed from frame 1.
  l.StartRecord = 1;
  l.NumberRecords = 1;
  l.StartFrame = 1;
  l.Append = false;
  return l;
}

LoggingStruct DefaultLoggingStruct() {
  LoggingStruct l{};
  // All three logs start off; the file names stay empty, while the format and limits below are
  // only presets.
  l.DataLogging = logging_mode::kOff;
  l.ResultsLogging = logging_mode::kOff;
  l.ResultsFormat = results_format::kMathProgram;
  l.ExportLogging = logging_mode::kOff;
  l.BMP = true;
  l.LoggingMethod = 64;
  l.NumberFrames = 300;
  l.Time = 0;
  l.PassFailFilter = pass_fail_filter::kAll;
  // No bit of sync_bits is set in either mask, so neither data nor results logging is
  // synchronised.
  l.SyncLogging = 0;
  l.SyncRemote = 0;
  return l;
}

M2Struct DefaultM2Struct() {
  // Optical density x 100 by wheel and position. Densities add: wheel A position 3 (15) with wheel
  // B position 7 (130) gives 145, a transmission of 10^-1.45, about 3.5 percent.
  static constexpr std::int32_t kNDTable[2][8] = {
      {10000, 0, 0, 15, 30, 50, 70, 100},  // wheel A; position 0 is the shutter
      {0, 430, 400, 330, 300, 230, 200, 130},
  };
  M2Struct m{};
  m.WaveLength = 670.0;
  m.FocalLength = 500;
  m.LaserLocation = 0.0;
  // Axis values are motor steps, so with StepsMM = 50 the scan runs from 350 / 50 = 7 mm to 1200 /
  // 50 = 24 mm in steps of 0.2 mm. Changing StepsMM alone changes the millimetres all of them
  // stand for.
  m.ZStart = 350;
  m.ZStop = 1200;
  m.ZStep = 10;
  m.ZLocation = 0;
  m.ZFix = 1300;
  m.ZLens = 0;
  m.ZCam = 0;
  // Stays 0 here although ZFix + ZLens + ZCam is already 1300; the sum is not formed in this
  // function.
  m.ZCal = 0;
  m.ZMin = 0;
  m.M2Mode = m2_mode::kAutomatic;
  m.NumberOfRuns = 1;
  m.StepsMM = 50;
  m.StepRate = 0;
  m.StepsIndex = 25;
  m.HomeOffset = 0;
  for (int wheel = 0; wheel < 2; ++wheel) {
    for (int slot = 0; slot < 8; ++slot) m.NDTable[wheel][slot] = kNDTable[wheel][slot];
  }
  // Must be -1, since 0 would select the first entry of NDList, which this function leaves zeroed.
  m.NDIndex = -1;
  return m;
}

PassFailStruct DefaultPassFailStruct() {
  PassFailStruct p{};
  // Has no effect until PassFail turns testing on; WhenResults is then 0, kOnFail, so the beep
  // marks a failure. Every limit pair also starts with MinOn and MaxOn false.
  p.Beep = true;
  return p;
}

}  // namespace morvane
