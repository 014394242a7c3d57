// How the Motor1 library reads the controller: the answer bytes cut into
// lines, each line sorted by its reply code into the X group, the Y group or
// both, and what a line tells about the controller's state (the X position,
// the end of a move, a limit switch). The bytes come from the device, that
// is from outside: every line is bounded and any text is safe.
//
// A line's first four characters are its reply code (0 when they are no
// number). Groups: X 1, 3, 4, 9, 13, 14, 18, 19, 20, 21, 24, 26, 28, 30, 32,
// 101, 9001; Y 2, 6, 7, 10, 15, 16, 22, 23, 25, 27, 29, 31, 33, 102, 9002;
// both 9000, 9900, 9901. A line starting "0001" or "9998" carries the X
// position after its colon; code 1 with "(" ends an X move, "(CW" on the
// far (clockwise) limit, "(CCW" on the near one; code 2 with "(" ends a Y move.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace motor1 {

inline constexpr std::size_t kLongestLine = 127;  // the program's reply buffers hold 128 bytes

enum Group : unsigned { kNoGroup = 0, kGroupX = 1, kGroupY = 2 };

unsigned GroupsOf(std::string_view line);

// Cuts bytes into lines at "\r" or "\n", dropping empty lines and the blanks
// and control characters a line starts with; a line longer than kLongestLine
// is cut there.
class LineCutter {
 public:
  template <class OnLine>
  void Feed(std::string_view bytes, OnLine on_line) {
    for (char c : bytes) {
      if (c == '\r' || c == '\n') {
        if (!pending_.empty()) on_line(std::string_view(pending_));
        pending_.clear();
      } else if (pending_.empty() && static_cast<unsigned char>(c) <= ' ') {
        continue;
      } else if (pending_.size() < kLongestLine) {
        pending_ += c;
      }
    }
  }
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};

// What the library knows of the controller.
struct ControllerState {
  bool moving_x = false;
  bool moving_y = false;
  bool cw_x = false;   // the last X move ended on the far limit
  bool ccw_x = false;  // on the near limit
  int current_x = 0;   // the latest X position reported, steps
};

// Takes in one reply line.
void Apply(std::string_view line, ControllerState& state);

// Takes in one command written: a move of X ("GX...") or of Y ("GY...",
// "SYC", "SYCC") is under way from now until its stop line.
void Note(std::string_view command, ControllerState& state);

}  // namespace motor1
