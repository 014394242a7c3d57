// Camera files and camera setups: round trips, the read rules of each key, the
// label and PLL splitting, and the messages.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "components/display/config/config.h"
#include "platform/vcl/exceptions.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;
using components::display::TConfig;

// SyncSource is 1 so that PixelBits is read back, and 1e-7 checks that a very small scale survives
// being written as text. CAMFile has no key in the file, so its text must not turn up after a
// restore.
cap::CameraStruct SampleCamera() {
  cap::CameraStruct c{};
  std::strcpy(c.CameraName, "Cam A");
  std::strcpy(c.CAMFile, "keep.cam");
  c.SyncSource = 1;
  c.PixelBits = 12;
  c.PixelHScale = 6.45;
  c.PixelVScale = 1e-7;
  c.PixelUnits = 2;
  c.Gamma = 0.45;
  return c;
}

// Only the first and last labels are set, which shows that the empty ones between them keep their
// places. The PLL values 1, 11, 21 up to 61 all differ, so a swapped index would show. Integration
// is set although no key carries it.
cap::CameraSpecialStruct SampleSpecial() {
  cap::CameraSpecialStruct s{};
  s.SyncPolarity = true;
  s.TransferMode = 1;
  s.ScanMode = 3;
  s.Shutter = false;
  std::strcpy(s.ShutterLabels[0], "1/60");
  std::strcpy(s.ShutterLabels[7], "1/10000");
  s.Integration = true;
  for (int k = 0; k < 7; ++k) s.PLL[k] = 10 * k + 1;
  s.HorizontalStart = 4;
  s.HorizontalSize = 640;
  s.VerticalStart = 0;
  s.VerticalSize = 480;
  return s;
}

// Builds a section with the keys a read requires when SyncSource is 0, leaving out PixelBits,
// Shutter and ShutterLabels. The prefix goes before the fixed keys only; `extra` is inserted
// exactly as given, so it must bring its own prefix and line ends.
std::string Body(const std::string& section, const std::string& p, const std::string& extra) {
  return "[" + section + "]\r\n" + extra + p + "SyncSource=0\r\n" + p + "PixelHScale=1.5\r\n" + p +
         "PixelVScale=2\r\n" + p + "PixelUnits=1\r\n" + p + "Gamma=1\r\n" + p + "SyncPolarity=0\r\n" + p +
         "ERCPolarity=1\r\n" + p + "TransferMode=0\r\n" + p + "ScanMode=0\r\n" + p + "PLL=1,2,3,4,5,6,7\r\n" + p +
         "HorizontalStart=0\r\n" + p + "HorizontalSize=8\r\n" + p + "VerticalStart=0\r\n" + p + "VerticalSize=8\r\n";
}

// Only vcl::Exception is caught. Another exception type passes through and fails the test, which
// also checks that ReadFailed does not escape from the config code.
std::string MessageOf(auto&& call) {
  try {
    call();
  } catch (const vcl::Exception& e) {
    return e.Message;
  }
  return "no exception";
}

// The test framework builds a new fixture for each test, so files in the temporary folder are not
// shared between tests. TConfig needs no owner for the camera operations.
class CameraFiles : public ::testing::Test {
 protected:
  testing_kit::TempDir dir_;
  TConfig config_{nullptr};
  std::string File(const char* name) { return (dir_ / name).string(); }
};

