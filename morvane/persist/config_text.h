// The text forms of configuration values: how one number, flag, pair, point or
// list is written into a configuration file (or a registry string, or a frame
// header) and how it is read back.
//
// Every reader takes the value's text and changes only what parses, so a read
// is an overlay on the caller's record. Numbers are written and read with '.'
// as the decimal point whatever the machine's locale: the files travel
// between machines and programs.
//
//   std::string text = morvane::FormatDouble(13.0);   // "13.000000"
//   std::int32_t bits = morvane::ParseInt("7.9");      // 7
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// Writers.
std::string FormatInt(std::int32_t value);                  // "%d"
std::string FormatBool(bool value);                         // "1" or "0"
std::string FormatDouble(double value);                     // "%f"
std::string FormatIntPair(std::int32_t x, std::int32_t y);  // "%d,%d"
std::string FormatDoublePair(double x, double y);           // "%f,%f"
// "%d," for every element but the last, "%d" for the last: "1,2,3".
std::string FormatIntList(const std::int32_t* list, int count);

// The leading decimal number of `text` (blanks first, a sign, digits, a
// fraction, an exponent), 0.0 when there is none. Only decimal text counts:
// "inf", "nan" and hexadecimal forms read as 0.0.
double ParseDouble(std::string_view text);

// Read as a double and truncated toward zero: "7.9" gives 7, "1e3" 1000,
// "abc" 0; beyond the 32-bit range, the nearest end of it.
std::int32_t ParseInt(std::string_view text);

// Leading blanks, a sign and decimal digits, as the C library's atoi reads
// them; 0 without digits; saturated to the 32-bit range.
std::int32_t ParseDecimalInt(std::string_view text);

// With a comma in the text "%d,%d" fills both, otherwise "%d" fills only
// `first`; a part that does not parse leaves its field unchanged.
void ScanIntPair(std::string_view text, std::int32_t& first, std::int32_t& second);

// The same for doubles ("%lf,%lf", or "%lf" without a comma).
void ScanDoublePair(std::string_view text, double& first, double& second);

// Splits the text at commas (runs of commas count as one, as strtok splits)
// and reads each piece with ParseDecimalInt into the next element, at most
// `count`; elements without a piece keep their values.
void ScanIntList(std::string_view text, std::int32_t* list, int count);

// "%d,%d,...,%d" with `count` numbers: elements from the first that does not
// parse onwards keep their values.
void ScanIntSequence(std::string_view text, std::int32_t* list, int count);

}  // namespace morvane
