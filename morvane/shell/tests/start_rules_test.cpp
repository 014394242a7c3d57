// The rules of a start without windows: companion arguments, the saved
// placement, the caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/persist/config_set.h"
#include "morvane/shell/resources.h"
#include "morvane/shell/start_rules.h"

namespace {

using morvane::shell::CaptionParts;
using morvane::shell::Placement;

// The strings are taken by value so that they stay alive and writable while argv points into them.
// No null pointer closes this argv, so the parser must go by the count.
morvane::shell::CompanionChoice Parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return morvane::shell::ParseCompanion(static_cast<int>(argv.size()), argv.data());
}

// The switch is matched in any letter case but needs its slash: plain HeliVex gives no companion
// and leaves the serial 0. The first character of the third argument is dropped whatever it is, so
// "x -7" is read as " -7" and gives -7, and a lone # leaves nothing and gives 0. A number too
// large for an int gives the largest one.
TEST(StartRules, CompanionArgumentsGiveTheModeAndTheSerialAfterTheFirstCharacter) {
  struct Case {
    std::vector<std::string> args;
    bool companion;
    int serial;
  } cases[] = {
      {{"morvane", "/heliVEX", "#0042"}, true, 42}, {{"morvane", "/HeliVex", "/1234"}, true, 1234},
      {{"morvane", "/HeliVex"}, true, 0},           {{"morvane", "/HeliVex", "#"}, true, 0},
      {{"morvane", "/HeliVex", "x -7"}, true, -7},  {{"morvane", "/HeliVex", "#99999999999"}, true, 2147483647},
      {{"morvane", "HeliVex", "#42"}, false, 0},    {{"morvane"}, false, 0},
  };
  for (const Case& c : cases) {
    const morvane::shell::CompanionChoice choice = Parse(c.args);
    EXPECT_EQ(choice.companion, c.companion) << c.args.size();
    EXPECT_EQ(choice.serial, c.serial) << (c.args.size() > 2 ? c.args[2] : "");
  }
}

// The text holds state, x, y, width and height in that order, and what it lacks comes from the
// defaults: "0,5" sets state and x, while y stays 200. A size of 0 becomes 600 by 400, not the 640
// by 480 of the defaults.
TEST(StartRules, SavedPlacementKeepsWhatItDoesNotHoldAndNeverAnEmptySize) {
  const Placement defaults{0, 100, 200, 640, 480};
  const Placement maximised = morvane::shell::ParsePlacement("2,10,20,0,0", defaults);
  EXPECT_EQ(maximised.state, 2);
  EXPECT_EQ(maximised.x, 10);
  EXPECT_EQ(maximised.y, 20);
  EXPECT_EQ(maximised.width, 600);
  EXPECT_EQ(maximised.height, 400);
  const Placement partial = morvane::shell::ParsePlacement("0,5", defaults);
  EXPECT_EQ(partial.state, 0);
  EXPECT_EQ(partial.x, 5);
  EXPECT_EQ(partial.y, 200);
  EXPECT_EQ(partial.width, 640);
  const Placement garbage = morvane::shell::ParsePlacement("max", defaults);
  EXPECT_EQ(garbage.state, 0);  // a missing state is not maximised
  EXPECT_EQ(garbage.width, 640);
}

class Caption : public ::testing::Test {
 protected:
  Caption() { morvane::shell::RegisterProgramResources({}); }
};

// Models 300, 400 and 500 show as 8, 10 and 12, 714 shows as itself and 702 as nothing. D and 4
// share one hyphen. With demo 3 and companion serial 42 together, the demo word wins and the
// serial is left out.
TEST_F(Caption, StartsWithTheBoardOptionsAndModeThenVersionAndFile) {
  struct Case {
    int model;
    bool digital, four;
    int demo;
    bool companion;
    int serial;
    const char* start;
  } cases[] = {
      {300, true, true, 0, false, 0, "Zentra-8-D4    "},
      {400, true, true, 0, false, 0, "Zentra-10-D4    "},
      {500, false, true, 0, false, 0, "Zentra-12-4    "},
      {702, false, false, 0, false, 0, "Zentra    "},
      {714, true, false, 0, false, 0, "Zentra-714-D    "},
      {400, false, false, 3, true, 42, "Zentra-10 Demo    "},
      {500, true, false, 0, true, 42, "Zentra-12-D Camera serial # 42    "},
  };
  for (const Case& c : cases) {
    CaptionParts parts;
    parts.board_model = c.model;
    parts.digital_camera = c.digital;
    parts.four_camera = c.four;
    parts.demo = c.demo;
    parts.companion = c.companion;
    parts.serial = c.serial;
    parts.version = "1.0";
    parts.copyright = "(c) us";
    parts.config_file = "/home/u/zevm2.cfg";
    const std::string caption = morvane::shell::ComposeCaption(parts);
    EXPECT_EQ(caption, std::string(c.start) + "1.0    (c) us - /home/u/zevm2.cfg") << c.model;
  }
  CaptionParts long_name;
  long_name.config_file = std::string(100, 'a');
  EXPECT_EQ(morvane::shell::ComposeCaption(long_name), "Zentra         - " + std::string(63, 'a'));
}

// A saved or restored configuration renames the caption in place: the
// program's own copyright text has the mark the retitling looks for, so the
// old name (and a maximised window's name the frame shows) gives way.
TEST_F(Caption, AConfigurationSavedUnderANewNameReplacesTheOldOne) {
  CaptionParts parts;
  parts.board_model = 400;
  parts.version = morvane::shell::kProductVersion;
  parts.copyright = morvane::shell::kLegalCopyright;
  parts.config_file = "/home/u/zevm2.cfg";
  const std::string shown = morvane::shell::ComposeCaption(parts) + " - [Frame 0]";
  // The new name is set after `shown` was composed, so `shown` still carries the old one.
  parts.config_file = "/tmp/run-2.cfg";
  EXPECT_EQ(morvane::RetitledCaption(shown, "/tmp/run-2.cfg"), morvane::shell::ComposeCaption(parts));
}

}  // namespace
