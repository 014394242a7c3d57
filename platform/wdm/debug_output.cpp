// DbgPrint with the kernel's format rules, its capture, and RtlAssert.
#include "platform/wdm/debug_output.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/wdm/internal/kernel.h"
#include "platform/wdm/rtl.h"

namespace wdm {
namespace {

// Guards the trace and the assertion list. It is not recursive, so code holding it must not print
// through Capture or DbgPrint.
std::mutex output_mutex;
std::string output;                   // under output_mutex
std::vector<std::string> assertions;  // under output_mutex

// The environment is read once, at the first call; later changes to the variable have no effect.
// Its presence counts, not its value.
bool EchoWanted() {
  static const bool echo = std::getenv("WDM_DEBUG_ECHO") != nullptr;
  return echo;
}

// UTF-16 to the 8-bit text of the trace: code units above 0xFF become '?'.
std::string Narrow(const WCHAR* text, std::size_t units) {
  std::string narrow;
  narrow.reserve(units);
  for (std::size_t i = 0; i < units; ++i) narrow += text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
  return narrow;
}

std::size_t WideLength(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Prints one argument with the host's snprintf. That returns the length the full text would have
// had, so the count is capped at what the buffer holds: a 600-character string adds 511
// characters, without the terminator.
template <class... Args>
void AppendFormatted(std::string& out, const std::string& conversion_text, Args... args) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, conversion_text.c_str(), args...);
  if (n > 0) out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Says which type to take from the argument list. kDefault also covers "l", "h" and "hh", which
// are all read as int.
enum class Length { kDefault, kLong64, kSize, kWide };

// A width or precision: digits, or "*" taken from the arguments.
void ReadNumber(const char*& p, va_list& args, std::string& conversion_text) {
  if (*p == '*') {
    // The argument is taken at once, since it stands before the value in the list. With 8 passed,
    // "%*d" becomes "%8d", so the host's printf needs no extra argument.
    conversion_text += std::to_string(va_arg(args, int));
    ++p;
  } else {
    while (std::isdigit(static_cast<unsigned char>(*p))) conversion_text += *p++;
  }
}

// The flags, width, precision and length of a conversion, after its '%':
// the host's printf form of them into `conversion_text`.
Length ReadConversionFlags(const char*& p, va_list& args, std::string& conversion_text) {
  while (*p && std::strchr("-+ #0", *p)) conversion_text += *p++;
  ReadNumber(p, args, conversion_text);
  if (*p == '.') {
    conversion_text += *p++;
    ReadNumber(p, args, conversion_text);
  }
  if (p[0] == 'l' && p[1] == 'l') {
    // The 64-bit prefixes are skipped here and AppendConversion adds "ll" instead: "%08I64x"
    // reaches the host as "%08llx".
    p += 2;
    return Length::kLong64;
  }
  if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    p += 3;
    return Length::kLong64;
  }
  if (*p == 'l') {
    // Dropped from the text because a host's long may be 64 bits wide: "%lu" becomes "%u" and
    // takes an int, which keeps the following arguments in step.
    ++p;  // LONG and ULONG are 32 bits
  } else if (*p == 'h') {
    // Kept in the text, as the host's printf narrows the value itself; the argument was promoted
    // to int when passed.
    conversion_text += *p++;
    if (*p == 'h') conversion_text += *p++;
  } else if (*p == 'z') {
    ++p;
    return Length::kSize;
  } else if (*p == 'w') {
    ++p;
    return Length::kWide;
  }
  return Length::kDefault;
}

// One conversion's argument, printed; false for a character that is no
// conversion.
bool AppendConversion(std::string& out, char conversion, Length length, const std::string& conversion_text,
                      va_list& args) {
  // The type given to va_arg has to match what the caller passed, or the later conversions would
  // read the wrong arguments. For a character it does not know, it takes no argument and adds
  // nothing.
  switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      if (length == Length::kLong64) {
        AppendFormatted(out, conversion_text + "ll" + conversion, va_arg(args, long long));
      } else if (length == Length::kSize) {
        AppendFormatted(out, conversion_text + "z" + conversion, va_arg(args, std::size_t));
      } else {
        AppendFormatted(out, conversion_text + conversion, va_arg(args, int));
      }
      return true;
    case 'c':
      AppendFormatted(out, conversion_text + 'c', va_arg(args, int));
      return true;
    case 'p':
      AppendFormatted(out, conversion_text + 'p', va_arg(args, void*));
      return true;
    case 's':
    case 'S': {
      std::string text;
      // Wide text is narrowed first and then printed as "%s", so width and precision count
      // characters of the narrowed text. A null pointer prints as "(null)".
      if (conversion == 'S' || length == Length::kWide) {
        const WCHAR* wide = va_arg(args, const WCHAR*);
        text = wide ? Narrow(wide, WideLength(wide)) : "(null)";
      } else {
        const char* narrow = va_arg(args, const char*);
        text = narrow ? narrow : "(null)";
      }
      AppendFormatted(out, conversion_text + 's', text.c_str());
      return true;
    }
    case 'Z': {
      const UNICODE_STRING* string = va_arg(args, const UNICODE_STRING*);
      // Length counts bytes, so 10 bytes give 5 code units. The buffer needs no terminating zero,
      // because the count alone decides how much is read.
      const std::string text =
          string && string->Buffer ? Narrow(string->Buffer, string->Length / sizeof(WCHAR)) : "(null)";
      AppendFormatted(out, conversion_text + 's', text.c_str());
      return true;
    }
    default:
      return false;
  }
}

