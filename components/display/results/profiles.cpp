#include "components/display/results/profiles.h"

#include "components/display/results/moments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace components::display {
namespace {

// The base line of a family along `length` steps, from 0 across to
// trunc(ends) (the far end plus one half), rising when m > 0: where it stands
// across at each step, by Bresenham (the nearest whole step to the straight
// line). Returns the straight line's slope, across per step.
double BaseLine(double ends, double m, int length, int across[]) {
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
  return length > 1 ? static_cast<double>(step * ad) / (length - 1) : 0.0;
}

// A stretch of columns over which the shallow base line keeps its row.
struct Run {
  int first, last, shift;
};

// The runs of the base line, and for each column the run that holds it.
int MakeRuns(const int row[], int width, Run runs[], int run_of[]) {
  int n = 0;
  for (int x = 0; x < width; ++x) {
    if (n > 0 && runs[n - 1].shift == row[x]) {
      runs[n - 1].last = x;
    } else {
      runs[n++] = Run{x, x, row[x]};
    }
    run_of[x] = n - 1;
  }
  return n;
}

constexpr int kProfileLanes = 8;

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] std::int64_t SpanSum(const std::int32_t* p, int first,
                                                                                 int last) {
  std::int64_t lanes[kProfileLanes] = {};
  int x = first;
  for (; x + kProfileLanes <= last + 1; x += kProfileLanes)
    for (int k = 0; k < kProfileLanes; ++k) lanes[k] += p[x + k];
  std::int64_t sum = 0;
  for (; x <= last; ++x) sum += p[x];
  for (int k = 0; k < kProfileLanes; ++k) sum += lanes[k];
  return sum;
}

[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void AddToBins(double* bins, const std::int32_t* p,
                                                                           int first, int last) {
  for (int x = first; x <= last; ++x) bins[x] += p[x];
}

// The same, also summing the pixels: for shallow lines that are rows.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] std::int64_t AddToBinsAndSum(double* bins,
                                                                                         const std::int32_t* p,
                                                                                         int first, int last) {
  std::int64_t lanes[kProfileLanes] = {};
  int x = first;
  for (; x + kProfileLanes <= last + 1; x += kProfileLanes) {
    for (int k = 0; k < kProfileLanes; ++k) {
      bins[x + k] += p[x + k];
      lanes[k] += p[x + k];
    }
  }
  std::int64_t sum = 0;
  for (; x <= last; ++x) {
    bins[x] += p[x];
    sum += p[x];
  }
  for (int k = 0; k < kProfileLanes; ++k) sum += lanes[k];
  return sum;
}

// The base lines of both families for a frame and a rotation, and which
// profile each family feeds.
struct Lines {
  int row[kMaxFrameColumns];  // shallow base line: its row at each column
  int column[kSpanRows];      // steep base line: its column at each row
  Run runs[kMaxFrameColumns];
  int run_of[kMaxFrameColumns];
  int n_runs = 0;
  bool near_x_axis = true;     // shallow lines feed ProfileY, steep ones ProfileX
  double shallow_slope = 0.0;  // rows per column of the straight base line
  double steep_slope = 0.0;    // columns per row

  Lines(const PixelFrame& frame, double rotation) {
    const double t = std::tan(-rotation);
    near_x_axis = std::abs(rotation) < std::numbers::pi / 4;
    const double shallow_m = near_x_axis ? t : -1 / t;
    const double steep_m = near_x_axis ? (rotation == 0 ? 2147483647.0 : -1 / t) : t;
    shallow_slope = BaseLine((frame.width - 1) * shallow_m + 0.5, shallow_m, frame.width, row);
    steep_slope = BaseLine((frame.height - 1) / steep_m + 0.5, steep_m, frame.height, column);
    n_runs = MakeRuns(row, frame.width, runs, run_of);
  }

  ProfileCentres Centres(int cx, int cy) const {
    const int shallow_centre = cy - row[cx];
    const int steep_centre = cx - column[cy];
    return near_x_axis ? ProfileCentres{steep_centre, shallow_centre} : ProfileCentres{shallow_centre, steep_centre};
  }

  // A pixel (x, y) lies on shallow line y - row(x), row(x) being the nearest
  // whole row to x * shallow_slope: across the lines a point stands at its
  // offset from the straight line, as a pixel's centre does.
  ProfilePosition Position(double x, double y) const {
    const double shallow = y - x * shallow_slope;
    const double steep = x - y * steep_slope;
    return near_x_axis ? ProfilePosition{steep, shallow} : ProfilePosition{shallow, steep};
  }

  // The bins of the lines through the frame: pixel (x, y) is on shallow
  // line y - row(x) and on steep line x - column(y).
  ProfileExtent Extent(const PixelFrame& frame) const {
    const auto [row_low, row_high] = std::minmax_element(row, row + frame.width);
    const auto [column_low, column_high] = std::minmax_element(column, column + frame.height);
    const ProfileBins shallow = Bins(-*row_high, frame.height - 1 - *row_low);
    const ProfileBins steep = Bins(-*column_high, frame.width - 1 - *column_low);
    return near_x_axis ? ProfileExtent{steep, shallow} : ProfileExtent{shallow, steep};
  }

