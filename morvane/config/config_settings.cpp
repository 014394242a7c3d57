// TConfig: the setters of the analysis, output, M2 and program records.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/lib/int_math.h"

namespace {

// Case-insensitive comparison of a short ASCII name.
bool NameIs(const char* name, const char* expected) {
  for (; *name && *expected; ++name, ++expected) {
    if (std::tolower(static_cast<unsigned char>(*name)) != *expected) return false;
  }
  return *name == '\0' && *expected == '\0';
}

// Whether the last component of a path has an extension.
bool HasExtension(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return std::strchr(name, '.') != nullptr;
}

// Appends `extension` when the whole name still fits the field.
template <std::size_t N>
void AppendExtension(char (&field)[N], const std::string& extension) {
  const std::size_t length = std::strlen(field);
  if (length + extension.size() < N) std::memcpy(field + length, extension.c_str(), extension.size() + 1);
}

std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

}  // namespace

void TConfig::SetAperture(const ApertureStruct& aperture) {
  Aperture = aperture;
  Aperture.DisplayShape = morvane::draw_shape::kNone;
  if (inConstructor) return;
  PostNotification(morvane::kApertureChanged);
  // The top-hat analysis needs an aperture.
  if (Aperture.DrawShape == morvane::draw_shape::kNone &&
      Computations.TophatMethod != morvane::tophat_method::kAboveClip) {
    ComputationsStruct computations = Computations;
    computations.TophatMethod = morvane::tophat_method::kAboveClip;
    SetComputations(computations);
  }
}

// The centre goes from origin-relative physical units through sensor pixels to
// frame pixels; the axes are scaled by the binning of the frame shown (of the
// configured capture when no frame is shown).
void TConfig::SetApertureWorld(const ApertureStruct& aperture) {
  ApertureStruct copy = aperture;
  double x = copy.CenterXLoc / Camera.PixelHScale;
  double y = copy.CenterYLoc / Camera.PixelVScale;
  OriginXYtoPhysicalXY(x, y, GetDisplay().Origin);
  PhysicalXYtoFrameXY(x, y);
  copy.CenterXLoc = x;
  copy.CenterYLoc = y;
  const double binning = std::ldexp(1.0, GetCaptureInfo().CaptureResolution);
  copy.Major = copy.Major / binning / Camera.PixelHScale;
  copy.Minor = copy.Minor / binning / Camera.PixelVScale;
  SetAperture(copy);
}

void TConfig::SetComputations(const ComputationsStruct& computations) {
  Computations = computations;
  // Held off: only the basic results are computed.
  Computations.EnergyOfBeam = 0.0;
  Computations.Quant = true;
  Computations.Ellip = false;
  Computations.Gauss = false;
  Computations.Tophat = false;
  Computations.Divergence = false;
  Computations.Histogram = false;
  Computations.Statistics = false;
  Computations.EnergyConv = 1.0;
  Computations.DensityConv = 1.0;
  if (!inConstructor) PostNotification(morvane::kComputationsChanged);
}

void TConfig::SetComputations(double energyOfBeam, double energyOfFrame, int energyUnits) {
  Computations.EnergyOfBeam = energyOfBeam;
  Computations.EnergyOfFrame = energyOfFrame;
  Computations.EnergyUnits = energyUnits;
  const ComputationsStruct computations = Computations;
  SetComputations(computations);
}