TEST_F(CameraFiles, RoundTripRestoresTheTableAndPixelBitsOnlyWithSyncSourceOne) {
  const std::string file = File("a.cam");
  auto camera = SampleCamera();
  auto special = SampleSpecial();
  config_.SaveCAMFile(file, camera, special);
  // Fixes the byte layout as well as the values: Name directly follows the section line, and lines
  // end in CR LF.
  EXPECT_NE(testing_kit::ReadBytes(file).find("[Camera]\r\nName=Cam A\r\n"), std::string::npos);
  EXPECT_NE(testing_kit::ReadBytes(file).find("ShutterLabels=1/60,,,,,,,1/10000\r\n"), std::string::npos);

  cap::CameraStruct back{};
  // No key exists for Resolution, so this value must come through the restore untouched.
  back.Resolution = 77;
  cap::CameraSpecialStruct sback{};
  config_.RestoreCAMFile(file, back, sback);
  EXPECT_STREQ(back.CameraName, "Cam A");
  // The unary plus hands the macro a temporary value instead of a reference to the struct's field.
  EXPECT_EQ(+back.PixelBits, 12);
  EXPECT_EQ(+back.PixelHScale, 6.45);
  EXPECT_EQ(+back.PixelVScale, 1e-7);
  EXPECT_EQ(+back.Gamma, 0.45);
  EXPECT_EQ(+back.Resolution, 77);  // not carried
  EXPECT_STREQ(back.CAMFile, "");
  EXPECT_TRUE(sback.SyncPolarity);
  EXPECT_FALSE(sback.ERCPolarity);
  EXPECT_FALSE(sback.Shutter);
  EXPECT_FALSE(sback.Integration);
  // Compares whole arrays, including the bytes behind each terminator, so it passes only if
  // reading clears the fields first.
  EXPECT_EQ(std::memcmp(sback.ShutterLabels, special.ShutterLabels, sizeof sback.ShutterLabels), 0);
  EXPECT_EQ(std::memcmp(sback.PLL, special.PLL, sizeof sback.PLL), 0);
  EXPECT_EQ(+sback.VerticalSize, 480);

  camera.SyncSource = 0;
  camera.PixelBits = 10;
  config_.SaveCAMFile(file, camera, special);
  // The file now holds PixelBits=10, but with SyncSource 0 the key is not read, so the 5 set here
  // has to remain.
  back.PixelBits = 5;
  config_.RestoreCAMFile(file, back, sback);
  EXPECT_EQ(+back.PixelBits, 5);
}

TEST_F(CameraFiles, EmptyNameWritesNoKeyAndLongTextsAreCut) {
  const std::string file = File("n.cam");
  auto camera = SampleCamera();
  auto special = SampleSpecial();
  camera.CameraName[0] = '\0';
  config_.SaveCAMFile(file, camera, special);
  EXPECT_EQ(testing_kit::ReadBytes(file).find("Name="), std::string::npos);
  // A file without a Name key must empty the field, not leave the old text in it.
  std::strcpy(camera.CameraName, "old");
  config_.RestoreCAMFile(file, camera, special);
  EXPECT_STREQ(camera.CameraName, "");

  const std::string long_name(40, 'n');
  const std::string long_label(30, 'l');
  // The label has no comma, so the whole text is the remainder and lands in the last field.
  testing_kit::WriteBytes(file, Body("Camera", "", "Name=" + long_name + "\r\nShutterLabels=" + long_label + "\r\n"));
  // Fills the struct with non-zero bytes, so the terminator found below can only come from the
  // restore. The 40 characters are cut to 31 and the 30 of the label to 15.
  std::memset(&camera, 'x', sizeof camera);
  config_.RestoreCAMFile(file, camera, special);
  EXPECT_EQ(std::string(camera.CameraName), long_name.substr(0, 31));
  EXPECT_EQ(std::string(special.ShutterLabels[7]), long_label.substr(0, 15));
}

