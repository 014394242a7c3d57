// TConfig: the setters of the acquisition records (camera, camera window,
// capture), with the gain and black-level conversion to the board's DAC values.
#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstring>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/records/ranges.h"
#include "platform/grabber_wire/grabber_numbers.h"

namespace {

std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

// Bits per pixel of a genlock camera on each board model; 0 leaves the
// camera's value. The 700 family is matched by its full model number.
std::int32_t BoardPixelBits(std::int32_t model) {
  if (!morvane::Is700Series(model)) model = model / 100 * 100;
  switch (model) {
    case morvane::grabber_model::kZentra8:
      return 8;
    case morvane::grabber_model::kZentra10:
      return 10;
    case morvane::grabber_model::kZentra12:
      return 12;
    case 708:
      return 8;
    case 710:
      return 10;
    case 712:
      return 12;
    case 714:
      return 14;
    default:
      return 0;
  }
}

// The gain and black level of input `i` from the record's nominal values to
// the board's DAC values. A nominal black level is 256 for neutral.
void ConvertGainAndBlack(CaptureStruct& capture, const MiscStruct& misc, int i) {
  if (morvane::Is700Series(misc.FrameGrabberModel)) {
    // The board's gain is calibrated at six gain factors 0.8..1.3; the DAC
    // value is interpolated (or extrapolated) between two of them.
    static constexpr double kBreaks[6] = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3};
    const double given = capture.CameraGainEffect[i];
    const double effect = given < 2.0 ? given : 2.0;
    capture.CameraGainEffect[i] = effect;
    int k = 5;
    for (int j = 1; j <= 4; ++j) {
      if (kBreaks[j] > effect) {
        k = j;
        break;
      }
    }
    const double low = misc.CameraGain[k - 1];
    const double high = misc.CameraGain[k];
    capture.CameraGain[i] = morvane::TruncateToInt(low + (effect - kBreaks[k - 1]) * 10 * (high - low));
    if (capture.CameraBlack[i] < 512) {
      const std::int64_t black = (std::int64_t{capture.CameraBlack[i]} - 256) * 32 + misc.CameraBlack;
      capture.CameraBlack[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(black, 0, 16383));
    }
  } else {
    const double effect = capture.CameraGainEffect[i];
    const std::int32_t gain =
        morvane::TruncateToInt(double(misc.CameraGain4 - misc.CameraGain1) * ((effect - 1.0) / 3.0)) + misc.CameraGain1;
    capture.CameraGain[i] = Clamp(gain, CaptureRange.CameraGain.MIN, CaptureRange.CameraGain.MAX);
    if (capture.CameraBlack[i] > 511) {
      const std::int64_t black = (std::int64_t{capture.CameraBlack[i]} - misc.CameraBlack) * 512 / 16384 + 256;
      capture.CameraBlack[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(black, 0, 511));
    }
  }
}

void UpperCase(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size && text[i] != '\0'; ++i) {
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
}

}  // namespace

void TConfig::SetCamera(const CameraStruct& camera, bool send) {
  CameraStruct copy = camera;
  copy.NumberFrames = 1;
  copy.FramesNotSize = true;
  copy.PixelUnits = morvane::pixel_units::kMicrometres;
  copy.Lens = false;
  if (copy.SyncSource == morvane::sync_source::kGenlock) {
    // A genlock camera has square pixels and the board's depth.
    copy.PixelHScale = copy.PixelVScale;
    if (const std::int32_t bits = BoardPixelBits(Misc.FrameGrabberModel)) copy.PixelBits = bits;
  }
  if (!morvane::GetHeliVex3() && VxD) VxD->SetPublicCamera(copy);
  if (inConstructor) {
    Camera = copy;
    return;
  }

  const bool geometry_changed = std::strncmp(copy.CAMFile, Camera.CAMFile, sizeof copy.CAMFile) != 0 ||
                                copy.Resolution != Camera.Resolution || copy.FrameBufferSize != Camera.FrameBufferSize;
  const bool scale_changed = copy.PixelHScale != Camera.PixelHScale || copy.PixelVScale != Camera.PixelVScale ||
                             copy.PixelUnits != Camera.PixelUnits;
  Camera = copy;
  Camera.CAMFile[sizeof Camera.CAMFile - 1] = '\0';
  UpperCase(Camera.CAMFile, sizeof Camera.CAMFile);
  if (geometry_changed) RebuildCaptureWindow();
  if (geometry_changed || scale_changed) {
    const ComputationsStruct computations = Computations;
    SetComputations(computations);
  }
  if (send) {
    SendNotification(morvane::kCameraChanged);
  } else {
    PostNotification(morvane::kCameraChanged);
  }
}

void TConfig::SetCameraSpecial(const CameraSpecialStruct& special) {
  if (!morvane::GetHeliVex3() && VxD) VxD->SetPublicSpecial(special);
  if (inConstructor) {
    CameraSpecial = special;
    return;
  }
  bool changed = special.HorizontalStart != CameraSpecial.HorizontalStart ||
                 special.HorizontalSize != CameraSpecial.HorizontalSize ||
                 special.VerticalStart != CameraSpecial.VerticalStart ||
                 special.VerticalSize != CameraSpecial.VerticalSize;
  CameraSpecial = special;
  // Without a transfer mode the camera takes no external trigger.
  if (CameraSpecial.TransferMode == morvane::transfer_mode::kLine && Capture.TriggerType >= grabber_wire::kTriggerIn) {
    Capture.TriggerType = grabber_wire::kTriggerFreeRunning;
    changed = true;
  }
  if (changed) {
    RebuildCaptureWindow();
    const DisplayStruct display = GetDisplay();
    SetDisplay(display);
  }
  PostNotification(morvane::kCameraSpecialChanged);
}

void TConfig::SetCapture(const CaptureStruct& capture) {
  CaptureStruct copy = capture;
  // Held off: one camera input, no frame summing, gain correction, reference
  // subtraction or smoothing.
  copy.CaptureInterval = 1;
  const std::int32_t one_input[4] = {1, 0, 0, 0};
  std::memcpy(copy.CameraInputList, one_input, sizeof one_input);
  copy.CameraInput = 0;
  std::memset(copy.VideoTriggerLevel, 0, sizeof copy.VideoTriggerLevel);
  copy.Summing = false;
  copy.GainCorrect = false;
  copy.ReferenceSubtract = false;
  copy.Convolution = 0;
  if (!Misc.IntGain) ConvertGainAndBlack(copy, Misc, copy.CameraInput);

  const std::int32_t old_num_zooms = copy.NumZooms;
  const std::int32_t old_zoom_index = copy.ZoomIndex;
  const POINT old_size = copy.CaptureSize;
  MakeZoomTable(Camera, copy);
  if (copy.NumZooms != old_num_zooms) FollowZoomTable(copy, old_num_zooms, old_zoom_index, old_size);
  if (Misc.Offline) copy.CaptureMethod = morvane::capture_method::kOffline;
  Capture = copy;

  if (!morvane::GetHeliVex3() && VxD) VxD->SetPublicCapture(Capture);
  DisplayStruct display = GetDisplay();
  if (display.ReferenceSource != Capture.ReferenceSource) {
    display.ReferenceSource = Capture.ReferenceSource;
    SetDisplay(display);
  }
  if (!inConstructor) PostNotification(morvane::kCaptureChanged);
}

void TConfig::SetMaxNumberFrames(int frames) {
  CaptureStruct capture = Capture;
  capture.MaxNumberFrames = frames;
  SetCapture(capture);
}
