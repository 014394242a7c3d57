/*
 * Sorts reply lines by their four-digit code and keeps the controller state up to date from both
 * directions: Note when a command goes out, Apply when a reply comes in. The moving flags are set
 * by the one and cleared by the other, so a command has to be noted before its replies are
 * applied. No function here keeps anything between calls; the caller owns the state and does the
 * locking.
 */
#include "sim/motor1/reply_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace motor1 {
namespace {

constexpr int kXCodes[] = {1, 3, 4, 9, 13, 14, 18, 19, 20, 21, 24, 26, 28, 30, 32, 101, 9001};
constexpr int kYCodes[] = {2, 6, 7, 10, 15, 16, 22, 23, 25, 27, 29, 31, 33, 102, 9002};
constexpr int kBothCodes[] = {9000, 9900, 9901};

// "0009 X First rate: 22" gives 9. A short line or a non-digit gives 0, which is in none of the
// lists, so such a line belongs to no group.
int CodeOf(std::string_view line) {
  if (line.size() < 4) return 0;
  int code = 0;
  for (char c : line.substr(0, 4)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

template <std::size_t N>
bool In(const int (&codes)[N], int code) {
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// The whole number after the line's first colon and the character after it;
// none when there is no such number.
bool PositionAfterColon(std::string_view line, int& position) {
  const std::size_t colon = line.find(':');
  // Needs at least one character after the colon: in "0001:" the colon is at 4, and 6 > 5 rejects
  // it. In "0001: 25" the number is read from index 6.
  if (colon == std::string_view::npos || colon + 2 > line.size()) return false;
  std::string_view text = line.substr(colon + 2);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to fill the rest of the text; "12a" or an overflow leaves the old position
  // untouched.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  position = value;
  return true;
}

std::string Upper(std::string_view text) {
  std::string upper;
  for (char c : text) {
    if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

}  // namespace

unsigned GroupsOf(std::string_view line) {
  const int code = CodeOf(line);
  if (In(kBothCodes, code)) return kGroupX | kGroupY;
  if (In(kXCodes, code)) return kGroupX;
  if (In(kYCodes, code)) return kGroupY;
  return kNoGroup;
}

void Apply(std::string_view line, ControllerState& state) {
  const std::string_view head = line.substr(0, 4);
  if (head == "0001" || head == "9998") PositionAfterColon(line, state.current_x);
  const int code = CodeOf(line);
  if (code == 1 && line.find('(') != std::string_view::npos) {
    state.moving_x = false;
    // The bracket keeps the two apart: "(CW" does not occur within "(CCW".
    if (line.find("(CCW") != std::string_view::npos) state.ccw_x = true;
    if (line.find("(CW") != std::string_view::npos) state.cw_x = true;
  }
  if (code == 2 && line.find('(') != std::string_view::npos) state.moving_y = false;
}

void Note(std::string_view command, ControllerState& state) {
  // Blanks and case do not matter: "gx 100" becomes "GX100" and matches the prefix.
  const std::string text = Upper(command);
  if (text.rfind("GX", 0) == 0) {
    state.moving_x = true;
    // The limit flags describe the last move, so a new one starts without them.
    state.cw_x = false;
    state.ccw_x = false;
  }
  if (text.rfind("GY", 0) == 0 || text == "SYC" || text == "SYCC") state.moving_y = true;
}

}  // namespace motor1
