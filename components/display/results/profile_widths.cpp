#include "components/display/results/profile_widths.h"

#include <algorithm>

namespace components::display {
namespace {

// From bin `from` with `sum` of the bins before it: the position where the
// running sum reaches `level` before bin `end`, and the sum before the bin
// that reached it.
double Crossing(const double profile[], int end, int& from, double& sum, double level) {
  // A level the sum already holds (one at or below 0, a high level below
  // the low one) is crossed where the search starts: interpolating into
  // the bin would land anywhere, far off the frame for a faint bin.
  if (!(level > sum)) return from;
  int k = from;
  while (k < end && sum + profile[k] < level) sum += profile[k++];
  from = k;
  if (k == end) return end;
  // Here sum < level <= sum + profile[k]: the crossing lies inside the bin.
  return k + (level - sum) / profile[k];
}

}  // namespace

KnifeCrossings FindKnifeCrossings(const double profile[kProfileBins], double low, double high, ProfileBins bins) {
  int bin = std::max(bins.first, 0);
  const int end = std::max(std::min(bins.last, kProfileBins - 1) + 1, bin);
  double sum = 0.0;
  KnifeCrossings c;
  c.low = Crossing(profile, end, bin, sum, low);
  // The high level is sought from the bin that reached the low one.
  c.high = Crossing(profile, end, bin, sum, high);
  return c;
}

double SlitHalfWidth(const double profile[kProfileBins], ProfileBins bins, int centre_bin, double fraction,
                     double target, int direction) {
  const int low = std::max(bins.first, 0), high = std::min(bins.last, kProfileBins - 1);
  if (centre_bin < low || centre_bin > high) return 0.0;
  double s = fraction * profile[centre_bin];
  int k = 0;
  while (s < target) {
    const int next = centre_bin + direction * (k + 1);
    if (next < low || next > high) return fraction + k;
    ++k;
    s += profile[next];
  }
  const double last = profile[centre_bin + direction * k];
  if (last == 0) return fraction + k;
  return fraction + k - (s - target) / last;
}

}  // namespace components::display
