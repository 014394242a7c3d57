/*
 * Looks for the filter entry that brings the peak into band. A pass measures the current entry,
 * steps coarsely towards the band, then tries single entries around the place reached, and at last
 * settles for the brightest nearly good one or asks the user. Passes repeat until one ends with a
 * final entry or an abort is thrown. Filters, frames and questions are reached only through
 * RealTimeNDSteps, so the search itself holds no hardware. Each pass takes its band from its first
 * frame, which therefore has to come before everything else.
 */
#include "morvane/m2/auto/real_time_nd.h"

#include <array>
#include <optional>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/m2/runs/nd_search.h"
#include "morvane/m2/runs/run_mode.h"

namespace morvane::m2 {
namespace {

constexpr char kDim[] =
    "The beam is too dim.  \n    Adjust the beam and press Retry.  \n    Press Abort to abort the run.  \n";
constexpr char kBright[] =
    "The beam is too bright.  \n    Adjust the beam and press Retry.  \n    Press Abort to abort the run.  \n";
constexpr char kFinalBright[] =
    "The beam is too bright.  \n    Adjust the beam and press Retry.  \n    Press Abort to abort the run.  \n    "
    "Press End to end the ND setting attempt Real Time M\xB2 computation.  \n";
constexpr char kFinalDim[] =
    "The beam is too dim.  \n    Adjust the beam and press Retry.  \n    Press Abort to abort the run.  \n    Press "
    "End to end the run and attempt M\xB2 computation.  \n";

// Where a pass of the search ended: an entry, or a new start.
struct Pass {
  // When set, `entry` is where the next pass starts. That entry must already be selected, because
  // Run measures first and selects nothing.
  bool again = false;
  int entry = 0;
};

class Search {
 public:
  Search(const M2Struct& m2, RealTimeNDSteps& steps) : m2_(m2), steps_(steps) {}

  Pass Run(int i) {
    const RealTimeNDSteps::Frame first = steps_.Measure();
    band_ = PeakBandOf(first.range, 0);
    double peak = first.peak;
    if (InBand(peak)) return {false, i};
    if (!CoarseSteps(i, peak)) return {true, i};
    if (InBand(peak)) return {false, i};
    // Entries not measured stay at 0, which BestSeen takes as too dim to choose.
    std::array<double, kNDEntries> peaks{};
    peaks[static_cast<std::size_t>(i)] = peak;
    if (const std::optional<int> found = SingleEntries(i, peaks)) return {false, *found};
    return BestSeen(peaks);
  }

 private:
  // Coarse steps over equal attenuations from entry i, until the peak is
  // past the band's edge it was short of; false when the user asks to start
  // again.
  bool CoarseSteps(int& i, double& peak) {
    // A dim beam moves towards entry 0 and a bright one towards the last entry, passing over
    // neighbours of equal value: with entries 3, 4 and 5 at 20, 30 and 30, a dim beam at 5 goes
    // straight to 3. The step may overshoot the whole band, which is why single entries are tried
    // afterwards.
    for (;;) {
      const bool low = band_.TooLow(peak);
      const bool high = band_.TooHigh(peak);
      // No entry is left in the wanted direction, so only the user can change the beam.
      if ((low && i == 0) || (high && i >= kLastRealTimeEntry)) {
        switch (steps_.Ask(high ? kBright : kDim, kRsaeRetry | kRsaeAbort)) {
          case kButtonAbort:
            throw xABORT();
          case kButtonRetry:
            return false;
          default:
            // With another answer the end entry is measured again below, and the question returns
            // if the peak is still out.
            break;
        }
      }
      if (low) {
        const int value = NDValueAt(m2_, i);
        while (i > 0 && NDValueAt(m2_, i) == value) --i;
        peak = MeasureAt(i);
        if (peak > band_.low) return true;
      } else {
        if (i < kLastRealTimeEntry) {
          const int value = NDValueAt(m2_, i);
          while (i < kLastRealTimeEntry && NDValueAt(m2_, i) == value) ++i;
        }
        peak = MeasureAt(i);
        if (peak < band_.high) return true;
      }
    }
  }

  // Single entries either side of i, first the way the last frame asked,
  // then the other: the first whose peak is in the band; the peaks seen
  // are kept.
  std::optional<int> SingleEntries(int i, std::array<double, kNDEntries>& peaks) {
    // The last peak decides the first direction. Each direction starts again from i and runs to
    // its end: from 3 downwards it tries 2 and 1, then upwards from 4.
    bool up = band_.TooHigh(peaks[static_cast<std::size_t>(i)]);
    bool up_done = false, down_done = false;
    int p = i;
    while (!(up_done && down_done)) {
      if (up ? up_done : down_done) {
        up = !up;
        p = i;
        continue;
      }
      p += up ? 1 : -1;
      // Entry 0 is not tried on the way down, while the last entry is tried on the way up.
      if ((!up && p <= 0) || (up && p > kLastRealTimeEntry)) {
        (up ? up_done : down_done) = true;
        up = !up;
        p = i;
        continue;
      }
      const double measured = MeasureAt(p);
      if (InBand(measured)) return p;
      peaks[static_cast<std::size_t>(p)] = measured;
    }
    return std::nullopt;
  }

  // The brightest entry seen in 30..50 %; without one, the user's choice.
  Pass BestSeen(const std::array<double, kNDEntries>& peaks) {
    int best = -1;
    for (int e = 1; e <= kLastRealTimeEntry; ++e) {
      const double v = peaks[static_cast<std::size_t>(e)];
      // The strict comparison keeps the lower entry when two peaks are equal.
      if (v >= band_.low_low && v < band_.low && (best < 0 || v > peaks[static_cast<std::size_t>(best)])) best = e;
    }
    if (best >= 0) {
      // The wheels still stand at the last entry tried, so the chosen one has to be selected
      // again.
      steps_.Select(best);
      return {false, best};
    }

    // Selected before the question, because End and Retry both go on from entry 0.
    steps_.Select(0);
    // A peak that reaches the band's lower edge even at the last entry means too much light;
    // otherwise the beam is called dim.
    const bool bright = peaks[kLastRealTimeEntry] >= band_.low;
    switch (steps_.Ask(bright ? kFinalBright : kFinalDim, kRsaeRetry | kRsaeAbort | kRsaeEnd)) {
      case kButtonAbort:
        throw xABORT();
      case kButtonEnd:
        return {false, 0};
      default:
        return {true, 0};
    }
  }

  bool InBand(double peak) const { return !band_.TooLow(peak) && !band_.TooHigh(peak); }
  double MeasureAt(int entry) {
    steps_.Select(entry);
    return steps_.Measure().peak;
  }

  const M2Struct& m2_;
  RealTimeNDSteps& steps_;
  PeakBand band_;
};

}  // namespace

int SearchRealTimeND(const M2Struct& m2, int index, RealTimeNDSteps& steps) {
  int i = index;
  // An index outside the list starts at entry 0. One inside it is taken as already selected.
  if (i < 0 || i >= kNDEntries) {
    i = 0;
    steps.Select(i);
  }
  Search search(m2, steps);
  for (;;) {
    Pass pass;
    try {
      pass = search.Run(i);
    } catch (const xRETRY&) {
      continue;
    }
    if (!pass.again) return pass.entry;
    i = pass.entry;
  }
}

}  // namespace morvane::m2
