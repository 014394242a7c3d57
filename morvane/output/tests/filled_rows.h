// A results window's four lists filled by a test, row by row: the label,
// value and unit, and for each of the four statistics the value followed by
// the statistic's index.
#pragma once

#include <cstdio>

#include "morvane/results/result_rows.h"

namespace output_test {

class FilledRows : public morvane::ResultRows {
 public:
  using ResultRows::ResultRows;
  void Add(const char* label, const char* value = "", const char* unit = "") {
    std::snprintf(LabelsList[rows_], sizeof LabelsList[0], "%s", label);
    std::snprintf(ValuesList[rows_], sizeof ValuesList[0], "%s", value);
    std::snprintf(UnitsList[rows_], sizeof UnitsList[0], "%s", unit);
    for (int i = 0; i < 4; ++i)
      std::snprintf(ValuesStatList[rows_ * 4 + i], sizeof ValuesStatList[0], "%s%d", value, i);
    ++rows_;
  }

 private:
  int rows_ = 0;
};

}  // namespace output_test