// The kernel's printf: "l" is 32 bits, "ll" and "I64" 64 bits, "w" (or "S")
// a UTF-16 string, "wZ" a UNICODE_STRING*.
std::string Format(const char* format, va_list passed) {
  // A list of our own, so that the steps can take arguments from it.
  va_list args;
  va_copy(args, passed);
  std::string out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    std::string conversion_text = "%";
    const Length length = ReadConversionFlags(p, args, conversion_text);
    // At the end of the format p stays on the terminator, so the loop ends there. "100%" thus
    // gives '\0' as its conversion, and the lone '%' is printed as it stands.
    const char conversion = *p ? *p++ : '\0';
    if (!AppendConversion(out, conversion, length, conversion_text, args)) {
      out.append(start, p);  // not a conversion: printed as it stands
    }
  }
  va_end(args);
  return out;
}

// Echoes before taking the lock, so writing to stderr does not hold up other threads that use the
// trace.
void Capture(const std::string& text) {
  if (EchoWanted()) std::fputs(text.c_str(), stderr);
  std::lock_guard lock(output_mutex);
  output += text;
  // Drops the oldest text down to half the limit, so the costly erase does not recur with every
  // print. With a limit of 1000, a trace of 1010 bytes loses 510 and keeps the newest 500. The cut
  // ignores line ends, so the first remaining line may be incomplete.
  if (output.size() > kMaxDebugOutputBytes) output.erase(0, output.size() - kMaxDebugOutputBytes / 2);
}

}  // namespace

std::string DebugOutput() {
  std::lock_guard lock(output_mutex);
  return output;
}

// Splits a copy, so the lock is not held meanwhile. Empty lines are kept, and a last piece without
// a line end counts as a line: "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
std::vector<std::string> DebugLines() {
  const std::string text = DebugOutput();
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

void ClearDebugOutput() {
  std::lock_guard lock(output_mutex);
  output.clear();
}

std::vector<std::string> AssertionFailures() {
  std::lock_guard lock(output_mutex);
  return assertions;
}

void ClearAssertionFailures() {
  std::lock_guard lock(output_mutex);
  assertions.clear();
}

namespace internal {

// Takes finished text, so a '%' in it is stored as it stands.
void PrintDebugText(const std::string& text) { Capture(text); }

}  // namespace internal
}  // namespace wdm

ULONG DbgPrint(PCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // Formatting happens before Capture takes the lock, so it does not block other printing threads.
  const std::string text = wdm::Format(format, args);
  va_end(args);
  wdm::Capture(text);
  return STATUS_SUCCESS;
}

void DbgBreakPoint() { wdm::internal::ReportFault("the driver broke into the debugger (DbgBreakPoint)"); }

// Records the failure and returns to the caller; unlike DbgBreakPoint it reports no fault. The
// message is optional, but the expression and file name must be valid strings.
void RtlAssert(PVOID failed_assertion, PVOID file_name, ULONG line_number, PCHAR message) {
  const char* expression = static_cast<const char*>(failed_assertion);
  const char* file = static_cast<const char*>(file_name);
  if (message) DbgPrint("%s\n", message);
  DbgPrint("*** Assertion failed: %s\n***   Source File: %s, line %u\n\n", expression, file, line_number);
  const char* base = std::strrchr(file, '/');
  // Taken only after both DbgPrint calls, which lock the same mutex themselves; locking earlier
  // would deadlock.
  std::lock_guard lock(wdm::output_mutex);
  wdm::assertions.push_back(std::string(expression) + " (" + (base ? base + 1 : file) + ":" +
                            std::to_string(line_number) + ")");
}
