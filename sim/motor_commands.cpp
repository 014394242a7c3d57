/*
 * Turns one line of text into one command value without keeping any state, so both parsers may run
 * on several threads at once. Each trims the line, finds the first table entry whose prefix
 * matches and lets that entry decide how the rest is read; a rest that doesn't fit gives kUnknown
 * and no later entry is tried. The two-axis parser folds case and takes blanks or none before the
 * argument, while the serial parser keeps case and needs a blank before a number. Both read
 * numbers through the same bounded conversion.
 */
#include "sim/motor_commands.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace sim {
namespace {

// What may follow a mnemonic. kNumber also accepts "?", and kGo takes a limit word or a step
// number on X but just "H" on Y.
enum class Argument { kNone, kNumber, kGo, kWord, kQuery };

// One row of the table below. `text` must be in upper case, since the line is folded to upper case
// before it is compared.
struct Mnemonic {
  std::string_view text;
  UsbVerb verb;
  MotorAxis axis;
  Argument argument;
};

// Longest first, so that "SYCC" is not read as "SY" with "CC".
constexpr Mnemonic kMnemonics[] = {
    {"SYCC", UsbVerb::kStepCounterClockwise, MotorAxis::kY, Argument::kNone},
    {"SYC", UsbVerb::kStepClockwise, MotorAxis::kY, Argument::kNone},
    {"BHX", UsbVerb::kBrakeHold, MotorAxis::kX, Argument::kNumber},
    {"BHY", UsbVerb::kBrakeHold, MotorAxis::kY, Argument::kNumber},
    {"ATX", UsbVerb::kPosition, MotorAxis::kX, Argument::kNumber},
    {"ATY", UsbVerb::kPosition, MotorAxis::kY, Argument::kNumber},
    {"STX", UsbVerb::kStepSize, MotorAxis::kX, Argument::kNumber},
    {"STY", UsbVerb::kStepSize, MotorAxis::kY, Argument::kNumber},
    {"IX", UsbVerb::kInit, MotorAxis::kX, Argument::kNone},
    {"IY", UsbVerb::kInit, MotorAxis::kY, Argument::kNone},
    {"MX", UsbVerb::kMode, MotorAxis::kX, Argument::kWord},
    {"MY", UsbVerb::kMode, MotorAxis::kY, Argument::kWord},
    {"BX", UsbVerb::kBraking, MotorAxis::kX, Argument::kNumber},
    {"BY", UsbVerb::kBraking, MotorAxis::kY, Argument::kNumber},
    {"FX", UsbVerb::kFirstRate, MotorAxis::kX, Argument::kNumber},
    {"FY", UsbVerb::kFirstRate, MotorAxis::kY, Argument::kNumber},
    {"RX", UsbVerb::kRate, MotorAxis::kX, Argument::kNumber},
    {"RY", UsbVerb::kRate, MotorAxis::kY, Argument::kNumber},
    {"SX", UsbVerb::kSlope, MotorAxis::kX, Argument::kNumber},
    {"SY", UsbVerb::kSlope, MotorAxis::kY, Argument::kNumber},
    {"GX", UsbVerb::kGo, MotorAxis::kX, Argument::kGo},
    {"GY", UsbVerb::kGo, MotorAxis::kY, Argument::kGo},
    {"HX", UsbVerb::kHalt, MotorAxis::kX, Argument::kNone},
    {"HY", UsbVerb::kHalt, MotorAxis::kY, Argument::kNone},
    {"T", UsbVerb::kType, MotorAxis::kNone, Argument::kQuery},
    {"C", UsbVerb::kIdentify, MotorAxis::kNone, Argument::kQuery},
};

// Also keeps the cast in Whole in range where long has 32 bits, whose largest value is 2147483647.
constexpr double kLargest = 1e9;  // no argument of either language is larger

// The casts to unsigned char matter: std::isspace is undefined for a negative char, which bytes
// above 127 can be. A line of blanks becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The whole text must be the number, so "12a" and "1 2" are refused, while "-3", "0.5" and "1E3"
// (1000) are read.
std::optional<double> Number(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", so a successful conversion alone is not enough.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || std::fabs(value) > kLargest) {
    return std::nullopt;
  }
  return value;
}

