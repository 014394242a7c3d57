// The outside client's WM_COPYDATA commands: what each kind changes, and the
// blocks that are refused (too short, out of range, while a run goes on) or
// too long.
#include "morvane/shell/outside_copy_data.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/messages.h"

namespace {

using morvane::shell::CopyDataAction;
using morvane::shell::CopyDataSettings;
using morvane::shell::DecodeCopyData;

// StepsMM is pinned to 25 because the expected step counts below depend on it: a stop of 10.0 mm
// is stored as 10 * 25 = 250.
CopyDataSettings Defaults() {
  CopyDataSettings s{morvane::DefaultM2Struct(), morvane::DefaultCameraStruct(), morvane::DefaultComputationsStruct(),
                     morvane::DefaultDisplayStruct()};
  s.m2.StepsMM = 25;
  return s;
}

// The argument's type sets the block's length, so the cases spell it out: a double gives 8 bytes,
// std::int32_t 4 and std::int8_t 1. T must be trivially copyable, since its bytes are taken as
// they lie in memory.
template <class T>
std::vector<char> Bytes(T value) {
  std::vector<char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The terminator counts in the block's size: 31 characters with it and 32 without it both make 32
// bytes, yet the first is accepted and the second refused.
std::vector<char> Text(const std::string& text, bool terminated = true) {
  std::vector<char> bytes(text.begin(), text.end());
  if (terminated) bytes.push_back('\0');
  return bytes;
}

// Runs each block through DecodeCopyData with no run going on. An accepted value is looked up in
// the one field it should reach; a refused one must leave the whole settings as they were.
TEST(OutsideCopyData, ValuesAreCheckedAndStoredInTheirUnits) {
  const struct {
    const char* what;
    ULONG_PTR kind;
    std::vector<char> data;
    int reply;
    // Null marks a refused case, which has no field to read; the loop then compares the whole
    // settings instead. The lambdas capture nothing, so they convert to this plain function
    // pointer.
    std::int32_t (*field)(const CopyDataSettings&);
    std::int32_t value;
  } kCases[] = {
      {"1 mm step at 25 steps/mm", morvane::kCopyZStep, Bytes(1.0), 0,
       [](const CopyDataSettings& s) { return s.m2.ZStep; }, 26},
      {"stop in steps", morvane::kCopyZStop, Bytes(10.0), 0, [](const CopyDataSettings& s) { return s.m2.ZStop; }, 250},
      {"step below its range", morvane::kCopyZStep, Bytes(0.0), 1, nullptr, 0},
      {"focal length beyond range", morvane::kCopyFocalLength, Bytes(1e9), 1, nullptr, 0},
      {"not a number", morvane::kCopyWaveLength, Bytes(std::nan("")), 1, nullptr, 0},
      {"short double", morvane::kCopyZStart, std::vector<char>(7), 1, nullptr, 0},
      {"runs", morvane::kCopyNumberOfRuns, Bytes(std::int32_t{5}), 0,
       [](const CopyDataSettings& s) { return s.m2.NumberOfRuns; }, 5},
      {"one run", morvane::kCopyNumberOfRuns, Bytes(std::int32_t{1}), 1, nullptr, 0},
      {"short int", morvane::kCopyM2Mode, std::vector<char>(3), 1, nullptr, 0},
      {"mode outside the list", morvane::kCopyM2Mode, Bytes(std::int32_t{2}), 1, nullptr, 0},
      {"method", morvane::kCopyBeamWidthMethod, Bytes(std::int32_t{4}), 0,
       [](const CopyDataSettings& s) { return s.computations.BeamWidthMethod; }, 4},
      {"method outside the list", morvane::kCopyBeamWidthMethod, Bytes(std::int32_t{5}), 1, nullptr, 0},
      {"negative method", morvane::kCopyBeamWidthMethod, Bytes(std::int32_t{-1}), 1, nullptr, 0},
      {"outliers", morvane::kCopyOutlierRemove, Bytes(std::int8_t{1}), 0,
       [](const CopyDataSettings& s) { return s.m2.OutlierRemove; }, 1},
      {"statistics byte 2", morvane::kCopyStatistics, Bytes(std::uint8_t{2}), 1, nullptr, 0},
      {"empty byte", morvane::kCopyAfterLens, {}, 1, nullptr, 0},
      {"unknown kind", 1535, Bytes(1.0), 1, nullptr, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Fresh settings for each case, so that a value stored by one cannot hide or cause a failure
    // in the next.
    CopyDataSettings settings = Defaults();
    const CopyDataSettings before = settings;
    // An empty vector's data() may or may not be null, so the empty block is passed as an explicit
    // null with length 0.
    const auto decision = DecodeCopyData(c.kind, c.data.empty() ? nullptr : c.data.data(),
                                         static_cast<DWORD>(c.data.size()), false, settings);
    EXPECT_EQ(decision.reply, c.reply);
    EXPECT_EQ(decision.store, c.reply == 0);
    if (c.field) {
      EXPECT_EQ(c.field(settings), c.value);
    } else {
      EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0) << "nothing changed";
    }
  }
  // A second rate shows that the conversion follows StepsMM: 1.0 mm is expected as 4 at 4
  // steps/mm, while the table expects 26, not 25, at 25 steps/mm.
  CopyDataSettings settings = Defaults();
  settings.m2.StepsMM = 4;
  const auto one_mm = Bytes(1.0);
  DecodeCopyData(morvane::kCopyZStep, one_mm.data(), 8, false, settings);
  EXPECT_EQ(settings.m2.ZStep, 4);
}

// Too long a text is answered 2 and leaves the field alone, while an empty block is accepted and
// clears it. The serial number is sent with a run going on and is still stored.
TEST(OutsideCopyData, TextsAreBoundedByTheBlockAndTheirField) {
  const struct {
    const char* what;
    ULONG_PTR kind;
    std::vector<char> data;
    bool running;
    int reply;
    std::string stored;
  } kCases[] = {
      {"serial number during a run", morvane::kCopySerialNumber, Text("SN-1"), true, 0, "SN-1"},
      {"unterminated, fits", morvane::kCopyComment, Text("abc", false), false, 0, "abc"},
      {"empty block", morvane::kCopyLaserModel, {}, false, 0, ""},
      {"31 characters", morvane::kCopyComment, Text(std::string(31, 'x')), false, 0, std::string(31, 'x')},
      {"32 characters", morvane::kCopyComment, Text(std::string(32, 'x')), false, 2, "keep"},
      {"32 unterminated", morvane::kCopyComment, Text(std::string(32, 'x'), false), false, 2, "keep"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CopyDataSettings settings = Defaults();
    // A known text in all three fields tells a refused block, which leaves "keep", from an empty
    // one, which stores "".
    std::strcpy(settings.m2.Comment, "keep");
    std::strcpy(settings.m2.SerialNumber, "keep");
    std::strcpy(settings.m2.LaserModel, "keep");
    const auto decision = DecodeCopyData(c.kind, c.data.empty() ? nullptr : c.data.data(),
                                         static_cast<DWORD>(c.data.size()), c.running, settings);
    EXPECT_EQ(decision.reply, c.reply);
    // Any kind other than the first two falls through to LaserModel, so a case for a further text
    // kind needs its own branch here.
    const char* field = c.kind == morvane::kCopyComment        ? settings.m2.Comment
                        : c.kind == morvane::kCopySerialNumber ? settings.m2.SerialNumber
                                                               : settings.m2.LaserModel;
    // The length is bounded at 32, so a field left without a terminator is not read past that.
    EXPECT_EQ(std::string(field, strnlen(field, 32)), c.stored);
  }
}

// These kinds are judged by the action handed back, for the caller to carry out. One settings
// object serves all the calls, as no stored value is checked here.
TEST(OutsideCopyData, FileNamesAndRunsDecideWhatActs) {
  CopyDataSettings settings = Defaults();
  const auto name = Text("/tmp/other.cfg");
  auto decision =
      DecodeCopyData(morvane::kCopyConfigFile, name.data(), static_cast<DWORD>(name.size()), false, settings);
  EXPECT_EQ(decision.action, CopyDataAction::kLoadConfig);
  EXPECT_EQ(decision.file, "/tmp/other.cfg");
  const auto long_name = Text(std::string(300, 'n'));
  decision =
      DecodeCopyData(morvane::kCopyConfigFile, long_name.data(), static_cast<DWORD>(long_name.size()), false, settings);
  EXPECT_EQ(decision.reply, 2);
  EXPECT_EQ(decision.action, CopyDataAction::kNone);
  // The same name was accepted above, so the run flag alone makes the difference.
  decision = DecodeCopyData(morvane::kCopyConfigFile, name.data(), static_cast<DWORD>(name.size()), true, settings);
  EXPECT_EQ(decision.reply, 1) << "during a run";
  EXPECT_EQ(decision.action, CopyDataAction::kNone);
  const auto one = Bytes(1.0);
  decision = DecodeCopyData(morvane::kCopyZStep, one.data(), 8, true, settings);
  EXPECT_EQ(decision.reply, 1) << "during a run";
  decision = DecodeCopyData(morvane::kCopyND, one.data(), 8, true, settings);
  EXPECT_EQ(decision.action, CopyDataAction::kND) << "the frame decides";
  // The buffer still holds all 8 bytes of the double; just the stated length of 4 is short. No run
  // is going on, so the refusal comes from the length.
  decision = DecodeCopyData(morvane::kCopyTablePosition, one.data(), 4, false, settings);
  EXPECT_EQ(decision.action, CopyDataAction::kNone) << "too short";
  EXPECT_EQ(decision.reply, 1);
}

}  // namespace
