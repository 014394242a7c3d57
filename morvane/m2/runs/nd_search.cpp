/*
 * Scans the ND list and judges measured peaks against a band, without moving a wheel or keeping
 * state between calls. The two functions that look for a different value give single steps,
 * SearchBounds fences the entries around the one those steps reached, and ChooseBestND works on
 * the same bounds and the peaks measured inside them. An index outside the list reads as value 0
 * or peak 0.
 */
#include "morvane/m2/runs/nd_search.h"

#include <algorithm>

#include "morvane/caustic/m2_diag.h"

namespace morvane::m2 {
namespace {

bool InList(int index) { return index >= 0 && index < kNDEntries; }

}  // namespace

PeakBand PeakBandOf(int pixelValues, int ac) {
  const int usable = ac > 0 ? pixelValues - ac : pixelValues;
  // With 255 pixel values and an ac of 15, usable is 240 and the limits are 72, 120 and 216.
  return PeakBand{usable, 0.3 * usable, 0.5 * usable, 0.9 * usable};
}

int NDValueAt(const M2Struct& m2, int index) { return InList(index) ? int{m2.NDList[index].NDValue} : 0; }

std::optional<int> NextDifferentND(const M2Struct& m2, int index) {
  const int value = NDValueAt(m2, index);
  for (int i = std::max(index + 1, 0); i < kNDEntries; ++i) {
    if (m2.NDList[i].NDValue != value) return i;
  }
  return std::nullopt;
}

std::optional<int> PreviousDifferentND(const M2Struct& m2, int index) {
  const int value = NDValueAt(m2, index);
  for (int i = std::min(index - 1, kNDEntries - 1); i >= 0; --i) {
    if (m2.NDList[i].NDValue != value) return i;
  }
  return std::nullopt;
}

NDBounds SearchBounds(const M2Struct& m2, int index) {
  NDBounds bounds;
  int value = NDValueAt(m2, index);
  int count = 2;
  // With values 0, 5, 10, 20 and index 3, entries 2 and 1 use up the count, and the last decrement
  // leaves low at 0, one below the second lower value.
  for (bounds.low = index - 1; bounds.low > 0 && count != 0; --bounds.low) {
    if (bounds.low >= kNDEntries) continue;
    const int v = m2.NDList[bounds.low].NDValue;
    if (v < value) {
      value = v;
      --count;
    }
  }
  value = NDValueAt(m2, index);
  count = 2;
  for (bounds.high = std::max(index + 1, 0);
       bounds.high < kNDEntries && m2.NDList[bounds.high].NDValue < kOpaqueND && count != 0; ++bounds.high) {
    const int v = m2.NDList[bounds.high].NDValue;
    if (v > value) {
      value = v;
      --count;
    }
  }
  return bounds;
}

BestND ChooseBestND(const PeakList& peaks, NDBounds bounds, int index, double lowLow, double low, double high) {
  std::optional<int> in_range, in_low_range;
  int best = index;
  const auto peak = [&](int i) { return InList(i) ? peaks[static_cast<std::size_t>(i)] : 0.0; };
  for (int i = std::max(bounds.low + 1, 0); i < std::min(bounds.high, kNDEntries); ++i) {
    const double p = peak(i);
    DiagLine("\n%d=%.2f ", i, p);
    if (p > high) continue;
    if (p >= low) {
      // The strict comparison keeps the lower index when two peaks are equal.
      if (!in_range || p > peak(*in_range)) {
        in_range = i;
        DiagLine("\n\tBestInRange %d", i);
      }
    } else if (p >= lowLow) {
      if (!in_low_range || p > peak(*in_low_range)) {
        in_low_range = i;
        DiagLine("\nBestInLowRange %d", i);
      }
    } else if (p > peak(best)) {
      best = i;
      DiagLine("\nBest %d", i);
    }
  }
  if (in_range) return BestND{*in_range, true, false};
  if (in_low_range) return BestND{*in_low_range, true, true};
  return BestND{best, false, false};
}

}  // namespace morvane::m2
