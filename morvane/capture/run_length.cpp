/*
 * Turns the capture, logging and statistics settings into the length of a run, the number of
 * captures behind one result and the bits that track a buffer's hand-back. The functions keep no
 * state; the capture object holds the countdowns and the mask. RunLengthFor and CountsByStatistics
 * must agree on when statistics decide, or a count would be set and never counted down.
 */
#include "morvane/capture/run_length.h"

#include <algorithm>

#include "morvane/records/messages.h"

namespace morvane::capture {

bool AnyLogging(const LoggingStruct& logging) {
  return logging.DataLogging != logging_mode::kOff || logging.ResultsLogging != logging_mode::kOff ||
         logging.ExportLogging != logging_mode::kOff;
}

RunLength RunLengthFor(const CaptureStruct& capture, const LoggingStruct& logging, const ComputationsStruct& comp) {
  RunLength length;
  // The order is the precedence: the capture method wins over logging, and logging with a limit
  // wins over statistics.
  if (capture.CaptureMethod == capture_method::kSingleShot) {
    length.number_frames = 1;
  } else if (capture.CaptureMethod == capture_method::kBlock) {
    length.number_frames = capture.BlockLength;
  } else if (AnyLogging(logging) && logging.LoggingMethod == logging_method::kTime) {
    length.timed_seconds = std::int32_t{logging.Time};  // a copy: the record is packed
  } else if (AnyLogging(logging) && logging.LoggingMethod == logging_method::kFrameCount) {
    // The logging object counts these down itself.
  } else if (comp.Statistics && comp.StatisticsMethod == statistics_method::kByTime) {
    length.timed_seconds = std::int32_t{comp.Time};
  } else if (comp.Statistics && comp.StatisticsMethod == statistics_method::kByFrames) {
    length.number_frames = comp.Frames;
  }
  return length;
}

bool CountsByStatistics(const LoggingStruct& logging, const ComputationsStruct& comp) {
  // The capture method is not looked at here, so callers ask only for runs that are neither single
  // shot nor block.
  return (!AnyLogging(logging) || logging.LoggingMethod == logging_method::kNoLimit) && comp.Statistics &&
         comp.StatisticsMethod == statistics_method::kByFrames;
}

std::int32_t FramesPerResult(const CaptureStruct& capture) {
  // A count below 1 (possible from a configuration file) is one capture.
  const std::int32_t summing = capture.SummingFrames;  // copied out of the packed record
  const std::int32_t averaging = capture.AverageFrames;
  // Both switched on multiply: summing 4 with averaging 8 takes 32 captures.
  return (capture.Summing ? std::max(summing, 1) : 1) * (capture.Average ? std::max(averaging, 1) : 1);
}

std::int32_t CompletionBit(UINT signal) {
  switch (signal) {
    case kDisplayDone:
      return 1;
    case kFrameDataLogged:
      return 2;
    case kResultsShown:
      return 4;
    case kResultsLogged:
      return 8;
    default:
      // Adds nothing to the mask when combined with OR.
      return 0;
  }
}

}  // namespace morvane::capture
