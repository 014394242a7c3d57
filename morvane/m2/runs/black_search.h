// The black-level search of the run calibration, with the frames it takes
// left to the caller: halving steps from the starting level towards the
// level where the darkest pixel turns dark, then single steps (ten on the 700
// series) darker until it is dark and brighter until it is clear of zero.
// Every level is held to the board's range (capture/black_level.h), and
// reaching an end of the range ends that walk.
//
//   const int black = morvane::m2::SearchRunBlack(dac, start, margin, [&](int b) { return ValleyAt(b); });
#pragma once

#include <functional>

#include "morvane/capture/black_level.h"

namespace morvane::m2 {

// `valleyAt(b)` takes a frame at level b and returns its darkest pixel in
// counts; `margin` is the darkest pixel the last walk stops at or above.
// Returns the level the walks ended at.
int SearchRunBlack(const morvane::capture::BlackDac& dac, int start, double margin,
                   const std::function<double(int black)>& valleyAt);

}  // namespace morvane::m2