  static ProfileBins Bins(int first_offset, int last_offset) {
    return {std::clamp(first_offset + kProfileOrigin, 0, kProfileBins - 1),
            std::clamp(last_offset + kProfileOrigin, 0, kProfileBins - 1)};
  }

  // Row y's span start .. end (inside the frame) into both families: pixel
  // (x, y) on shallow line y - row(x), each run of equal rows summed exactly
  // into one bin, and on steep line x - column(y), the row adding to a
  // stretch of neighbouring bins. `row_sum`, when the caller has it, spares
  // shallow lines that are rows a second read.
  void AddRow(int y, const std::int32_t* p, int start, int end, double shallow[], double steep[],
              const std::int64_t* row_sum) const {
    constexpr int kShortRun = 16;  // summed in place: a call costs more
    const int shift = column[y];
    // Columns whose steep bins lie inside the profile.
    const int first = std::max(start, shift - kProfileOrigin);
    const int last = std::min(end, shift + kProfileBins - 1 - kProfileOrigin);
    double* steep_bins = steep + (kProfileOrigin - shift);
    const int row_bin = y - runs[0].shift + kProfileOrigin;
    if (n_runs == 1 && row_bin >= 0 && row_bin < kProfileBins) {
      // Shallow lines along the rows (no rotation).
      if (row_sum != nullptr) {
        shallow[row_bin] += static_cast<double>(*row_sum);
        if (first <= last) AddToBins(steep_bins, p, first, last);
        return;
      }
      if (first == start && last == end) {
        shallow[row_bin] += static_cast<double>(AddToBinsAndSum(steep_bins, p, first, last));
        return;
      }
    }
    for (int i = run_of[start]; i < n_runs && runs[i].first <= end; ++i) {
      const int from = std::max(start, runs[i].first), to = std::min(end, runs[i].last);
      const int bin = y - runs[i].shift + kProfileOrigin;
      if (bin < 0 || bin >= kProfileBins) continue;
      std::int64_t sum = 0;
      if (to - from < kShortRun) {
        for (int x = from; x <= to; ++x) sum += p[x];
      } else {
        sum = SpanSum(p, from, to);
      }
      shallow[bin] += static_cast<double>(sum);
    }
    if (first <= last) AddToBins(steep_bins, p, first, last);
  }
};

// Both profiles zeroed, then each row y handed to `row` with the profiles
// of its two families (shallow, steep).
template <class Row>
void EachRow(const PixelFrame& frame, const Lines& lines, double profile_x[], double profile_y[], Row&& row) {
  std::fill(profile_x, profile_x + kProfileBins, 0.0);
  std::fill(profile_y, profile_y + kProfileBins, 0.0);
  double* shallow = lines.near_x_axis ? profile_y : profile_x;
  double* steep = lines.near_x_axis ? profile_x : profile_y;
  for (int y = 0; y < frame.height; ++y) row(y, frame.Row(y), shallow, steep);
}

}  // namespace

ProfileCentres MajorMinorProfiles(const PixelFrame& frame, const int spans[][2], double rotation, int cx, int cy,
                                  double profile_x[kProfileBins], double profile_y[kProfileBins]) {
  const Lines lines(frame, rotation);
  EachRow(frame, lines, profile_x, profile_y, [&](int y, const std::int32_t* p, double* shallow, double* steep) {
    const int start = std::max(spans[y][0], 0), end = std::min(spans[y][1], frame.width - 1);
    if (start <= end) lines.AddRow(y, p, start, end, shallow, steep, nullptr);
  });
  return lines.Centres(cx, cy);
}

ProfileCentres ProfileLineCentres(const PixelFrame& frame, double rotation, int cx, int cy) {
  return Lines(frame, rotation).Centres(cx, cy);
}

ProfilePosition PositionInProfiles(const PixelFrame& frame, double rotation, double x, double y) {
  return Lines(frame, rotation).Position(x, y);
}

ProfileExtent FrameLinesInProfiles(const PixelFrame& frame, double rotation) {
  return Lines(frame, rotation).Extent(frame);
}

FirstMomentSums FirstMomentAndProfiles(const PixelFrame& frame, const int spans[][2], double rotation,
                                       double profile_x[kProfileBins], double profile_y[kProfileBins]) {
  const Lines lines(frame, rotation);
  FirstMomentSums sums;
  EachRow(frame, lines, profile_x, profile_y, [&](int y, const std::int32_t* p, double* shallow, double* steep) {
    const std::int64_t row_sum = AddFirstMomentRow(sums, p, y, spans[y][0], spans[y][1], frame.width, Outside::kSum);
    const int start = std::max(spans[y][0], 0), end = std::min(spans[y][1], frame.width - 1);
    if (start <= end) lines.AddRow(y, p, start, end, shallow, steep, &row_sum);
  });
  FinishFirstMoments(sums);
  return sums;
}

}  // namespace components::display