TEST_F(CameraFiles, KeyRules) {
  struct Case {
    const char* what;
    std::string extra;  // lines placed before the usual ones, so they win
    bool fails;
  };
  const Case cases[] = {
      {"SyncSource 0 without PixelBits", "", false},
      {"SyncSource 1 without PixelBits", "SyncSource=1\r\n", true},
      {"SyncSource 1 with PixelBits", "SyncSource=1\r\nPixelBits=0x10\r\n", false},
      {"Gamma -1", "Gamma=-1\r\n", true},
      {"Gamma not a number", "Gamma=abc\r\n", true},
      {"ScanMode not a number", "ScanMode=x\r\n", true},
      {"HorizontalSize -1", "HorizontalSize=-1\r\n", true},
      {"PLL piece not a number", "PLL=1,b,3\r\n", true},
      {"PLL piece -1", "PLL=1,-1,3\r\n", true},
      {"PLL missing", "PLL=\r\n", true},
      {"Shutter not a number", "Shutter=yes\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = File("k.cam");
    testing_kit::WriteBytes(file, Body("Camera", "", c.extra));
    // New structs for each case keep one case's values from hiding a key that the next one fails
    // to read.
    cap::CameraStruct camera{};
    camera.PixelBits = 9;
    cap::CameraSpecialStruct special{};
    const std::string message = MessageOf([&] { config_.RestoreCAMFile(file, camera, special); });
    if (c.fails) {
      EXPECT_EQ(message, components::display::ConfigMessage(10003, file));
    } else {
      EXPECT_EQ(message, "no exception");
      EXPECT_TRUE(special.Shutter);  // missing or not a number reads as true
      // The 16 comes from the text 0x10, which shows that hexadecimal numbers are accepted; the 9
      // is the preset that stays when PixelBits is not read.
      EXPECT_EQ(+camera.PixelBits, camera.SyncSource == 1 ? 16 : 9);
    }
  }
}

TEST_F(CameraFiles, LabelsAndPllWithFewerPieces) {
  const std::string file = File("p.cam");
  testing_kit::WriteBytes(file, Body("Camera", "", "ShutterLabels=a,b,c\r\nPLL=1,2,3\r\n"));
  cap::CameraStruct camera{};
  cap::CameraSpecialStruct special{};
  // Index 3 gets no piece from "a,b,c", so this text disappears only if the labels are cleared
  // before the split.
  std::strcpy(special.ShutterLabels[3], "stale");
  for (int k = 0; k < 7; ++k) special.PLL[k] = 50 + k;
  config_.RestoreCAMFile(file, camera, special);
  const char* labels[8] = {"a", "b", "", "", "", "", "", "c"};
  for (int k = 0; k < 8; ++k) EXPECT_STREQ(special.ShutterLabels[k], labels[k]) << k;
  // Unlike the labels, the PLL array is not cleared: 1 and 2 fill the front, 3 goes to the last
  // element, and 52 to 55 are the presets in between.
  const int pll[7] = {1, 2, 52, 53, 54, 55, 3};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(+special.PLL[k], pll[k]) << k;

  testing_kit::WriteBytes(file, Body("Camera", "", "ShutterLabels=1,2,3,4,5,6,7,8,9,10\r\n"));
  config_.RestoreCAMFile(file, camera, special);
  EXPECT_STREQ(special.ShutterLabels[6], "7");
  EXPECT_STREQ(special.ShutterLabels[7], "9,10");
}

TEST_F(CameraFiles, MissingFilesAndSetups) {
  const std::string missing = File("none.cam");
  auto camera = SampleCamera();
  auto special = SampleSpecial();
  const auto before = camera;
  EXPECT_EQ(MessageOf([&] { config_.RestoreCAMFile(missing, camera, special); }),
            components::display::ConfigMessage(10000, missing));
  EXPECT_EQ(MessageOf([&] { config_.RestoreCAMSetup(missing, camera, special); }),
            components::display::ConfigMessage(10000, missing));
  // The missing file is noticed before a field is written, so the caller's struct must be the same
  // byte for byte.
  EXPECT_EQ(std::memcmp(&camera, &before, sizeof camera), 0);
  // Saving a setup does not check for the file itself; it fails for want of a first section, hence
  // 10003 here and not 10000.
  EXPECT_EQ(MessageOf([&] { config_.SaveCAMSetup(missing, camera, special); }),
            components::display::ConfigMessage(10003, missing));

  const std::string empty = File("empty.ini");
  // The file exists but has no section line, so both directions must fail when they look for the
  // first section.
  testing_kit::WriteBytes(empty, "no sections here\r\n");
  EXPECT_EQ(MessageOf([&] { config_.SaveCAMSetup(empty, camera, special); }),
            components::display::ConfigMessage(10003, empty));
  EXPECT_EQ(MessageOf([&] { config_.RestoreCAMSetup(empty, camera, special); }),
            components::display::ConfigMessage(10003, empty));

  // The setup goes into the first section, whatever follows it.
  const std::string setup = File("setup.ini");
  // The second section holds valid unprefixed camera keys, so a write or read that chose the wrong
  // section would be noticed.
  testing_kit::WriteBytes(setup, "[MainForm]\r\nEdit1=x\r\n\r\n" + Body("Camera", "", ""));
  config_.SaveCAMSetup(setup, camera, special);
  const std::string text = testing_kit::ReadBytes(setup);
  // If the SPLL line were missing, find would return npos, the largest value, and the comparison
  // would fail as well.
  EXPECT_LT(text.find("SPLL=1,11,21,31,41,51,61"), text.find("[Camera]"));
  cap::CameraStruct back{};
  // Setups carry neither the name nor Lens, so both presets must still be there after the restore.
  std::strcpy(back.CameraName, "kept");
  back.Lens = true;
  cap::CameraSpecialStruct sback{};
  config_.RestoreCAMSetup(setup, back, sback);
  EXPECT_STREQ(back.CameraName, "kept");
  EXPECT_TRUE(back.Lens);
  EXPECT_EQ(+back.PixelBits, 12);
  EXPECT_EQ(+sback.VerticalSize, 480);
}

}  // namespace
