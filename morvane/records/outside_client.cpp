/*
 * Keeps one process-wide registration record and turns frame headers and distances into plain
 * numbers. MakeFrameInfo takes the size and pixel depth from a header, scales the pixel pitch and
 * calls FileTimeOf for the time stamp. The conversions touch no shared state, and
 * OutsideClientRegistered reads the record without changing it.
 */
#include "morvane/records/outside_client.h"

#include <chrono>
#include <cmath>

namespace morvane {

OutsideClientState& OutsideClient() {
  static OutsideClientState state;
  return state;
}

bool OutsideClientRegistered() {
  const OutsideClientState& state = OutsideClient();
  return state.WindowThatWantsData != nullptr && state.hMapSharedFile != nullptr;
}

namespace {

// 100-ns ticks from 1601-01-01 to the given moment; 0 for a date that does not exist.
std::uint64_t FileTimeOf(const tagDDate& date, const tagTTime& time) {
  using namespace std::chrono;
  const year_month_day day{year{static_cast<int>(date.Year)}, month{date.Month}, std::chrono::day{date.Day}};
  // Ticks are returned unsigned, so a year before 1601 is refused rather than wrapped from a
  // negative count. Midnight on 1601-01-01 itself also gives 0.
  if (!day.ok() || date.Year < 1601 || time.ti_hour > 23 || time.ti_min > 59 || time.ti_sec > 59 || time.ti_hund > 99) {
    return 0;
  }
  constexpr sys_days kEpoch = year{1601} / January / 1;
  const auto since = sys_days{day} - kEpoch + hours{time.ti_hour} + minutes{time.ti_min} + seconds{time.ti_sec} +
                     milliseconds{time.ti_hund * 10};
  return static_cast<std::uint64_t>(duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(since).count());
}

}  // namespace

FrameInfoStruct MakeFrameInfo(const ZEVHeader& header) {
  FrameInfoStruct info{};
  info.width = header.Capture.CaptureSize.x;
  info.height = header.Capture.CaptureSize.y;
  info.size = static_cast<std::int32_t>(std::int64_t{info.width} * info.height * 2);
  info.PixelBits = header.Camera.PixelBits;
  info.PixelBitsFraction = header.PixelBitsFraction;
  const double binning = std::ldexp(1.0, header.Capture.CaptureResolution);
  info.PitchX = header.Camera.PixelHScale * binning;
  info.PitchY = header.Camera.PixelVScale * binning;
  info.FileTime = FileTimeOf(header.Date, header.Time);
  return info;
}

std::int32_t MillimetresToSteps(double millimetres, std::int32_t stepsMM) {
  const auto steps = static_cast<std::int32_t>(millimetres * stepsMM + 0.5);
  // Halves, rounds and doubles: 5 steps give 3.0, then 6, while 4 give 2.5, cut to 2, then 4.
  return 2 * static_cast<std::int32_t>(steps * 0.5 + 0.5);
}

}  // namespace morvane
