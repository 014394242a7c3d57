// How long a run of the capture object goes, decided from the settings at its
// start, and how many captures make one result. Plain functions of the
// records, so the rules read (and are tested) as one table.
//
//   const morvane::capture::RunLength length = morvane::capture::RunLengthFor(capture, logging, comp);
//   if (length.timed_seconds) ...     // a timed run: timer pieces of at most 60 s
//   else number_frames = length.number_frames;
#pragma once

#include <cstdint>
#include <optional>

#include "morvane/records/settings_records.h"
#include "platform/win/kernel/windef.h"

namespace morvane::capture {

struct RunLength {
  // Results to take; 7 (a placeholder the driver is told) when the run is
  // not counted by the capture object.
  std::int32_t number_frames = 7;
  // Set when the run is timed: its length in seconds.
  std::optional<std::int32_t> timed_seconds;
};

// Any kind of logging (data, results or export) is on.
bool AnyLogging(const LoggingStruct& logging);

// Single shot: one result; block: its length; otherwise timed or counted by the
// logging settings when logging is on, else by the statistics settings.
RunLength RunLengthFor(const CaptureStruct& capture, const LoggingStruct& logging, const ComputationsStruct& comp);

// Whether a continuous run counts its results down by the statistics
// settings (logging off or not counted, statistics counted by frames).
bool CountsByStatistics(const LoggingStruct& logging, const ComputationsStruct& comp);

// Captures per result: the summing count times the averaging count, each only
// when switched on (and taken as at least 1).
std::int32_t FramesPerResult(const CaptureStruct& capture);

// The bit of a hand-back signal in the completion mask (display done 1, frame
// data logged 2, results shown 4, results logged 8); 0 for any other message.
std::int32_t CompletionBit(UINT signal);
inline constexpr std::int32_t kAllSignals = 0xF;

}  // namespace morvane::capture
