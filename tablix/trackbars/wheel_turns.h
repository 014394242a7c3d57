// What the wheel bar's moves are planned from, on either path: the slot
// distances between the pair the two wheels are at and the pair wanted, in
// slots of eight (both wheels ride one motor).
#pragma once

namespace tablix {

inline int Mod8(int x) { return ((x % 8) + 8) % 8; }

// The turns from slots (a0, b0) to (a1, b1), counted in slots.
struct WheelTurns {
  WheelTurns(int a0, int b0, int a1, int b1)
      : b_stays(b1 == b0),
        gap(Mod8(b0 - a0)),
        forward_a(Mod8(a1 - a0)),
        back_a(Mod8(a0 - a1)),
        forward_b(Mod8(b1 - b0)),
        back(Mod8(b1 - a1)) {}
  bool b_stays;
  int gap, forward_a, back_a, forward_b, back;
};

}  // namespace tablix
