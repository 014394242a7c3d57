// Number and time texts shown by Morvane's controls and messages.
//
// `EngNotation` writes a value with four significant digits in exponential
// form ("%.3le", "1.235e+03"); the texts of the results, their logs and the
// pass/fail comparisons all pass through it. The caller gives room for at
// least 16 characters (the longest text, "-1.798e+308", has 11).
//
// `OldEngNotation` writes a value in engineering form: a mantissa scaled into
// [1, 1000) with three decimals and an exponent that is a multiple of three
// ("1.235e+3", "120.000e-6"). The mantissa is formatted after scaling, so a
// value just below a step reads "1000.000e+3". The caller gives room for at
// least 24 characters.
//
// `ttoa` writes a count of seconds as clock text: "h:mm:ss" when there are whole
// hours, "m:ss" when there are whole minutes, else ":ss". The caller gives room
// for at least 13 characters (the longest text of a 32-bit count has 12).
//
// `atot` reads clock text back: the part after the last colon is seconds, the
// part before it up to the colon before that minutes, the rest hours; each
// field is read as a C long (no digits: 0) and is not bounded ("0:90" is 90).
// It overwrites the separating colons of its argument with terminators.
#pragma once

#include <cstdint>
#include <string_view>

extern "C" {

// Writes the engineering text of `value` into `text` and returns `text`.
char* EngNotation(double value, char* text);

// Writes the engineering text of `value` into `text` and returns `text`. An
// infinite value is written "inf" or "-inf" (it cannot be scaled).
char* OldEngNotation(double value, char* text);

// Writes the clock text of `seconds` into `text` and returns `text`. A negative
// count is written as "-" and the text of its magnitude; magnitudes beyond
// 99999:59:59 are written as that, so the text always fits 13 characters.
char* ttoa(std::int32_t seconds, char* text);

// The count of seconds of the clock text in `text`, in 32-bit arithmetic
// (wrapping as the 32-bit sum does); shortens `text` in place.
std::int32_t atot(char* text);

// The handler of the floating-point error signal (SIGFPE) that start-up
// installs. Floating-point faults stay masked (they give inf or NaN), so the
// signal only comes from an integer division by zero, which cannot be resumed:
// the handler writes one line to stderr and ends the program by the signal's
// default action. Signal 0 returns at once.
void CatchMatherr(int signal);

}  // extern "C"

// The count of seconds of clock text by atot's rules, without wrapping (each
// field read as a 32-bit long) and without touching the text.
std::int64_t ClockTextSeconds(std::string_view text);
