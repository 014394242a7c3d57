// The filter search of the automatic real-time run: the ND entry that puts
// the peak of a frame at the focal plane into 50..90 % of the usable pixel
// range, by coarse steps over equal attenuations, then single entries in
// both directions, then the brightest entry seen in 30..50 %. Upward steps
// never go beyond entry 55 (the last eight entries may be the shutter's).
//
// The search is told how to take a frame, turn the wheels and ask the user
// through a small interface, so the order of its moves can be followed
// entry by entry:
//
//   struct Bench : morvane::m2::RealTimeNDSteps { ... };
//   const int entry = morvane::m2::SearchRealTimeND(m2, start, bench);  // throws xABORT
#pragma once

#include "morvane/records/settings_m2.h"

namespace morvane::m2 {

// The highest entry an upward step or the fallback choice reaches.
inline constexpr int kLastRealTimeEntry = 55;

class RealTimeNDSteps {
 public:
  virtual ~RealTimeNDSteps() = default;
  // One frame with the wheels where they are: its peak, and its usable pixel
  // range (pixel values less a positive calibration level). May throw xRETRY
  // (the search starts again) or xABORT.
  struct Frame {
    double peak = 0.0;
    int range = 0;
  };
  virtual Frame Measure() = 0;
  // The wheels to entry `entry`.
  virtual void Select(int entry) = 0;
  // The question with live video: `text` with the run dialog's `buttons`;
  // returns the button pressed (4 Retry, 3 Abort, 8 End, 2 otherwise).
  virtual int Ask(const char* text, int buttons) = 0;
};

// The entry chosen, starting from entry `index` (an index outside the list
// starts from entry 0, selected first). Throws xABORT when the user aborts.
int SearchRealTimeND(const M2Struct& m2, int index, RealTimeNDSteps& steps);

}  // namespace morvane::m2
