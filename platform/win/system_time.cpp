/*
 * Converts between FILETIME tick counts, SYSTEMTIME calendar fields and local time. The two halves
 * of a FILETIME are joined into one 64-bit count, and integer arithmetic does the rest: Split
 * reaches the fields through a day number and CivilFromDays, SystemTimeToFileTime goes back
 * through DaysFromCivil, and ToLocal shifts a count by the zone's offset at that instant. The
 * functions that return the present time read the layer's clock and feed the same helpers. A
 * conversion that fails sets ERROR_INVALID_PARAMETER and leaves the output untouched. The only
 * state this code keeps between calls is in FollowTimeZone, behind a mutex.
 */
#include "platform/win/system_time.h"

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/last_error.h"

namespace {

constexpr std::uint64_t kTicksPerMs = 10000;
constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kMsPerDay = 86400000;
// The top bit stays clear, so a count up to this limit also fits a signed 64-bit value.
constexpr std::uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFF;
constexpr std::int64_t kDaysFrom1601To1970 = 134774;

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t TicksOf(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

FILETIME FileTimeOf(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the usual
// era-based civil calendar algorithms; exact for any year here).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts a leap day at the end of its year. For 1970-01-01 the
  // year becomes 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era 135080; 4 * 146097 +
  // 135080 - 719468 gives 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  // Leap days are taken out before the division by 365. On the last day of an era, 146096, this is
  // (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would be 400, one year too far.
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
}

bool IsLeap(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Ticks below a whole millisecond are dropped, not rounded.
SYSTEMTIME Split(std::uint64_t ticks) {
  const auto ms = static_cast<std::int64_t>(ticks / kTicksPerMs);
  const std::int64_t days = ms / kMsPerDay;
  std::int64_t in_day = ms % kMsPerDay;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(in_day / 3600000);
  in_day %= 3600000;
  time.wMinute = static_cast<WORD>(in_day / 60000);
  in_day %= 60000;
  time.wSecond = static_cast<WORD>(in_day / 1000);
  time.wMilliseconds = static_cast<WORD>(in_day % 1000);
  return time;
}

// localtime_r alone would not notice a TZ changed since the first call, so
// tzset() runs before each conversion; but without TZ it looks at the
// system's zone file again every time (a stat of /etc/localtime at least),
// too much for every captured frame. Without TZ, and without TZ at the last
// run too, it runs at most once a second: a zone changed on the system still
// shows within a second.
void FollowTimeZone() {
  static std::mutex mutex;
  static bool last_without_zone = false;
  static std::chrono::steady_clock::time_point last_run;
  const std::lock_guard lock(mutex);
  const bool without_zone = std::getenv("TZ") == nullptr;
  const auto now = std::chrono::steady_clock::now();
  // last_without_zone starts false, so the first call reaches tzset() whatever last_run holds, and
  // so does the first call after TZ has been removed.
  if (without_zone && last_without_zone && now - last_run < std::chrono::seconds(1)) return;
  ::tzset();
  last_without_zone = without_zone;
  last_run = now;
}

// The local time's offset from UTC, in seconds, at a UTC instant.
std::int64_t LocalOffsetAt(std::uint64_t ticks) {
  const auto seconds = static_cast<time_t>(static_cast<std::int64_t>(ticks / kTicksPerSecond) -
                                           static_cast<std::int64_t>(winlayer::kFileTimeOfUnixEpoch / kTicksPerSecond));
  FollowTimeZone();
  tm local{};
  // If the conversion fails, the offset is 0 and local time equals UTC.
  if (!::localtime_r(&seconds, &local)) return 0;
  return local.tm_gmtoff;
}

std::optional<std::uint64_t> ToLocal(std::uint64_t ticks) {
  const std::int64_t shift = LocalOffsetAt(ticks) * static_cast<std::int64_t>(kTicksPerSecond);
  // An offset of -18000 seconds is a shift of -180000000000 ticks, so an instant before 05:00 on
  // 1601-01-01 has no local value. The unsigned addition below acts as a subtraction for a
  // negative shift and needs this check to stay above zero.
  if (shift < 0 && static_cast<std::uint64_t>(-shift) > ticks) return std::nullopt;
  const std::uint64_t local = ticks + static_cast<std::uint64_t>(shift);
  if (shift > 0 && local > kLargestFileTime) return std::nullopt;
  return local;
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME time) { *time = Split(winlayer::CurrentClock().FileTimeNow()); }

void GetLocalTime(LPSYSTEMTIME time) {
  // One reading serves as the value to convert and as the fallback, so a shift out of range shows
  // the UTC fields.
  const std::uint64_t now = winlayer::CurrentClock().FileTimeNow();
  *time = Split(ToLocal(now).value_or(now));
}

void GetSystemTimeAsFileTime(LPFILETIME time) { *time = FileTimeOf(winlayer::CurrentClock().FileTimeNow()); }

BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME system_time) {
  const std::uint64_t ticks = TicksOf(*file_time);
  if (ticks > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *system_time = Split(ticks);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, LPFILETIME file_time) {
  const SYSTEMTIME& t = *system_time;
  // The month test must come before DaysInMonth, which would index outside its table for month 0
  // or 13. 30827 is the last year that lies wholly below 2^63 ticks.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysFrom1601To1970;
  // For 1601-01-02 00:00:01, days is 1 and ms is 86401000.
  const std::int64_t ms = days * kMsPerDay + t.wHour * 3600000 + t.wMinute * 60000 + t.wSecond * 1000 + t.wMilliseconds;
  *file_time = FileTimeOf(static_cast<std::uint64_t>(ms) * kTicksPerMs);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* file_time, LPFILETIME local_file_time) {
  const std::uint64_t ticks = TicksOf(*file_time);
  const std::optional<std::uint64_t> local = ticks > kLargestFileTime ? std::nullopt : ToLocal(ticks);
  if (!local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *local_file_time = FileTimeOf(*local);
  return TRUE;
}