// Judges the value and not the spelling: "5.0" gives 5 and "1e3" gives 1000, but "2.5" gives
// nothing.
std::optional<long> Whole(std::string_view text) {
  const std::optional<double> value = Number(text);
  if (!value || *value != std::floor(*value)) return std::nullopt;
  return static_cast<long>(*value);
}

// substr cuts at the end of a shorter text, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

UsbCommand ParseUsbCommand(std::string_view line) {
  std::string upper;
  for (char c : Trim(line)) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string_view text = upper;
  // Stays untouched as the kUnknown answer; `parsed` is filled separately so that a refused line
  // carries no leftover axis or number.
  UsbCommand command;
  for (const Mnemonic& m : kMnemonics) {
    if (!StartsWith(text, m.text)) continue;
    const std::string_view argument = Trim(text.substr(m.text.size()));
    UsbCommand parsed;
    parsed.verb = m.verb;
    parsed.axis = m.axis;
    switch (m.argument) {
      case Argument::kNone:
        if (!argument.empty()) return command;
        return parsed;
      case Argument::kQuery:
        // A bare "C" and "C?" share one table row and part here; a bare "T" fails the next test
        // and is unknown.
        if (m.verb == UsbVerb::kIdentify && argument.empty()) {
          parsed.verb = UsbVerb::kStopReader;
          return parsed;
        }
        if (argument != "?") return command;
        parsed.query = true;
        return parsed;
      case Argument::kNumber:
        if (argument == "?") {
          parsed.query = true;
          return parsed;
        }
        parsed.number = Number(argument);
        return parsed.number ? parsed : command;
      case Argument::kWord:
        if (argument.size() != 1 || !std::isalpha(static_cast<unsigned char>(argument[0]))) return command;
        // Copied into the command because `argument` points into `upper`, which ends with this
        // call.
        parsed.word = std::string(argument);
        return parsed;
      case Argument::kGo:
        if ((m.axis == MotorAxis::kX && (argument == "C" || argument == "CC")) ||
            (m.axis == MotorAxis::kY && argument == "H")) {
          parsed.word = std::string(argument);
          return parsed;
        }
        if (m.axis == MotorAxis::kY) return command;
        parsed.number = Number(argument);
        return parsed.number ? parsed : command;
    }
  }
  return command;
}

SerialCommand ParseSerialCommand(std::string_view line) {
  const std::string_view text = Trim(line);
  struct Form {
    std::string_view prefix;
    SerialVerb verb;
    bool number;
  };
  // No prefix here begins another one, so the order of the rows doesn't matter.
  static constexpr Form kForms[] = {
      {"? P", SerialVerb::kAskPosition, false}, {"? B", SerialVerb::kAskUserBits, false},
      {"/H", SerialVerb::kHome, true},          {"/B", SerialVerb::kSetUp, true},
      {"P", SerialVerb::kGoTo, true},           {"F", SerialVerb::kFirstRate, true},
      {"R", SerialVerb::kRate, true},           {"S", SerialVerb::kSlope, true},
      {"A", SerialVerb::kSetPosition, true},    {"N", SerialVerb::kSteps, true},
  };
  if (text == "+") return {SerialVerb::kClockwise, 0};
  if (text == "-") return {SerialVerb::kCounterClockwise, 0};
  if (text == "C") return {SerialVerb::kContinuous, 0};
  if (text == "G") return {SerialVerb::kGo, 0};
  // The line is already trimmed, so "O" with nothing but blanks after it doesn't match and ends as
  // kUnknown.
  if (StartsWith(text, "O ")) return {SerialVerb::kSetUp, 0};
  for (const Form& form : kForms) {
    if (!StartsWith(text, form.prefix)) continue;
    const std::string_view rest = text.substr(form.prefix.size());
    if (!form.number) return rest.empty() ? SerialCommand{form.verb, 0} : SerialCommand{};
    // "P 100" leaves " 100" and gives 100; "P100" and a bare "P" are refused here.
    if (rest.empty() || rest.front() != ' ') return {};
    const std::optional<long> value = Whole(Trim(rest));
    if (!value) return {};
    return {form.verb, *value};
  }
  return {};
}

}  // namespace sim
