// Number and time texts shown by Morvane's controls and messages.
//
// `EngNotation` writes a value in engineering form with four significant
// digits ("%.3le": 3.960e+02); the caller gives room for at least 16
// characters (the longest such text, "-1.797e+308", has 11, "-inf" and "nan"
// fewer).
//
// `ttoa` writes a count of seconds as clock text: "h:mm:ss" when there are whole
// hours, "m:ss" when there are whole minutes, else ":ss". The caller gives room
// for at least 13 characters (the longest text of a 32-bit count has 12).
#pragma once

#include <cstdint>

extern "C" {

// Writes `value` as "%.3le" into `text` and returns `text`.
char* EngNotation(double value, char* text);

// Writes the clock text of `seconds` into `text` and returns `text`. A negative
// count is written as "-" and the text of its magnitude; magnitudes beyond
// 99999:59:59 are written as that, so the text always fits 13 characters.
char* ttoa(std::int32_t seconds, char* text);

}  // extern "C"
