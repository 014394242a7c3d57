// The time of day: FILETIME and SYSTEMTIME conversions against dates worked
// out independently, the virtual clock's date, and local time under pinned
// time zones (POSIX rule strings, so no time-zone files are needed).
#include "platform/win/system_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <time.h>
#include <optional>
#include <string>

#include "platform/win/kernel/last_error.h"
#include "testing/message_pump.h"

namespace {

// The high half is widened before the shift, because shifting a 32-bit value by 32 bits is
// undefined.
std::uint64_t Ticks(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }
// The first cast keeps the low 32 bits and the shift brings down the rest: 0x8000000000000000
// becomes low 0 and high 0x80000000.
FILETIME FileTime(std::uint64_t ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// The weekday is the last argument, though the third field of SYSTEMTIME, so that a case which
// does not care can leave it out. It is not worked out from the date: left out, it is 0, a Sunday.
SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0,
                WORD day_of_week = 0) {
  return SYSTEMTIME{year, month, day_of_week, day, hour, minute, second, ms};
}

// Compares field by field, so that a failure names the field that differs.
void ExpectSame(const SYSTEMTIME& actual, const SYSTEMTIME& expected) {
  EXPECT_EQ(actual.wYear, expected.wYear);
  EXPECT_EQ(actual.wMonth, expected.wMonth);
  EXPECT_EQ(actual.wDayOfWeek, expected.wDayOfWeek);
  EXPECT_EQ(actual.wDay, expected.wDay);
  EXPECT_EQ(actual.wHour, expected.wHour);
  EXPECT_EQ(actual.wMinute, expected.wMinute);
  EXPECT_EQ(actual.wSecond, expected.wSecond);
  EXPECT_EQ(actual.wMilliseconds, expected.wMilliseconds);
}

// Sets TZ for its lifetime.
class ScopedTimeZone {
 public:
  // The old value is copied into a string before setenv runs, because setenv may invalidate the
  // pointer that getenv returned.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
  }
  // Puts the old zone back, or removes TZ if there was none, and then has the C library read the
  // variable again.
  ~ScopedTimeZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Holds no value if TZ was not set at construction, which tells the destructor to remove the
  // variable.
  std::optional<std::string> previous_;
};

TEST(SystemTime, DatesAndFileTimesConvertBothWays) {
  // FILETIME counts and weekdays computed outside this code.
  const struct {
    SYSTEMTIME date;  // with its day of the week
    // In units of 100 ns since the start of 1601: 1970 began 11,644,473,600 seconds later, which
    // gives 116444736000000000.
    std::uint64_t ticks;
  } kCases[] = {
      {Date(1601, 1, 1, 0, 0, 0, 0, 1), 0},  // the origin, a Monday
      {Date(1970, 1, 1, 0, 0, 0, 0, 4), 116444736000000000},
      {Date(1900, 3, 1, 6, 7, 8, 9, 4), 94406044280090000},         // 1900 has no 29 February
      {Date(2000, 2, 29, 23, 59, 59, 999, 2), 125963423999990000},  // but 2000 has
      {Date(2024, 7, 1, 10, 0, 0, 0, 1), 133643016000000000},
      {Date(9999, 12, 31, 23, 59, 59, 999, 5), 2650467743999990000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ticks);
    FILETIME file_time{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.date, &file_time));
    EXPECT_EQ(Ticks(file_time), c.ticks);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&file_time, &back));
    ExpectSame(back, c.date);
  }
  // Below a millisecond is cut off; the day of the week is not read.
  SYSTEMTIME cut{};
  // 9999 units are 0.9999 ms, one unit short of the next millisecond, so rounding instead of
  // cutting would show.
  const FILETIME odd = FileTime(116444736000000000 + 9999);
  ASSERT_TRUE(FileTimeToSystemTime(&odd, &cut));
  ExpectSame(cut, Date(1970, 1, 1, 0, 0, 0, 0, 4));
  // 1 January 1970 was a Thursday, 4, so the 6 given here is wrong and must not change the count.
  SYSTEMTIME wrong_weekday = Date(1970, 1, 1, 0, 0, 0, 0, 6);
  FILETIME file_time{};
  ASSERT_TRUE(SystemTimeToFileTime(&wrong_weekday, &file_time));
  EXPECT_EQ(Ticks(file_time), 116444736000000000u);
}

TEST(SystemTime, TheLargestFileTimeConvertsAndLargerOnesFail) {
  SYSTEMTIME last{};
  // The largest count with the top bit clear; one more sets that bit and is refused.
  const FILETIME largest = FileTime(0x7FFFFFFFFFFFFFFF);
  ASSERT_TRUE(FileTimeToSystemTime(&largest, &last));
  ExpectSame(last, Date(30828, 9, 14, 2, 48, 5, 477, 4));
  const FILETIME too_large = FileTime(0x8000000000000000);
  // Cleared first, so that the code read below must come from the failing call and not from an
  // earlier one.
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&too_large, &last));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  FILETIME local{};
  EXPECT_FALSE(FileTimeToLocalFileTime(&too_large, &local));
}

