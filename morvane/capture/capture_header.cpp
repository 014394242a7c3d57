// The header of each capture: the settings it was taken with, as the driver's
// information block of its buffer reports them, and its date and time.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "morvane/capture/capture.h"
#include "morvane/config/config.h"
#include "platform/grabber_wire/grabber_records.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/app_settings.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/system_time.h"

namespace {

// Frames are at most 2048 x 2048 (the frame store's and the buffers' size).
constexpr std::int32_t kHeaderMaxSide = 2048;
// Ticks are milliseconds; a file time counts 100-ns intervals.
constexpr std::uint64_t kFileTimePerTick = 10000;

// Copies a comment into a header's field, always terminated.
void CopyComment(const char (&from)[256], char (&to)[256]) {
  const std::size_t length = strnlen(from, sizeof from - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// The driver's block over the capture settings, checked here, once: an input
// outside the four and a size beyond the buffers are held to what exists.
void CopyCaptureInfo(const tagCaptureInfo& info, const CaptureStruct& settings, ZEVHeader* Header) {
  Header->Capture = settings;
  const int input = info.CameraInput < 4 ? info.CameraInput : 0;
  CaptureStruct& capture = Header->Capture;
  capture.CameraInput = input;
  capture.CameraShutter[input] = info.CameraShutter;
  capture.CameraGain[input] = info.CameraGain;
  capture.CameraGainEffect[input] = info.CameraGainEffect;
  capture.CameraBlack[input] = info.CameraBlack;
  capture.ZoomIndex = info.ZoomIndex;
  capture.CaptureLoc = POINT{info.CaptureLoc[0], info.CaptureLoc[1]};
  const std::int32_t width = info.CaptureSize[0];  // copied out of the packed block
  const std::int32_t height = info.CaptureSize[1];
  capture.CaptureSize = POINT{std::min(width, kHeaderMaxSide), std::min(height, kHeaderMaxSide)};
  capture.CaptureResolution = info.CaptureResolution;
  if (TConfig::isHelivex(Header->Camera)) capture.CaptureSize.y &= ~1;

  Header->Camera.Lens = info.Lens != 0;
  if (!Header->Camera.Lens) {
    // The board counts rows from the other end of the camera window.
    const CameraSpecialStruct& special = Header->CameraSpecial;
    auto row = static_cast<std::uint16_t>(2 * special.VerticalStart + special.VerticalSize -
                                          (capture.CaptureSize.y << capture.CaptureResolution) - capture.CaptureLoc.y);
    if (row & 1) row = static_cast<std::uint16_t>(row - 1);
    capture.CaptureLoc.y = row;
  }
  Header->Interlaced = info.Interlaced;
}

// The capture's time: now, less the time since the driver took it (`tick`
// is the driver's clock now). Nothing when the time does not convert.
void StampTakenTime(const tagCaptureInfo& info, ULONG tick, ZEVHeader* Header) {
  const std::uint32_t latency = static_cast<std::uint32_t>(tick) - info.Time;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t taken =
      (std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) - std::uint64_t{latency} * kFileTimePerTick;
  const FILETIME utc{static_cast<DWORD>(taken), static_cast<DWORD>(taken >> 32)};
  FILETIME local{};
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return;
  Header->Date.Year = time.wYear;
  Header->Date.Month = time.wMonth;
  Header->Date.Day = time.wDay;
  Header->Time.ti_hour = static_cast<std::uint8_t>(time.wHour);
  Header->Time.ti_min = static_cast<std::uint8_t>(time.wMinute);
  Header->Time.ti_sec = static_cast<std::uint8_t>(time.wSecond);
  Header->Time.ti_hund = static_cast<std::uint8_t>(time.wMilliseconds / 10);
}

}  // namespace

void TCapture::MakeNewHeader(int BufferNumber, ZEVHeader* Header) {
  std::memset(Header, 0, sizeof *Header);
  if (Demo()) {
    *Header = *FrameBuffer->GetInfo(morvane::kNoFrame);
    Header->Interlaced = 0;
  }
  std::memcpy(Header->HeaderVersion, "m4.00", 6);
  Header->Camera = Camera;
  Header->PixelBitsFraction = 15 - Config->GetPixelBits(Header);
  Header->CameraSpecial = Config->GetCameraSpecial();
  const ComputationsStruct comp = Config->GetComputations();
  Header->EnergyOfBeam = comp.EnergyOfBeam;
  Header->EnergyOfFrame = comp.EnergyOfFrame;
  Header->EnergyUnits = comp.EnergyUnits;
  Header->AC = 0;
  Header->RS = 0;
  Header->GC = 0;
  Header->Flags = Demo() ? 1 : 0;
  const MiscStruct misc = Config->GetMisc();
  if (misc.StickyComment == morvane::sticky_comment::kAllAndFuture) {
    CopyComment(misc.CommentLine, Header->CommentLine);
    if (Header->CommentLine[0] != '\0') Header->Flags |= 2;
  }

  if (Demo()) {
    // Camera frames at 30 per second since the last header; the rest keeps
    // the generic header's capture settings, date and time.
    const std::uint32_t now = GetTickCount();
    CaptureInterval = static_cast<std::int32_t>((static_cast<double>(now - demo_clock_) + 0.5) * (1.0 / 30.0));
    demo_clock_ = now;
    return;
  }
  const tagCaptureInfo* info = Config->GetCaptureHeader(BufferNumber - 1);
  if (!info) return;

  CaptureInterval += static_cast<std::int32_t>(info->CaptureFrames);
  CopyCaptureInfo(*info, Capture, Header);

  ULONG tick = info->Time;
  if (Companion()) {
    tick = GetTickCount();
  } else if (VxD && !VxD->GetTicks(&tick)) {
    tick = info->Time;  // no reading: no correction
  }
  StampTakenTime(*info, tick, Header);
}