void TConfig::SetDisplay(const DisplayStruct& display) {
  DisplayStruct copy = display;
  copy.Cursors = morvane::cursor_mode::kCentroid;
  copy.CursorProfiles = true;
  copy.Origin = morvane::origin::kCameraFirstRow;
  copy.ScaleType = morvane::scale_type::kUser;
  copy.BeamDisplay = morvane::beam_display::kCurrentAlone;
  copy.LowerThreshold = 0.0;
  copy.UpperThreshold = 16383.0;
  copy.ColorBar = false;
  copy.CursorAxis = morvane::cursor_axis::kFrame;
  copy.Crosshair = morvane::crosshair_mode::kOff;
  copy.Grid = false;
  if (copy.BeamView2D && copy.BeamColors >= morvane::beam_colors::kGreen)
    copy.BeamColors = morvane::beam_colors::kColorContinuous;
  // The camera window's last pixel in 64 bits (the window may come from a
  // file), then held to the 32-bit range.
  const CameraSpecialStruct& window = CameraSpecial;
  const auto last = [](std::int32_t start, std::int32_t size) {
    return morvane::Saturate(std::int64_t{start} + size - 1);
  };
  copy.ManualOrigin.x =
      Clamp(copy.ManualOrigin.x, window.HorizontalStart, last(window.HorizontalStart, window.HorizontalSize));
  copy.ManualOrigin.y =
      Clamp(copy.ManualOrigin.y, window.VerticalStart, last(window.VerticalStart, window.VerticalSize));

  // An open beam window keeps its own settings; the configuration's stay.
  if (!Beam) {
    Display = copy;
  } else {
    const DisplayStruct current = Beam->GetDisplay();
    if (std::memcmp(&current, &copy, sizeof copy) != 0) Beam->SetDisplay(copy);
  }
  if (copy.ReferenceSource != Capture.ReferenceSource) {
    CaptureStruct capture = Capture;
    capture.ReferenceSource = copy.ReferenceSource;
    SetCapture(capture);
  }
  PostNotification(morvane::kDisplayChanged);
}

void TConfig::SetManualOrigin(POINT origin) {
  DisplayStruct display = GetDisplay();
  display.ManualOrigin = origin;
  SetDisplay(display);
}

// The short names "frm", "rdd" and "rdr" name the remote-control channels and
// get no extension.
void TConfig::SetLogging(const LoggingStruct& logging) {
  Logging = logging;
  Logging.DataFileName[sizeof Logging.DataFileName - 1] = '\0';
  Logging.ResultsFileName[sizeof Logging.ResultsFileName - 1] = '\0';
  if (!NameIs(Logging.DataFileName, "frm") && !NameIs(Logging.DataFileName, "rdd") &&
      !HasExtension(Logging.DataFileName)) {
    AppendExtension(Logging.DataFileName, ".MB" + std::to_string(Misc.FrameGrabberModel / 100));
  }
  if (!NameIs(Logging.ResultsFileName, "rdr") && !HasExtension(Logging.ResultsFileName)) {
    AppendExtension(Logging.ResultsFileName, ".RLG");
  }
  if (!inConstructor) PostNotification(morvane::kLoggingChanged);
}

void TConfig::SetM2(const M2Struct& m2) {
  M2 = m2;
  M2.ZCal = M2.ZFix + M2.ZLens + M2.ZCam;
  if (!inConstructor) PostNotification(morvane::kM2Changed);
}

void TConfig::SetM2_ND(const M2Struct& m2) {
  std::memcpy(M2.NDTable, m2.NDTable, sizeof M2.NDTable);
  M2.NDIndex = m2.NDIndex;
  std::memcpy(M2.NDList, m2.NDList, sizeof M2.NDList);
  if (!inConstructor) PostNotification(morvane::kM2Changed);
}

void TConfig::SetM2_Z(const M2Struct& m2) {
  M2.ZFix = m2.ZFix;
  M2.ZLens = m2.ZLens;
  M2.ZCam = m2.ZCam;
  M2.ZCal = M2.ZFix + M2.ZLens + M2.ZCam;
  M2.ZMin = m2.ZMin;
  M2.StepRate = m2.StepRate;
  M2.ZStart = m2.ZStart;
  M2.ZStop = m2.ZStop;
  M2.ZStep = m2.ZStep;
  M2.ZLocation = m2.ZLocation;
  if (!inConstructor) PostNotification(morvane::kM2Changed);
}

void TConfig::SetMisc(const MiscStruct& misc) {
  Misc = misc;
  // The simulated board offers every option.
  if (morvane::GetDemoInterval() != 0) {
    Misc.Option4Camera = true;
    Misc.OptionDigitalCamera = true;
  }
  if (!inConstructor) PostNotification(morvane::kMiscChanged);
}

void TConfig::SetSticky(int mode, const char* comment) {
  MiscStruct misc = Misc;
  misc.StickyComment = mode;
  std::snprintf(misc.CommentLine, sizeof misc.CommentLine, "%s", comment ? comment : "");
  SetMisc(misc);
}

void TConfig::SetPassFail(const PassFailStruct& settings) {
  PassFail = settings;
  if (!inConstructor) PostNotification(morvane::kPassFailChanged);
}
