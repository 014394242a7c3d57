#include "components/display/results/profiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace components::display {
namespace {

// The base line of a family along `length` steps, from 0 across to
// trunc(ends) (the far end plus one half), rising when m > 0: where it stands
// across at each step, by Bresenham.
void BaseLine(double ends, double m, int length, int across[]) {
  const long long d = std::isnan(ends) ? 0 : static_cast<long long>(std::clamp(ends, -1.0e9, 1.0e9));
  const int step = m > 0 ? 1 : -1;
  const long long ad = std::llabs(d);
  long long e = 2 * ad - (length - 1);
  int at = 0;
  for (int i = 0; i < length; ++i) {
    across[i] = at;
    if (e < 0) {
      e += 2 * ad;
    } else {
      e += 2 * (ad - (length - 1));
      at += step;
    }
  }
}

// Shallow lines: pixel (x, y) on line y - row[x]. Runs of equal row[x] go to
// one bin, summed exactly.
void ShallowPass(const PixelFrame& frame, const int spans[][2], const int row[], double profile[]) {
  for (int y = 0; y < frame.height; ++y) {
    const int start = std::max(spans[y][0], 0), end = std::min(spans[y][1], frame.width - 1);
    const std::int32_t* p = frame.Row(y);
    int x = start;
    while (x <= end) {
      const int shift = row[x];
      std::int64_t sum = 0;
      for (; x <= end && row[x] == shift; ++x) sum += p[x];
      const int bin = y - shift + kProfileOrigin;
      if (bin >= 0 && bin < kProfileBins) profile[bin] += static_cast<double>(sum);
    }
  }
}

// Steep lines: pixel (x, y) on line x - column[y]; a row adds to a run of
// neighbouring bins.
void SteepPass(const PixelFrame& frame, const int spans[][2], const int column[], double profile[]) {
  for (int y = 0; y < frame.height; ++y) {
    const int shift = column[y];
    // Columns whose bins lie inside the profile.
    const int start = std::max({spans[y][0], 0, shift - kProfileOrigin});
    const int end = std::min({spans[y][1], frame.width - 1, shift + kProfileBins - 1 - kProfileOrigin});
    const std::int32_t* p = frame.Row(y);
    double* bins = profile + (kProfileOrigin - shift);
    for (int x = start; x <= end; ++x) bins[x] += p[x];
  }
}

}  // namespace

ProfileCentres MajorMinorProfiles(const PixelFrame& frame, const int spans[][2], double rotation, int cx, int cy,
                                  double profile_x[kProfileBins], double profile_y[kProfileBins]) {
  std::fill(profile_x, profile_x + kProfileBins, 0.0);
  std::fill(profile_y, profile_y + kProfileBins, 0.0);
  const double t = std::tan(-rotation);
  const bool near_x_axis = std::abs(rotation) < std::numbers::pi / 4;
  double shallow_m, steep_m;
  double *shallow_profile, *steep_profile;
  if (near_x_axis) {
    shallow_m = t;
    steep_m = rotation == 0 ? 2147483647.0 : -1 / t;
    shallow_profile = profile_y;
    steep_profile = profile_x;
  } else {
    shallow_m = -1 / t;
    steep_m = t;
    shallow_profile = profile_x;
    steep_profile = profile_y;
  }
  int row[kMaxFrameColumns], column[kSpanRows];
  BaseLine((frame.width - 1) * shallow_m + 0.5, shallow_m, frame.width, row);
  BaseLine((frame.height - 1) / steep_m + 0.5, steep_m, frame.height, column);
  ShallowPass(frame, spans, row, shallow_profile);
  SteepPass(frame, spans, column, steep_profile);
  const int shallow_centre = cy - row[cx];
  const int steep_centre = cx - column[cy];
  return near_x_axis ? ProfileCentres{steep_centre, shallow_centre} : ProfileCentres{shallow_centre, steep_centre};
}

}  // namespace components::display
