// The default configuration file of a fresh build: written by the program's
// own save from the built-in settings, beside an empty "cameras" folder, and
// enough for the configuration object to start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/morvane/config_fixture.h"
#include "platform/win/last_error.h"
#include "platform/win/registry.h"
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

}  // namespace
