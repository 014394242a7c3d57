// The default configuration file of a fresh build: written by the program's
// own save from the built-in settings, beside the "cameras" folder with the
// bench's camera, and enough for the configuration object to start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/morvane/config_fixture.h"
#include "morvane/records/ranges_output.h"
#include "platform/win/ini_profile.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"
#include "sim/bench_settings.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"

namespace {

namespace fs = std::filesystem;

class DefaultConfigTest : public morvane_test::ConfigTest {};

TEST_F(DefaultConfigTest, AFreshProgramFolderStartsFromTheWrittenFile) {
  const fs::path folder = folder_ / "bin";
  const testing_kit::ChildResult result = testing_kit::RunChild({MORVANE_DEFAULT_CONFIG, folder.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(fs::is_directory(folder / "cameras"));

  const std::string text = testing_kit::ReadBytes(folder / "zevm2.cfg");
  EXPECT_EQ(text.rfind("[Misc]\r\nFileTest=1\r\nConfigFileName=zevm2.cfg\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\nYorl=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n[M\xB2]\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nNDTable=10000,0,0,15,30,50,70,100,0,430,400,330,300,230,200,130\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\nPath="), std::string::npos);  // the folder is not fixed at build time
  // The capture window lies inside the camera window (112.., 32..).
  EXPECT_NE(text.find("\r\nCaptureLocation=112,32\r\n"), std::string::npos);

  // The build leaves no trace in its user's registry.
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, KEY_READ, &key), ERROR_SUCCESS);

  const std::string program_folder = folder.string() + "/";
  morvane_test::TestConfig config(&client_, nullptr, &status_bar_, program_folder.c_str(), false);
  EXPECT_STREQ(config.Misc.ConfigFileName, (folder / "zevm2.cfg").c_str());
  EXPECT_STREQ(config.Camera.CAMFile, "~NONE.CAM");
  EXPECT_EQ(+config.M2.NDTable[1][7], 130);
}

// The shipped table values fit the bench's table: its calibration (far limit
// switch = ZCal, then back to the near one) stays above 0 steps, so a start
// asks nothing, and the scan lies between the switches, across both waists.
TEST_F(DefaultConfigTest, TheShippedTableValuesFitTheBenchsTable) {
  const fs::path folder = folder_ / "bin";
  ASSERT_EQ(testing_kit::RunChild({MORVANE_DEFAULT_CONFIG, folder.string()}).exit_code, 0);
  const std::string program_folder = folder.string() + "/";
  morvane_test::TestConfig config(&client_, nullptr, &status_bar_, program_folder.c_str(), false);
  // The record is packed: its fields as plain values.
  const M2Struct& m2 = config.M2;
  const int steps_mm = m2.StepsMM, zfix = m2.ZFix, zcal = m2.ZCal, zstart = m2.ZStart, zstop = m2.ZStop;
  const int zstep = m2.ZStep;
  const sim::BenchSettings bench;
  ASSERT_EQ(steps_mm, bench.table.steps_per_mm);
  const int travel = static_cast<int>((bench.table.far_limit_mm - bench.table.near_limit_mm) * steps_mm);
  EXPECT_EQ(zcal, zfix + m2.ZLens + m2.ZCam);
  const int zmin = zcal - travel;
  EXPECT_GT(zmin, 0);
  EXPECT_GE(zstart, zmin);
  EXPECT_LE(zstop, zcal);
  EXPECT_GT(zstep, 0);
  EXPECT_LE((zstop - zstart) / zstep + 1, 32);
  // The bench's positions are the table's less where its near switch reads.
  const double offset = zmin / static_cast<double>(steps_mm) - bench.table.near_limit_mm;
  for (double waist : {bench.beam.x.waist_position_mm, bench.beam.y.waist_position_mm}) {
    EXPECT_GT((waist + offset) * steps_mm, zstart);
    EXPECT_LT((waist + offset) * steps_mm, zstop);
  }
  // The advanced settings accept the calibration point as it is.
  EXPECT_GE(zfix / steps_mm, M2Range.ZFix.MIN);
  // The M2 dialog accepts every shipped value as it is (millimetres shown).
  const struct {
    const char* name;
    double value, min, max;
  } kShown[] = {
      {"FocalLength", m2.FocalLength / static_cast<double>(steps_mm), M2Range.FocalLength.MIN, M2Range.FocalLength.MAX},
      {"ZStart", zstart / static_cast<double>(steps_mm), M2Range.ZStart.MIN, M2Range.ZStart.MAX},
      {"ZStop", zstop / static_cast<double>(steps_mm), M2Range.ZStop.MIN, M2Range.ZStop.MAX},
      {"ZStep", zstep / static_cast<double>(steps_mm), M2Range.ZStep.MIN, M2Range.ZStep.MAX},
      {"NumberOfRuns", static_cast<double>(m2.NumberOfRuns), static_cast<double>(M2Range.NumberOfRuns.MIN),
       static_cast<double>(M2Range.NumberOfRuns.MAX)},
      {"WaveLength", m2.WaveLength, M2Range.WaveLength.MIN, M2Range.WaveLength.MAX},
  };
  for (const auto& shown : kShown) {
    EXPECT_GE(shown.value, shown.min) << shown.name;
    EXPECT_LE(shown.value, shown.max) << shown.name;
  }
}

TEST_F(DefaultConfigTest, AnInstalledCopyLooksForCamerasBesideItself) {
  const fs::path built = folder_ / "bin";
  ASSERT_EQ(testing_kit::RunChild({MORVANE_DEFAULT_CONFIG, built.string()}).exit_code, 0);
  const fs::path installed = folder_ / "opt";
  fs::create_directories(installed / "cameras");
  fs::copy_file(built / "zevm2.cfg", installed / "zevm2.cfg");
  fs::remove_all(built);

  const std::string program_folder = installed.string() + "/";
  morvane_test::TestConfig config(&client_, nullptr, &status_bar_, program_folder.c_str(), false);
  EXPECT_STREQ(config.Misc.ConfigFileName, (installed / "zevm2.cfg").c_str());
  EXPECT_STREQ(config.Camera.CAMPath, (program_folder + "cameras/").c_str());
}

// The bench's camera in Morvane's own camera-file form, with the values of
// the capture host's file for the same camera (which Morvane cannot read).
TEST_F(DefaultConfigTest, TheCamerasFolderHoldsTheBenchsCameraInMorvanesForm) {
  const fs::path folder = folder_ / "bin";
  ASSERT_EQ(testing_kit::RunChild({MORVANE_DEFAULT_CONFIG, folder.string()}).exit_code, 0);
  const std::string file = (folder / "cameras" / "BENCH.CAM").string();
  const std::string text = testing_kit::ReadBytes(file);
  EXPECT_EQ(text.rfind("[Camera]\r\nFile=BENCH.CAM\r\n", 0), 0u) << text;
  EXPECT_EQ(text.find("\r\nPath="), std::string::npos);

  auto config = MakeConfig();
  CameraStruct camera{};
  CameraSpecialStruct special{};
  ASSERT_TRUE(config->RestoreConfig(file.c_str(), camera));
  ASSERT_TRUE(config->RestoreConfig(file.c_str(), special));
  const std::string host = std::string(MORVANE_PROGRAM_DIR) + "/bench-camera.cam";
  const auto number = [&](const char* key) { return GetPrivateProfileInt("Camera", key, -1, host.c_str()); };
  EXPECT_EQ(+camera.SyncSource, number("SyncSource"));
  EXPECT_EQ(+camera.PixelBits, number("PixelBits"));
  EXPECT_EQ(+camera.PixelHScale, number("PixelHScale"));
  EXPECT_EQ(+camera.PixelVScale, number("PixelVScale"));
  EXPECT_EQ(+camera.PixelUnits, number("PixelUnits"));
  EXPECT_EQ(+camera.Gamma, number("Gamma"));
  EXPECT_EQ(special.SyncPolarity, number("SyncPolarity") != 0);
  EXPECT_EQ(special.ERCPolarity, number("ERCPolarity") != 0);
  EXPECT_EQ(+special.TransferMode, number("TransferMode"));
  EXPECT_EQ(+special.ScanMode, number("ScanMode"));
  EXPECT_EQ(special.Shutter, number("Shutter") != 0);
  EXPECT_EQ(+special.HorizontalStart, number("HorizontalStart"));
  EXPECT_EQ(+special.HorizontalSize, number("HorizontalSize"));
  EXPECT_EQ(+special.VerticalStart, number("VerticalStart"));
  EXPECT_EQ(+special.VerticalSize, number("VerticalSize"));
  char pll[64] = "";
  GetPrivateProfileString("Camera", "PLL", "", pll, sizeof pll, host.c_str());
  std::string written;
  for (int i = 0; i < 7; ++i) written += (i ? "," : "") + std::to_string(+special.PLL[i]);
  EXPECT_EQ(written, pll);
}

// Help > Contents asks for help/m2_help.hlp in the program folder; its HTML
// form is there, under the product name, and says how to run an M2
// measurement.
TEST(DefaultHelp, TheProgramFolderHoldsTheHelpDocument) {
  const std::string help = testing_kit::ReadBytes(fs::path(MORVANE_PROGRAM_DIR) / "help" / "m2_help.html");
  EXPECT_NE(help.find("<title>Zentra help</title>"), std::string::npos);
  EXPECT_NE(help.find("Measuring M&sup2; on the simulated bench"), std::string::npos);
}

// Every topic the program asks for opens the document at a section of its
// own: the Help buttons (a dialog's resource), What's This on the windows,
// the bars and the menu items that open a dialog (their command).
TEST(DefaultHelp, EveryTopicTheProgramAsksForHasItsSection) {
  const std::string help = testing_kit::ReadBytes(fs::path(MORVANE_PROGRAM_DIR) / "help" / "m2_help.html");
  const struct {
    int topic;
    const char* what;
  } kTopics[] = {
      {12090, "Special Camera Settings' Help"},
      {17000, "M2 Setup's Help"},
      {17100, "Advanced M2 Setup's Help"},
      {11500, "Save FROG As' Help"},
      {26000, "a beam window"},
      {26001, "the results window"},
      {26003, "the tilt/rotate window"},
      {17500, "the M2 bar, off its fields"},
      {17510, "the M2 bar's Live Video"},
      {32040, "the status bar, off its fields"},
      {10400, "Start!"},
      {10102, "Options > Camera..."},
      {10108, "Options > M2 Setup..."},
      {10022, "File > Print..."},
  };
  for (const auto& topic : kTopics) {
    EXPECT_NE(help.find("id=\"" + std::to_string(topic.topic) + "\""), std::string::npos) << topic.what;
  }
}

}  // namespace
