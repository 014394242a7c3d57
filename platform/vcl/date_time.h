// TDateTime: days since 30 December 1899 as a double; the fraction is the
// time of day. Now reads the layer's clock, so tests get the virtual time.
//
// FormatDateTime knows d dd m mm yy yyyy h hh n nn s ss z zzz, '/' and ':'
// (the settings' separators), quoted texts; "m" or "mm" right after an hour
// means minutes ("hh:mm").
#pragma once

#include <string>

#include "platform/vcl/sys_utils.h"

namespace vcl {

using TDateTime = double;

TDateTime Now();
TDateTime Date();
// Years 1..9999 as given (99 is the year 99). EConvertError "Invalid argument
// to date encode".
TDateTime EncodeDate(int Year, int Month, int Day);
// EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Min, int& Sec, int& MSec);
bool IsLeapYear(int Year);

std::string FormatDateTime(const std::string& Format, TDateTime Value);
std::string DateTimeToStr(TDateTime Value);
// A date in the order of ShortDateFormat with the settings' date separator,
// optionally followed by a time h:n[:s[.z]]; a year of one or two digits is
// in the current century. EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(const std::string& S);
bool TryStrToDateTime(const std::string& S, TDateTime& Value);

}  // namespace vcl
