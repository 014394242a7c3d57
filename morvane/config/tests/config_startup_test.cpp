// The choice of the configuration file at start, over real folders, and what
// the start-up does around it.
#include "morvane/config/config_file_choice.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "testing/morvane/config_fixture.h"
#include "platform/ui/message_box.h"
#include "testing/temp_dir.h"

namespace morvane_test {
namespace {

std::string Touch(const std::filesystem::path& path) {
  std::ofstream(path, std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
  return path.string();
}

TEST(ChooseStartupConfig, FolderSearch) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    const char* expected;  // null: none
  } kCases[] = {
      {"one file", {"zevm2.cfg"}, "zevm2.cfg"},
      {"names compare lower-cased", {"B.CFG", "a.cfg"}, "a.cfg"},
      {"upper-case names match too", {"ZEVM2.CFG", "notes.txt"}, "ZEVM2.CFG"},
      {"tilde names only when there is nothing else", {"~backup.cfg", "~a.cfg"}, "~a.cfg"},
      {"tilde names are skipped first", {"~a.cfg", "x.cfg"}, "x.cfg"},
      {"other extensions do not count", {"zevm2.cfg.bak", "readme.txt"}, nullptr},
      {"empty folder", {}, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing_kit::TempDir folder("choice");
    for (const std::string& file : c.files) Touch(folder / file);
    const std::string program_folder = folder.path().string() + "/";
    const auto chosen = morvane::ChooseStartupConfig("", program_folder);
    if (c.expected) {
      ASSERT_TRUE(chosen.has_value());
      EXPECT_EQ(*chosen, program_folder + c.expected);
    } else {
      EXPECT_FALSE(chosen.has_value());
    }
  }
}

TEST(ChooseStartupConfig, RegistryNameWinsWhenItOpens) {
  testing_kit::TempDir program("program");
  testing_kit::TempDir elsewhere("elsewhere");
  Touch(program / "a.cfg");
  const std::string named = Touch(elsewhere / "mine.cfg");
  const std::string program_folder = program.path().string() + "/";
  EXPECT_EQ(morvane::ChooseStartupConfig(named, program_folder), named);
  // A name that does not open falls back to the folder search.
  EXPECT_EQ(morvane::ChooseStartupConfig((elsewhere / "gone.cfg").string(), program_folder), program_folder + "a.cfg");
  EXPECT_EQ(morvane::ChooseStartupConfig(elsewhere.path().string(), program_folder), program_folder + "a.cfg");
}

// The registry keeps the name as it was saved, perhaps with Windows
// separators; the file opens under that name, so the start must take it too.
TEST(ChooseStartupConfig, ARegistryNameWithBackslashesIsTaken) {
  testing_kit::TempDir program("program");
  testing_kit::TempDir elsewhere("elsewhere");
  Touch(program / "a.cfg");
  std::filesystem::create_directory(elsewhere / "sub");
  Touch(elsewhere / "sub" / "mine.cfg");
  const std::string named = elsewhere.path().string() + "\\sub\\mine.cfg";
  const std::string program_folder = program.path().string() + "/";
  EXPECT_EQ(morvane::ChooseStartupConfig(named, program_folder), named);
  // So does a program folder written that way.
  const std::string windows_folder = program.path().string() + "\\";
  EXPECT_EQ(morvane::ChooseStartupConfig("", windows_folder), windows_folder + "a.cfg");
}

TEST(ChooseStartupConfig, APipeNamedLikeAConfigurationIsNoFile) {
  testing_kit::TempDir program("program");
  ASSERT_EQ(::mkfifo((program / "a.cfg").c_str(), 0600), 0);
  Touch(program / "b.cfg");
  const std::string program_folder = program.path().string() + "/";
  EXPECT_FALSE(morvane::OpensForReading((program / "a.cfg").string()));  // and does not wait for a writer
  EXPECT_EQ(morvane::ChooseStartupConfig((program / "a.cfg").string(), program_folder), program_folder + "b.cfg");
}

TEST(ChooseStartupConfig, FolderNamedLikeAConfigurationIsNoFile) {
  testing_kit::TempDir program("program");
  std::filesystem::create_directory(program / "a.cfg");
  Touch(program / "b.cfg");
  const std::string program_folder = program.path().string() + "/";
  EXPECT_EQ(morvane::ChooseStartupConfig("", program_folder), program_folder + "b.cfg");
  EXPECT_FALSE(morvane::OpensForReading((program / "a.cfg").string()));
}

TEST_F(ConfigTest, StartUpAppliesTheDefaultsAndEndsConstruction) {
  auto config = MakeConfig();
  EXPECT_FALSE(config->constructing());
  EXPECT_EQ(std::string(config->GetCamera().CAMPath), exe_path_ + "cameras/");
  EXPECT_STREQ(config->GetCamera().CAMFile, "~NONE.CAM");
  EXPECT_EQ(+config->GetDisplay().Origin, 1);
  // The driver is enabled once the settings are in.
  EXPECT_EQ(vxd_->shut_downs, (std::vector<ULONG>{0}));
  ASSERT_EQ(status_bar_.lamps.size(), 1u);
  EXPECT_EQ(status_bar_.lamps[0].ac, 0);
  EXPECT_EQ(status_bar_.lamps[0].rs, 0);
  EXPECT_EQ(status_bar_.lamps[0].gc, 0);
}

TEST_F(ConfigTest, StartUpOnA700BoardTakesTheBoardsBlackLevel) {
  auto config = MakeConfig(/*noInit=*/true);
  MiscStruct misc = config->GetMisc();
  misc.FrameGrabberModel = 710;
  misc.CameraBlack = 3000;
  config->SetMisc(misc);
  config->DefaultConfig();
  EXPECT_EQ(+config->GetCapture().CameraBlack[0], 3000);
}

// Without any configuration the program tells so and ends with a failure
// code, in a child process.
TEST_F(ConfigTest, NoConfigurationEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::remove(folder_ / "zevm2.cfg");
  // The box is shown as a box without a display is: its caption and text on
  // stderr.
  EXPECT_EXIT(
      {
        ui::SetMessageBoxHandler(ui::HeadlessMessageBox);
        MakeConfig();
      },
      ::testing::ExitedWithCode(EXIT_FAILURE),
      "Configuration Not Found: Cannot find CFG file in the path\n'.*config.*/'\\.\n"
      "Please fix and restart Zentra\\.");
}

}  // namespace
}  // namespace morvane_test
