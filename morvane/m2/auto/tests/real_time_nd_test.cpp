// The real-time filter search against a scripted bench of peaks per entry:
// the band of a 12-bit frame, the coarse steps over equal attenuations, the
// single-entry search in both directions, the fallback and the questions.
#include "morvane/m2/auto/real_time_nd.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/runs/run_mode.h"

namespace morvane::m2 {
namespace {

// The wheels' entries with their ND values: entry e has ND 10 x e, except
// for the runs of equal values a test sets.
M2Struct List() {
  M2Struct m2{};
  for (int e = 0; e < kNDEntries; ++e) m2.NDList[e].NDValue = 10 * e;
  return m2;
}

class ScriptedBench : public RealTimeNDSteps {
 public:
  explicit ScriptedBench(std::function<double(int entry)> peak) : peak_(std::move(peak)) {}
  Frame Measure() override {
    measured.push_back(at);
    return {peak_(at), 4096};
  }
  void Select(int entry) override {
    ASSERT_TRUE(entry >= 0 && entry < kNDEntries) << entry;
    at = entry;
    selected.push_back(entry);
  }
  int Ask(const char* text, int buttons) override {
    const std::string t(text);
    asked.push_back(t.substr(0, t.find('\n')) + (buttons & 8 ? " +End" : ""));
    if (answers.empty()) return kButtonAbort;
    const int a = answers.front();
    answers.erase(answers.begin());
    if (on_answer) on_answer();
    return a;
  }
  int at = 0;
  std::vector<int> measured, selected;
  std::vector<std::string> asked;
  std::vector<int> answers;
  std::function<void()> on_answer;

 private:
  std::function<double(int)> peak_;
};

TEST(RealTimeND, TheBandOfA12BitFrameIs2048To3686Point4) {
  const struct {
    double peak;
    bool moves;
  } cases[] = {{2048.0, false}, {3686.4, false}, {3686.5, true}, {2047.9, true}};
  for (const auto& c : cases) {
    ScriptedBench bench([&](int e) { return e == 20 ? c.peak : 3000.0; });
    bench.at = 20;
    EXPECT_EQ(SearchRealTimeND(List(), 20, bench) != 20, c.moves) << c.peak;
  }
}

TEST(RealTimeND, TheEndsOfTheListAskAtOnceWithoutMovingTheWheels) {
  const struct {
    const char* what;
    int start;
    double peak;
    const char* asked;
  } cases[] = {
      {"too dim with the wheels open", 0, 100.0, "The beam is too dim.  "},
      {"too bright at the last upward entry", 55, 4000.0, "The beam is too bright.  "},
      {"too bright above it", 60, 4000.0, "The beam is too bright.  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedBench bench([&](int) { return c.peak; });
    bench.at = c.start;
    EXPECT_THROW(SearchRealTimeND(List(), c.start, bench), xABORT);
    EXPECT_EQ(bench.asked, std::vector<std::string>{c.asked});
    EXPECT_TRUE(bench.selected.empty());
  }
}

TEST(RealTimeND, ACoarseStepPassesEveryEntryOfTheSameAttenuation) {
  // Entries 30..34 all ND 2.50: too dim at 33 goes straight to 29; too
  // bright at 31 straight to 35.
  M2Struct m2 = List();
  for (int e = 30; e <= 34; ++e) m2.NDList[e].NDValue = 250;
  {
    ScriptedBench bench([](int e) { return e == 29 ? 3000.0 : 500.0; });
    bench.at = 33;
    EXPECT_EQ(SearchRealTimeND(m2, 33, bench), 29);
    EXPECT_EQ(bench.selected, std::vector<int>{29});
  }
  {
    ScriptedBench bench([](int e) { return e == 35 ? 3000.0 : 4000.0; });
    bench.at = 31;
    EXPECT_EQ(SearchRealTimeND(m2, 31, bench), 35);
    EXPECT_EQ(bench.selected, std::vector<int>{35});
  }
}

TEST(RealTimeND, AStartAboveTheLastUpwardEntryOnlyMovesDown) {
  // A closed shutter (entry 60) is dark: the steps go down past 55.
  ScriptedBench bench([](int e) { return e >= 56 ? 0.0 : (e == 40 ? 3000.0 : 1000.0 + 10.0 * (55 - e)); });
  bench.at = 60;
  EXPECT_EQ(SearchRealTimeND(List(), 60, bench), 40);
  for (int e : bench.selected) EXPECT_LE(e, 60);
}

TEST(RealTimeND, TheSingleEntrySearchTriesBothWaysAndFallsBackToTheBrightestAbove30Percent) {
  // Nothing in the band: peaks jump from too dim to too bright between 20
  // and 19. Entry 22 gives 1500, entry 21 1228.8 (exactly 30 %), the rest
  // too dim or too bright.
  const auto peak = [](int e) {
    if (e <= 19) return 3900.0;
    if (e == 21) return 1228.8;
    if (e == 22) return 1500.0;
    return 300.0;
  };
  ScriptedBench bench(peak);
  bench.at = 30;
  EXPECT_EQ(SearchRealTimeND(List(), 30, bench), 22);
  EXPECT_EQ(bench.selected.back(), 22);
  EXPECT_TRUE(bench.asked.empty());
  // Entry 0 is never measured by the search.
  for (int e : bench.measured) EXPECT_NE(e, 0);
}

TEST(RealTimeND, WithNoEntryToFallBackOnTheFinalQuestionDecides) {
  // Too bright up to entry 19, too dim from entry 20, nothing between: the
  // steps go down to 19, the single entries find nothing in either
  // direction, entry 0 is selected and the final question offers End.
  const auto peak = [](int e) { return e <= 19 ? 3900.0 : 300.0; };
  const struct {
    int answer;
    int entry;  // -1: aborted
  } cases[] = {{kButtonEnd, 0}, {kButtonAbort, -1}};
  for (const auto& c : cases) {
    ScriptedBench bench(peak);
    bench.at = 30;
    bench.answers = {c.answer};
    int entry = -1;
    try {
      entry = SearchRealTimeND(List(), 30, bench);
    } catch (const xABORT&) {
    }
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(bench.asked, std::vector<std::string>{"The beam is too dim.   +End"});
    EXPECT_EQ(bench.selected.back(), 0);
    for (int e : bench.measured) EXPECT_LE(e, kLastRealTimeEntry);
  }
  // Retry measures again from entry 0, in the band now.
  bool adjusted = false;
  ScriptedBench bench([&](int e) { return adjusted ? 3000.0 : peak(e); });
  bench.at = 30;
  bench.answers = {kButtonRetry};
  bench.on_answer = [&] { adjusted = true; };
  EXPECT_EQ(SearchRealTimeND(List(), 30, bench), 0);
  EXPECT_EQ(bench.measured.back(), 0);
}

TEST(RealTimeND, AnIndexOutsideTheListStartsFromEntryZero) {
  ScriptedBench bench([](int) { return 3000.0; });
  bench.at = 7;
  EXPECT_EQ(SearchRealTimeND(List(), -1, bench), 0);
  EXPECT_EQ(bench.selected, std::vector<int>{0});
}

}  // namespace
}  // namespace morvane::m2
