// Text to numbers and back, small string helpers, random numbers.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "platform/vcl/sys_utils.h"
#include "platform/win/kernel/clock.h"

namespace vcl {

// Cuts every byte up to and including the space from both ends, so tabs, line ends and other
// control characters go too. The casts to unsigned char keep bytes from 0x80 up, such as those of
// UTF-8 text, from comparing as negative and being cut. Text of blanks only gives an empty string.
std::string Trim(const std::string& S) {
  std::size_t begin = 0, end = S.size();
  while (begin < end && static_cast<unsigned char>(S[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(S[end - 1]) <= ' ') --end;
  return S.substr(begin, end - begin);
}

// Changes only the ASCII letters, independent of the locale; other bytes, including those of
// multi-byte characters, pass through unchanged.
std::string UpperCase(const std::string& S) {
  std::string out = S;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerCase(const std::string& S) {
  std::string out = S;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Value is written only on success, so a caller's earlier value survives a failure. With ',' as
// the separator "1,5" is rewritten to "1.5" and gives 1.5, while "1.5" itself is refused.
bool TryStrToFloat(const std::string& S, double& Value) {
  std::string text = Trim(S);
  if (text.empty()) return false;
  // Only the settings' separator counts as the decimal point.
  for (char& c : text) {
    if (c == FormatSettings.DecimalSeparator) {
      c = '.';
    } else if (c == '.' || c == ',' || std::isalpha(static_cast<unsigned char>(c)) != 0) {
      // Letters other than the exponent's are refused here because strtod would otherwise accept
      // "inf", "nan" and hexadecimal forms.
      if (c != 'e' && c != 'E') return false;
    }
  }
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // make a good number fail.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "12 3" stops at the space and fails. A result out of range,
  // such as "1e999", fails too.
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  Value = value;
  return true;
}

double StrToFloat(const std::string& S) {
  double value = 0;
  if (!TryStrToFloat(S, value)) throw EConvertError("'" + S + "' is not a valid floating point value");
  return value;
}

double StrToFloatDef(const std::string& S, double Default) {
  double value = 0;
  return TryStrToFloat(S, value) ? value : Default;
}

// Accepts an optional sign, then decimal digits, or hexadecimal ones after "$" or "0x". Value is
// left alone on failure.
bool TryStrToInt(const std::string& S, int& Value) {
  const std::string text = Trim(S);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is no number.
  if (i >= text.size()) return false;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return false;
    value = value * base + digit;
    // Checked after each digit, so value never exceeds 32 bits before the next multiplication and
    // the long long cannot overflow, however long the text.
    if (value > 0xFFFFFFFFLL) return false;
  }
  if (negative) value = -value;
  // Hexadecimal may spell the whole 32 bits; decimal must fit.
  if (base == 16 && value > INT_MAX && value <= 0xFFFFFFFFLL) value -= 0x100000000LL;
  // "$FFFFFFFF" arrives here as 4294967295 - 4294967296 = -1 and passes; decimal "4294967295" is
  // still above INT_MAX and fails.
  if (value < INT_MIN || value > INT_MAX) return false;
  Value = static_cast<int>(value);
  return true;
}

int StrToInt(const std::string& S) {
  int value = 0;
  if (!TryStrToInt(S, value)) throw EConvertError("'" + S + "' is not a valid integer value");
  return value;
}

int StrToIntDef(const std::string& S, int Default) {
  int value = 0;
  return TryStrToInt(S, value) ? value : Default;
}

std::string IntToStr(std::int64_t Value) { return std::to_string(Value); }

// Digits is a minimum width filled with zeros, not a limit: 255 with 4 gives "00FF", and 0x12345
// with 2 keeps its five digits.
std::string IntToHex(std::uint64_t Value, int Digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", Digits, static_cast<unsigned long long>(Value));
  return text;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf, which only measures, uses up args, so the second pass needs a copy taken
  // beforehand.
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length reports a formatting error and is turned into an empty string.
  std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

namespace {

// One engine shared by all threads; every use of it holds the mutex. It starts from a fixed seed,
// so runs repeat the same sequence until Randomize or SetRandSeed is called.
struct Generator {
  std::mutex mutex;
  std::mt19937 engine{0};
};

Generator& TheGenerator() {
  static Generator generator;
  return generator;
}

}  // namespace

void Randomize() { SetRandSeed(static_cast<std::uint32_t>(GetTickCount64())); }

void SetRandSeed(std::uint32_t seed) {
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  g.engine.seed(seed);
}

double Random() {
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  return std::uniform_real_distribution<double>(0.0, 1.0)(g.engine);
}

// Gives 0 to Range - 1, so Random(6) gives 0 to 5. A Range of zero or less gives 0 without
// advancing the engine.
int Random(int Range) {
  if (Range <= 0) return 0;
  Generator& g = TheGenerator();
  std::lock_guard lock(g.mutex);
  return std::uniform_int_distribution<int>(0, Range - 1)(g.engine);
}

double RandG(double Mean, double StdDev) {
  // Box and Muller's method.
  double u1 = 0;
  // Draws again on 0, whose logarithm is not finite. No lock is held here, because each Random
  // call takes the mutex itself and it is not recursive.
  do {
    u1 = Random();
  } while (u1 <= 0);
  const double u2 = Random();
  return Mean + StdDev * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

}  // namespace vcl
