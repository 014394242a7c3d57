// The time of day: as a FILETIME (100-nanosecond intervals since 1601-01-01
// 00:00 UTC) and as a SYSTEMTIME (calendar fields), in UTC or in local time.
//
// "Now" comes from the layer's one clock (clock.h), so a test that installs a
// VirtualClock pins the date with VirtualClock::SetFileTime. Local time is
// the time zone that TZ names (else the system's), from the TZ database; the
// offset used is the one in force at the instant converted, so a summer date
// converts with summer time whatever the season now.
#pragma once

#include "platform/win/kernel/windef.h"

struct SYSTEMTIME {
  WORD wYear;          // 1601..30827
  WORD wMonth;         // 1..12
  WORD wDayOfWeek;     // 0 = Sunday; ignored when converting to a FILETIME
  WORD wDay;           // 1..31
  WORD wHour;          // 0..23
  WORD wMinute;        // 0..59
  WORD wSecond;        // 0..59
  WORD wMilliseconds;  // 0..999
};
static_assert(sizeof(SYSTEMTIME) == 16);
using LPSYSTEMTIME = SYSTEMTIME*;

void GetSystemTime(LPSYSTEMTIME time);  // UTC
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);

// FALSE with ERROR_INVALID_PARAMETER for a FILETIME of 2^63 or more, or a
// SYSTEMTIME field out of range (day 31 of April, hour 24, ...).
BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME system_time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, LPFILETIME file_time);

// A UTC file time moved to local time; FALSE with ERROR_INVALID_PARAMETER when
// the result would leave the FILETIME range.
BOOL FileTimeToLocalFileTime(const FILETIME* file_time, LPFILETIME local_file_time);
