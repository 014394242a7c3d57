/*
 * Turns the answers of both controller languages into numbers and flags, keeping no state between
 * calls. ParseMotorReply takes a line's first four characters as its code, looks the code up in
 * the axis tables and reads a position and stop markers from the text. ParseSerialAnswer serves
 * the serial controllers and is more lenient about what follows the number. Text that does not
 * parse yields code 0 or an empty optional, not an exception.
 */
#include "tablix/motion/motor_reply.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tablix {
namespace {

constexpr int kXReply = 1;            // axis X's positions and move ends
constexpr int kYReply = 2;            // axis Y's
constexpr int kIdentifyReply = 1111;  // the answer to "C?"

constexpr std::array kXCodes = {kXReply, 3, 4, 9, 13, 14, 18, 19, 20, 21, 24, 26, 28, 30, 32, 101, 9001};
constexpr std::array kYCodes = {kYReply, 6, 7, 10, 15, 16, 22, 23, 25, 27, 29, 31, 33, 102, 9002};
constexpr std::array kBothCodes = {9000, 9900, 9901};

template <std::size_t N>
bool Among(const std::array<int, N>& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The casts keep bytes above 127 from counting as negative, and so as blanks; control characters
// such as "\r" are stripped too.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// The whole number after the colon and the one character behind it; none
// when there is no colon or the rest is not a whole 32-bit number.
std::optional<std::int32_t> PositionAfterColon(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Skips the colon and one character: "0001 X Position: 12345\r" leaves "12345\r", trimmed to
  // "12345". The min keeps substr from throwing when the colon ends the line.
  std::string_view rest = line.substr(std::min(line.size(), colon + 2));
  rest = Trim(rest);
  // from_chars accepts a minus sign but no plus.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return value;
}

int CodeOf(std::string_view line) {
  const std::string_view head = line.substr(0, 4);
  int code = 0;
  const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), code);
  return head.empty() || error != std::errc() || end != head.data() + head.size() ? 0 : code;
}

}  // namespace

MotorReply ParseMotorReply(std::string_view line) {
  MotorReply reply;
  std::string_view copy = line.substr(0, line.find('\n'));
  if (copy.starts_with("0001") || copy.starts_with("9998")) reply.x = PositionAfterColon(copy);
  if (copy.starts_with("0002") || copy.starts_with("9997")) reply.y = PositionAfterColon(copy);
  reply.code = CodeOf(line);
  reply.x_group = Among(kXCodes, reply.code) || Among(kBothCodes, reply.code);
  reply.y_group = Among(kYCodes, reply.code) || Among(kBothCodes, reply.code);
  reply.identified = reply.code == kIdentifyReply;
  const bool stop = line.find('(') != std::string_view::npos;
  if (reply.code == kXReply) {
    reply.x_stopped = stop;
    reply.x_near_limit = line.find("(CCW") != std::string_view::npos;
    // "(CCW" does not contain "(CW", so the parenthesis keeps the two limits apart.
    reply.x_far_limit = line.find("(CW") != std::string_view::npos;
  }
  if (reply.code == kYReply) reply.y_stopped = stop;
  return reply;
}

std::optional<std::int32_t> ParseSerialAnswer(std::string_view answer) {
  const std::size_t equals = answer.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view rest = answer.substr(equals + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Characters behind the number are allowed here: "B=0025\r\n" gives 25, with bit 0 set and bit 1
  // clear, so StepperAtNearLimit holds for it.
  if (error != std::errc() || end == rest.data()) return std::nullopt;
  return value;
}

}  // namespace tablix
