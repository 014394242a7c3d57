// Number texts and the format settings they follow.
//
// The settings are one process-wide record that programs read from the
// system's locale and tests pin:
//
//   FormatSettings.DecimalSeparator = ',';      // as a German desktop
//   FormatFloat("#,##0.00", 1234.5)             // "1.234,50"
//
// FormatFloat patterns: '0' a digit always shown, '#' a digit shown when
// significant, '.' the decimal separator, ',' anywhere in the integer part
// groups thousands, "E+00"/"e-00" an exponent (sign always / only when
// negative, at least as many digits as zeros), other characters and quoted
// texts as they stand; "positive;negative;zero" sections. Rounding is half
// away from zero on the value's 15 significant digits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/exceptions.h"

namespace vcl {

struct TFormatSettings {
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
};

extern TFormatSettings FormatSettings;

std::string FormatFloat(const std::string& Format, double Value);
// 15 significant digits, trailing zeros dropped; fixed notation for
// 1e-5 <= |x| < 1e15, else "1.5E-6" / "1E20".
std::string FloatToStr(double Value);
// Blanks around are allowed; the decimal separator is the settings' one.
// EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const std::string& S);
double StrToFloatDef(const std::string& S, double Default);
bool TryStrToFloat(const std::string& S, double& Value);
// Decimal, or hexadecimal after "$", "0x" or "0X"; 32-bit.
// EConvertError "'%s' is not a valid integer value".
int StrToInt(const std::string& S);
int StrToIntDef(const std::string& S, int Default);
bool TryStrToInt(const std::string& S, int& Value);
std::string IntToStr(std::int64_t Value);
std::string IntToHex(std::uint64_t Value, int Digits);
// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Trim(const std::string& S);
std::string UpperCase(const std::string& S);
std::string LowerCase(const std::string& S);

// Pins the format settings for its lifetime (tests), then puts them back.
class TScopedFormatSettings {
 public:
  explicit TScopedFormatSettings(const TFormatSettings& settings) : saved_(FormatSettings) {
    FormatSettings = settings;
  }
  ~TScopedFormatSettings() { FormatSettings = saved_; }
  TScopedFormatSettings(const TScopedFormatSettings&) = delete;
  TScopedFormatSettings& operator=(const TScopedFormatSettings&) = delete;

 private:
  TFormatSettings saved_;
};

// Random numbers: one generator of the process, seedable for tests.
void Randomize();  // seeds from the layer's clock
void SetRandSeed(std::uint32_t seed);
int Random(int Range);  // 0 <= result < Range
double Random();        // 0 <= result < 1
double RandG(double Mean, double StdDev);

}  // namespace vcl
