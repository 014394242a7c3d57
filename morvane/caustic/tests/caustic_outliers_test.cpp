// Outlier removal of the caustic fit: which frames it excludes, the five-frame
// limit, a refit that fails, its tie rules, and its lines in the diagnostic log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "morvane/caustic/caustic_fit.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/caustic/tests/caustic_fixture.h"
#include "testing/temp_dir.h"

namespace {

using testing_m2::kBeamX;
using testing_m2::kBeamY;
using testing_m2::TestRun;

// Relative errors of about 1 % on the x and y widths of ten frames, none of
// which alone lowers the scatter by 17 %: the run keeps every frame (checked
// below). With ten points most random draws have one such frame.
constexpr double kNoise[10][2] = {
    {0.0046, 0.0082}, {0.0121, 0.0082},   {-0.0022, 0.0019}, {0.0101, -0.0097}, {0.0002, 0.0019},
    {0.0098, 0.0052}, {-0.0013, -0.0078}, {0.0000, 0.0068},  {0.0045, -0.0142}, {-0.0027, -0.0089},
};

// Frames on the two caustics at standard positions with the noise above
// (repeated beyond ten frames, every other time with the sign turned).
TestRun NoisyRun(int count) {
  TestRun run;
  const std::vector<double> z = testing_m2::IsoPositions(kBeamX, count);
  for (int i = 0; i < count; ++i) {
    const double sign = (i / 10) % 2 == 0 ? 1.0 : -1.0;
    run.Add(z[i], kBeamX.At(z[i]) * (1.0 + sign * kNoise[i % 10][0]),
            kBeamY.At(z[i]) * (1.0 + sign * kNoise[i % 10][1]));
  }
  return run;
}

std::vector<int> Excluded(const TestRun& run) {
  std::vector<int> frames;
  for (int i = 0; i < run.count(); ++i) {
    if (run.headers[i].Exclude) frames.push_back(i + 1);
  }
  return frames;
}

M2ResultsStruct Process(TestRun& run, bool remove) {
  morvane::CausticFit fit;
  M2ResultsStruct results{};
  morvane::CausticRun r = run.Run();
  EXPECT_TRUE(fit.M2Process(r, run.count(), remove, results));
  return results;
}

TEST(CausticOutliers, OneGrossOutlierAmongTenIsExcluded) {
  const struct {
    const char* what;
    int frame;        // 0: none
    double x_factor;  // on the frame's widths
    double y_factor;
  } kCases[] = {
      {"no outlier", 0, 1.0, 1.0},
      {"x 50 % too wide", 4, 1.5, 1.0},
      {"y 40 % too narrow", 7, 1.0, 0.6},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestRun run = NoisyRun(10);
    if (c.frame) {
      run.headers[c.frame - 1].Quant.BeamWidth.x *= c.x_factor;
      run.headers[c.frame - 1].Quant.BeamWidth.y *= c.y_factor;
    }
    TestRun kept = run;
    const M2ResultsStruct results = Process(run, true);
    EXPECT_EQ(Excluded(run), c.frame ? std::vector<int>{c.frame} : std::vector<int>{});
    // The results are those of a fit without the frame.
    if (c.frame) kept.headers[c.frame - 1].Exclude = true;
    const M2ResultsStruct expected = Process(kept, false);
    EXPECT_EQ(std::memcmp(&results, &expected, sizeof results), 0);
  }
  // Without removal the outlier stays.
  TestRun run = NoisyRun(10);
  run.headers[3].Quant.BeamWidth.x *= 1.5;
  Process(run, false);
  EXPECT_EQ(Excluded(run), std::vector<int>{});
}

// Six frames off by factors each of which dominates the scatter of the rest:
// the five largest go, the sixth stays.
TEST(CausticOutliers, SixBadFramesOnlyFiveRemoved) {
  TestRun clean = NoisyRun(20);
  Process(clean, true);
  ASSERT_EQ(Excluded(clean), std::vector<int>{}) << "the noise alone removes frames";

  TestRun run = NoisyRun(20);
  const std::pair<int, double> kBad[] = {{2, 3.0}, {5, 2.0}, {9, 1.5}, {12, 1.25}, {15, 1.12}, {18, 1.06}};
  for (auto [frame, factor] : kBad) run.headers[frame - 1].Quant.BeamWidth.x *= factor;
  Process(run, true);
  EXPECT_EQ(Excluded(run), (std::vector<int>{2, 5, 9, 12, 15}));
}

// With five frames a removal leaves four, too few to refit: the frame comes
// back and the results are those without removal.
TEST(CausticOutliers, ARefitThatFailsRestoresTheFrame) {
  TestRun run = NoisyRun(5);
  run.headers[2].Quant.BeamWidth.x *= 2.0;
  TestRun plain = run;
  const M2ResultsStruct results = Process(run, true), expected = Process(plain, false);
  EXPECT_EQ(Excluded(run), std::vector<int>{});
  EXPECT_EQ(std::memcmp(&results, &expected, sizeof results), 0);
}

class CausticOutliersLog : public ::testing::Test {
 protected:
  CausticOutliersLog() {
    const std::string path = (dir_ / "mDiag.txt").string();
    std::snprintf(morvane::mDiagName, sizeof morvane::mDiagName, "%s", path.c_str());
    morvane::doDiag = true;
  }
  ~CausticOutliersLog() override {
    morvane::doDiag = false;
    morvane::mDiagName[0] = '\0';
  }
  std::string Log() const {
    std::ifstream in(dir_ / "mDiag.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing_kit::TempDir dir_;
};

// The log's lines (without the line break and tab that begin each), with each
// "%.3f" number replaced by '#'; the numbers themselves in `values`.
std::vector<std::string> Lines(const std::string& log, std::vector<double>* values = nullptr) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (log.compare(at, 3, "\r\n\t") == 0) {
    at += 3;
    const std::size_t end = std::min(log.find("\r\n", at), log.size());
    std::string line = log.substr(at, end - at);
    for (const char* label : {"x delta ", "y delta "}) {
      const std::size_t n = std::strlen(label);
      if (line.compare(0, n, label) != 0) continue;
      const std::string number = line.substr(n);
      const std::size_t point = number.find('.');
      EXPECT_TRUE(point != std::string::npos && number.size() - point == 4) << number;
      if (values) values->push_back(std::stod(number));
      line = line.substr(0, n) + "#";
    }
    lines.push_back(line);
    at = end;
  }
  EXPECT_EQ(at, log.size()) << "not all of the log is lines: " << log;
  return lines;
}

// Each try is "remove <frame>" (negative when the y deviation decided), the
// relative falls of the x and y scatter, and "remove it" after each fall
// beyond the threshold; lines begin with a line break and a tab, written as a
// text stream writes them.
TEST_F(CausticOutliersLog, TheRemovalWritesItsDecisions) {
  TestRun run = NoisyRun(10);
  run.headers[6].Quant.BeamWidth.y *= 0.6;
  Process(run, true);
  ASSERT_EQ(Excluded(run), std::vector<int>{7});
  std::vector<double> deltas;
  const std::vector<std::string> lines = Lines(Log(), &deltas);
  // Frame 7 goes for its y width; the next try gains too little and is undone.
  ASSERT_EQ(lines.size(), 7u) << Log();
  EXPECT_EQ(lines[0], "remove -7");
  EXPECT_EQ(lines[1], "x delta #");
  EXPECT_EQ(lines[2], "y delta #");
  EXPECT_EQ(lines[3], "remove it");
  EXPECT_EQ(lines[4].rfind("remove ", 0), 0u);
  EXPECT_NE(lines[4], "remove it");
  EXPECT_EQ(lines[5], "x delta #");
  EXPECT_EQ(lines[6], "y delta #");
  EXPECT_LE(deltas[0], 0.17);
  EXPECT_GT(deltas[1], 0.17);
  EXPECT_LE(deltas[2], 0.17);
  EXPECT_LE(deltas[3], 0.17);
}

// Ties: x is tested before y, and an earlier frame before a later one, and only
// a strictly larger deviation takes over.
TEST_F(CausticOutliersLog, TiesGoToXAndToTheEarlierFrame) {
  const struct {
    const char* what;
    std::vector<int> outliers;  // frames (from 1), all equally wide in x and y
    const char* first_line;
  } kCases[] = {
      {"x and y alike", {4}, "\r\n\tremove 4\r\n"},
      {"two frames alike", {4, 8}, "\r\n\tremove 4\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::remove(morvane::mDiagName);
    // The same widths on both axes give the same fit and the same deviations.
    TestRun run;
    const std::vector<double> z = testing_m2::IsoPositions(kBeamX, 12);
    for (int i = 0; i < 12; ++i) {
      const double w = kBeamX.At(z[i]) * (1.0 + kNoise[i % 10][0]);
      run.Add(z[i], w, w);
    }
    // The same position and width for each, so their deviations are equal.
    ZEVHeader& first = run.headers[c.outliers[0] - 1];
    first.Quant.BeamWidth.x *= 1.6;
    first.Quant.BeamWidth.y *= 1.6;
    for (int frame : c.outliers) run.headers[frame - 1] = first;
    Process(run, true);
    EXPECT_EQ(Log().rfind(c.first_line, 0), 0u) << Log();
  }
}

TEST_F(CausticOutliersLog, NoLogWhenSwitchedOff) {
  morvane::doDiag = false;
  TestRun run = NoisyRun(10);
  run.headers[3].Quant.BeamWidth.x *= 1.5;
  Process(run, true);
  EXPECT_EQ(Excluded(run), std::vector<int>{4});
  EXPECT_FALSE(std::ifstream(dir_ / "mDiag.txt").good());
}

}  // namespace