TEST(SystemTime, DatesOutOfRangeAreRefused) {
  // The entries put one field at a time just outside its range. The year 30828 is refused here
  // from its first day, although the conversion the other way still yields dates in that year, as
  // the test above shows.
  const SYSTEMTIME kBad[] = {
      Date(1600, 12, 31),
      Date(30828, 1, 1),
      Date(2001, 0, 1),
      Date(2001, 13, 1),
      Date(1900, 2, 29),
      Date(2001, 4, 31),
      Date(2001, 1, 0),
      Date(2001, 1, 1, 24),
      Date(2001, 1, 1, 0, 60),
      Date(2001, 1, 1, 0, 0, 60),
      Date(2001, 1, 1, 0, 0, 0, 1000),
  };
  for (const SYSTEMTIME& date : kBad) {
    SCOPED_TRACE(testing::Message() << date.wYear << "-" << date.wMonth << "-" << date.wDay << " " << date.wHour << ":"
                                    << date.wMinute << ":" << date.wSecond << "." << date.wMilliseconds);
    FILETIME file_time{1, 2};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&date, &file_time));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(SystemTime, AVirtualDateMovesWithVirtualTime) {
  // The 5000 is the starting tick count in milliseconds; the date starts from its own fixed point.
  testing_kit::VirtualTime time(5000);
  SYSTEMTIME date{};
  GetSystemTime(&date);
  ExpectSame(date, Date(2000, 1, 1, 0, 0, 0, 0, 6));  // where a virtual clock starts

  const SYSTEMTIME pinned = Date(2024, 7, 1, 10, 0, 0, 0, 1);
  FILETIME pinned_time{};
  ASSERT_TRUE(SystemTimeToFileTime(&pinned, &pinned_time));
  time.clock().SetFileTime(Ticks(pinned_time));
  // 90 minutes and 1.5 seconds are 5,401,500 ms, which takes 10:00:00 to 11:30:01.500.
  time.Advance(90 * 60 * 1000 + 1500);
  GetSystemTime(&date);
  ExpectSame(date, Date(2024, 7, 1, 11, 30, 1, 500, 1));
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // A millisecond is 10,000 units of 100 ns, so the count grows by 54,015,000,000.
  EXPECT_EQ(Ticks(now), Ticks(pinned_time) + (90 * 60 * 1000 + 1500) * 10000ull);
  // Setting the date moved it by more than 24 years but left the ticks alone: 5000 + 5,401,500 =
  // 5,406,500.
  EXPECT_EQ(GetTickCount(), 5000u + 90 * 60 * 1000 + 1500);  // ticks are a separate count
}

TEST(SystemTime, LocalTimeFollowsTheTimeZoneInForceAtTheInstant) {
  testing_kit::VirtualTime time;
  const struct {
    // In these rules a positive offset lies west of Greenwich: CET-1 is one hour ahead of UTC, and
    // EST5 is five hours behind, so 02:00 on 1 January becomes 21:00 the day before.
    const char* zone;
    SYSTEMTIME utc;
    SYSTEMTIME local;
  } kCases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", Date(2024, 1, 15, 12, 0, 0, 0, 1), Date(2024, 1, 15, 13, 0, 0, 0, 1)},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Date(2024, 7, 15, 12, 0, 0, 0, 1), Date(2024, 7, 15, 14, 0, 0, 0, 1)},
      // Just after the spring change (01:00 UTC on the last Sunday of March).
      {"CET-1CEST,M3.5.0,M10.5.0/3", Date(2024, 3, 31, 1, 0, 0, 0, 0), Date(2024, 3, 31, 3, 0, 0, 0, 0)},
      // West of Greenwich the local date can be the day before, a Sunday here.
      {"EST5EDT,M3.2.0,M11.1.0", Date(2024, 1, 1, 2, 0, 0, 250, 1), Date(2023, 12, 31, 21, 0, 0, 250, 0)},
      {"UTC0", Date(2024, 7, 15, 12, 0, 0, 0, 1), Date(2024, 7, 15, 12, 0, 0, 0, 1)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.zone);
    // Destroyed at the end of each pass, so that one case's zone does not carry over into the
    // next.
    ScopedTimeZone zone(c.zone);
    FILETIME utc{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
    // GetLocalTime reads the clock, so the clock must stand at the case's instant. The conversion
    // further down takes the same instant as an argument, and both ways must agree.
    time.clock().SetFileTime(Ticks(utc));
    SYSTEMTIME local{};
    GetLocalTime(&local);
    ExpectSame(local, c.local);

    FILETIME local_time{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local_time));
    SYSTEMTIME split{};
    ASSERT_TRUE(FileTimeToSystemTime(&local_time, &split));
    ExpectSame(split, c.local);
  }
  // The summer offset applies to a summer instant even while it is winter now.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const SYSTEMTIME winter = Date(2024, 1, 15, 12, 0, 0, 0, 1);
  FILETIME winter_time{};
  ASSERT_TRUE(SystemTimeToFileTime(&winter, &winter_time));
  time.clock().SetFileTime(Ticks(winter_time));
  const SYSTEMTIME summer = Date(2024, 7, 15, 12, 0, 0, 0, 1);
  FILETIME summer_time{}, summer_local{};
  ASSERT_TRUE(SystemTimeToFileTime(&summer, &summer_time));
  ASSERT_TRUE(FileTimeToLocalFileTime(&summer_time, &summer_local));
  // Two hours in units of 100 ns. An offset taken from the clock's January date would give only
  // one hour.
  EXPECT_EQ(Ticks(summer_local) - Ticks(summer_time), 2 * 3600 * 10000000ull);
}

// No virtual clock is set up here, so the layer's time is held between two direct readings of the
// system clock.
TEST(SystemTime, TheRealClockGivesTheSystemsTimeOfDay) {
  const auto read = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Seconds and nanoseconds are both brought to units of 100 ns, then moved from the 1970 origin
    // to the 1601 one.
    return static_cast<std::uint64_t>(now.tv_sec) * 10000000 + static_cast<std::uint64_t>(now.tv_nsec) / 100 +
           116444736000000000ull;
  };
  const std::uint64_t before = read();
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t after = read();
  // Equality is allowed, since neighbouring readings can fall within the same 100 ns unit.
  EXPECT_LE(before, Ticks(now));
  EXPECT_LE(Ticks(now), after);
}

}  // namespace
