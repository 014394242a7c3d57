/*
 * Turns calendar dates and clock times into one double and back, and writes and reads that value
 * as text. Encoding checks the fields, counts days from year 1 and shifts the count to the 1899
 * epoch; decoding first rounds to whole milliseconds, so that the date and the time describe the
 * same instant. The text functions build on these two directions and take separators and field
 * order from the global FormatSettings, so text written under one setting may not parse under
 * another.
 */
#include "platform/vcl/date_time.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/win/system_time.h"

namespace vcl {

namespace {

constexpr int kMsPerDay = 86400000;

// Days from 1 January of year 1 (proleptic Gregorian) to 30 December 1899.
constexpr int kDelta = 693594;

// Day number with 1 January of year 1 as day 1. The y / 4 - y / 100 + y / 400 part counts the leap
// days of the completed years. For 30 December 1899 the sum is 692770 + 474 - 18 + 4 + 334 + 30 =
// 693594, which is kDelta, so that date encodes as 0.
int DaysBefore(int year, int month, int day) {
  static const int cumulative[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                        {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
  const int y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400 + cumulative[IsLeapYear(year) ? 1 : 0][month - 1] + day;
}

int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

TDateTime EncodeDate(int Year, int Month, int Day) {
  // Month is tested before DaysInMonth runs, because that function indexes a table of twelve with
  // it.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return DaysBefore(Year, Month, Day) - kDelta;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 || MSec >= 1000) {
    throw EConvertError("Invalid argument to time encode");
  }
  // Dividing by a double keeps the fraction: 12:00 is 43200000 / 86400000 = 0.5, where int
  // division would give 0.
  return (((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / static_cast<double>(kMsPerDay);
}

namespace {

// Milliseconds since 30 December 1899, rounded.
std::int64_t ToMs(TDateTime value) { return std::llround(value * kMsPerDay); }

}  // namespace

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
  std::int64_t ms = ToMs(Value);
  std::int64_t days = ms / kMsPerDay;
  // Division truncates toward zero, but times before the epoch need rounding down: -0.25 is
  // -21600000 ms, which divides to 0 and is corrected to -1, 29 December 1899.
  if (ms % kMsPerDay < 0) --days;
  int d = static_cast<int>(days) + kDelta;  // days since 1 Jan of year 1, 1-based
  // 146097 days make a full 400-year cycle, so whole cycles are skipped at once and the loop below
  // walks at most 399 years. The d - 1 keeps a cycle's last day inside it: day 146097 stays in
  // year 400, day 146098 is 1 January 401.
  int year = 1 + (d - 1) / 146097 * 400;
  d = (d - 1) % 146097 + 1;
  while (d > (IsLeapYear(year) ? 366 : 365)) {
    d -= IsLeapYear(year) ? 366 : 365;
    ++year;
  }
  int month = 1;
  while (d > DaysInMonth(year, month)) {
    d -= DaysInMonth(year, month);
    ++month;
  }
  Year = year;
  Month = month;
  Day = d;
}

void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec) {
  std::int64_t ms = ToMs(Value) % kMsPerDay;
  // -0.25 leaves -21600000 here and becomes 64800000, which is 18:00 of the day DecodeDate
  // reports.
  if (ms < 0) ms += kMsPerDay;
  MSec = static_cast<int>(ms % 1000);
  Sec = static_cast<int>(ms / 1000 % 60);
  Min = static_cast<int>(ms / 60000 % 60);
  Hour = static_cast<int>(ms / 3600000);
}

TDateTime Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  // Both halves come from one reading of the clock, so midnight can't fall between them and pair
  // the old date with the new time.
  return EncodeDate(t.wYear, t.wMonth, t.wDay) + EncodeTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

TDateTime Date() { return std::floor(Now()); }

std::string FormatDateTime(const std::string& Format, TDateTime Value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(Value, year, month, day);
  DecodeTime(Value, hour, minute, second, msec);
  auto pad = [](int v, std::size_t width) {
    std::string s = std::to_string(v);
    while (s.size() < width) s.insert(s.begin(), '0');
    return s;
  };
  std::string out;
  // True while the last letter run was an hour. Separators and quoted text leave it alone, so the
  // mm of hh:mm is minutes, while another mm after that is the month again.
  bool after_hour = false;
  for (std::size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::size_t run = 1;
    // A run is one letter repeated in either case, so Hh counts as two; characters that are not
    // letters are taken one at a time.
    while (i + run < Format.size() && (Format[i + run] | 0x20) == lower && std::isalpha(static_cast<unsigned char>(c)))
      ++run;
    switch (lower) {
      case 'd':
        out += run >= 2 ? pad(day, 2) : std::to_string(day);
        break;
      case 'm':
        if (after_hour) {
          out += run >= 2 ? pad(minute, 2) : std::to_string(minute);
        } else {
          out += run >= 2 ? pad(month, 2) : std::to_string(month);
        }
        break;
      case 'y':
        // 2005 gives 05 for one or two letters and 2005 from three letters on.
        out += run >= 3 ? pad(year, 4) : pad(year % 100, 2);
        break;
      case 'h':
        out += run >= 2 ? pad(hour, 2) : std::to_string(hour);
        break;
      case 'n':
        out += run >= 2 ? pad(minute, 2) : std::to_string(minute);
        break;
      case 's':
        out += run >= 2 ? pad(second, 2) : std::to_string(second);
        break;
      case 'z':
        out += run >= 3 ? pad(msec, 3) : std::to_string(msec);
        break;
      case '/':
        out += FormatSettings.DateSeparator;
        break;
      case ':':
        out += FormatSettings.TimeSeparator;
        break;
      case '"':
      case '\'': {
        const std::size_t end = Format.find(c, i + 1);
        // An unclosed quote takes the rest of the format; run then goes one past the end, which
        // stops the loop.
        const std::size_t stop = end == std::string::npos ? Format.size() : end;
        out += Format.substr(i + 1, stop - i - 1);
        run = stop - i + 1;
        break;
      }
      default:
        out.append(Format, i, run);
        break;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) after_hour = lower == 'h';
    i += run;
  }
  return out;
}

std::string DateTimeToStr(TDateTime Value) {
  return FormatDateTime(FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat, Value);
}

namespace {

// Numbers separated by `separator`; false when anything else stands between.
bool SplitNumbers(const std::string& text, char separator, char last_separator, std::vector<int>& numbers) {
  numbers.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    // An empty number, as from a leading or doubled separator, fails. The limit of four digits
    // also keeps std::stoi in range.
    if (i == start || i - start > 4) return false;
    numbers.push_back(std::stoi(text.substr(start, i - start)));
    if (i == text.size()) break;
    // last_separator is accepted only after the third number, as in 12:30:15.250; passing 0 turns
    // it off.
    if (text[i] != separator && !(last_separator && text[i] == last_separator && numbers.size() == 3)) return false;
    ++i;
    if (i == text.size()) return false;
  }
  // Empty text also arrives here, with no numbers, so callers check the count.
  return true;
}

}  // namespace

bool TryStrToDateTime(const std::string& S, TDateTime& Value) {
  const std::string text = Trim(S);
  // The first blank splits date from time, so the date part can't contain one. Without a blank the
  // whole text is the date and the time stays 00:00.
  const std::size_t blank = text.find(' ');
  const std::string date_part = text.substr(0, blank);
  const std::string time_part = blank == std::string::npos ? "" : Trim(text.substr(blank + 1));
  std::vector<int> date, time;
  if (!SplitNumbers(date_part, FormatSettings.DateSeparator, 0, date) || date.size() != 3) return false;
  // The order of day, month and year in the short date format.
  int month = 0, day = 0, year = 0;
  std::string order;
  for (char c : FormatSettings.ShortDateFormat) {
    const char lower = static_cast<char>(c | 0x20);
    // The first occurrence of each letter fixes its place: dd/mm/yyyy gives dmy.
    if ((lower == 'd' || lower == 'm' || lower == 'y') && order.find(lower) == std::string::npos) order += lower;
  }
  if (order.size() != 3) order = "mdy";
  for (std::size_t k = 0; k < 3; ++k) {
    (order[k] == 'd' ? day : order[k] == 'm' ? month : year) = date[k];
  }
  // The digits are counted in the text because the parsed number can't tell 05 from 0005: the
  // first gets the current century, the second stays year 5.
  const std::size_t year_digits = [&] {
    std::size_t n = 0;
    int separators = 0;
    for (char c : date_part) {
      if (c == FormatSettings.DateSeparator) {
        ++separators;
      } else if (separators == static_cast<int>(order.find('y'))) {
        ++n;
      }
    }
    return n;
  }();
  if (year_digits <= 2) {
    int current, m, d;
    DecodeDate(Now(), current, m, d);
    // With the clock in 2024 this adds 2000, so 99 becomes 2099.
    year += current / 100 * 100;
  }
  int hour = 0, minute = 0, second = 0, msec = 0;
  if (!time_part.empty()) {
    if (!SplitNumbers(time_part, FormatSettings.TimeSeparator, '.', time) || time.size() < 2) {
      return false;
    }
    hour = time[0];
    minute = time[1];
    if (time.size() > 2) second = time[2];
    if (time.size() > 3) msec = time[3];
  }
  try {
    const TDateTime d = EncodeDate(year, month, day);
    // Assigned only once both encoders have accepted their fields, so Value is unchanged when the
    // result is false.
    Value = d + EncodeTime(hour, minute, second, msec);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

TDateTime StrToDateTime(const std::string& S) {
  TDateTime value = 0;
  if (!TryStrToDateTime(S, value)) throw EConvertError("'" + S + "' is not a valid date and time");
  return value;
}

}  // namespace vcl
