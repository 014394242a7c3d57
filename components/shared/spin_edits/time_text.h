// Durations as TTSpinEdit writes them: "d:hh:mm" (days, hours, minutes) or
// "h:mm:ss" (hours, minutes, seconds), fields split at the locale's time
// separator, the value in days.
//
//   ParseTimeText("1:02:03", tfDDHHMM)   // 1 + 2/24 + 3/1440
//   FormatTimeText(1.5, tfHHMMSS)        // "12:00:00": whole days dropped
#pragma once

#include <string>

#include "platform/vcl/date_time.h"

namespace components::shared {

enum TTimeFormat { tfDDHHMM, tfHHMMSS };

// EConvertError "'<text>' is not a valid day:hh:mm" (or hh:mm:ss) when a
// field is out of range (hours 0-23, minutes and seconds 0-59, days 0 or more).
vcl::TDateTime ParseTimeText(const std::string& text, TTimeFormat format);
// "%d:%.2d:%.2d"; a negative duration as its size with a minus sign before.
std::string FormatTimeText(vcl::TDateTime value, TTimeFormat format);

}  // namespace components::shared
