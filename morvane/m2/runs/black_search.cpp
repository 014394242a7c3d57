/*
 * Finds the black level by trial: a coarse halving search is followed by two fine walks, each
 * steered by the darkest pixel that valleyAt reports.
 */
#include "morvane/m2/runs/black_search.h"

namespace morvane::m2 {
namespace {

// The 700 series walks its DAC ten values at a time.
int StepOf(const morvane::capture::BlackDac& dac) { return dac.dir < 0 ? 10 : 1; }

}  // namespace

int SearchRunBlack(const morvane::capture::BlackDac& dac, int start, double margin,
                   const std::function<double(int black)>& valleyAt) {
  int black = dac.Brighter(start, 0);
  // From a level of 100 the steps are 50, 25, 12, 6 and 3; a step of 1 ends the halving.
  for (int step = black / 2; step > 1; step /= 2) {
    const double valley = valleyAt(black);
    black = dac.Brighter(black, valley > 0 ? -step : step);
  }
  const int step = StepOf(dac);
  while (black != dac.darkest()) {
    black = dac.Brighter(black, -step);
    if (!(valleyAt(black) > 0)) break;
  }
  while (black != dac.brightest()) {
    black = dac.Brighter(black, step);
    if (valleyAt(black) >= margin) break;
  }
  return black;
}

}  // namespace morvane::m2
