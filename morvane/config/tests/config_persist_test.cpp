// The configuration object's configuration files and registry values: whole
// files saved and restored through the setters, the checks and messages
// around them, and the title of the main window that names the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "morvane/records/app_settings.h"
#include "morvane/config/main_window_title.h"
#include "morvane/records/commands.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/string_resource.h"
#include "platform/win/window.h"
#include "testing/scripted_message_boxes.h"

namespace {

using testing_kit::ReadBytes;

namespace fs = std::filesystem;
using morvane_test::TestConfig;

// Reads the registry directly, not through the configuration object, so a test sees what was
// really stored. A missing key and a missing value give different marker strings, which then show
// up in the failure message.
std::string RootValue(const char* key_path, const char* value) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char data[300] = {};
  // One byte less than the zeroed buffer, so the text stays terminated even if the stored value
  // has no terminating zero.
  DWORD size = sizeof data - 1;
  const LONG result = RegQueryValueEx(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? data : "<no value>";
}

// Compares raw bytes, so padding and whatever follows a string's terminator count too. Two records
// with equal fields can still differ here.
template <class Record>
bool Same(const Record& a, const Record& b) {
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// Every record of two configurations, byte for byte.
void ExpectSameRecords(TConfig& a, TConfig& b) {
  // These are expectations rather than assertions, so one run names each record that differs
  // instead of stopping at the first.
  EXPECT_TRUE(Same(a.Aperture, b.Aperture)) << "Aperture";
  EXPECT_TRUE(Same(a.Camera, b.Camera)) << "Camera";
  EXPECT_TRUE(Same(a.CameraSpecial, b.CameraSpecial)) << "CameraSpecial";
  EXPECT_TRUE(Same(a.Capture, b.Capture)) << "Capture";
  EXPECT_TRUE(Same(a.Computations, b.Computations)) << "Computations";
  EXPECT_TRUE(Same(a.Display, b.Display)) << "Display";
  EXPECT_TRUE(Same(a.Export, b.Export)) << "Export";
  EXPECT_TRUE(Same(a.FROG, b.FROG)) << "FROG";
  EXPECT_TRUE(Same(a.PrintData, b.PrintData)) << "Print";
  EXPECT_TRUE(Same(a.LoadSave, b.LoadSave)) << "LoadSave";
  EXPECT_TRUE(Same(a.Logging, b.Logging)) << "Logging";
  EXPECT_TRUE(Same(a.M2, b.M2)) << "M2";
  EXPECT_TRUE(Same(a.Misc, b.Misc)) << "Misc";
  EXPECT_TRUE(Same(a.PassFail, b.PassFail)) << "PassFail";
}

class ConfigPersistTest : public morvane_test::ConfigTest {
 protected:
  // Returns a temporary string. Passing its c_str() straight into a call is fine, but a pointer
  // needed after that statement must come from a named copy.
  std::string Path(const char* name) const { return (folder_ / name).string(); }
};

// Changes something in each record that ExpectSameRecords compares, because a record left at its
// defaults would match in a fresh object even if it were never written or read back.
TEST_F(ConfigPersistTest, ASavedFileRestoresEveryRecord) {
  auto saved = MakeConfig();
  ApertureStruct aperture = saved->GetAperture();
  aperture.DrawShape = 3, aperture.CenterXLoc = 20.5, aperture.Rotation = 15;
  saved->SetAperture(aperture);
  CameraStruct camera = saved->GetCamera();
  camera.Gamma = 0.8;
  saved->SetCamera(camera, false);
  CameraSpecialStruct special = saved->GetCameraSpecial();
  special.ScanMode = 1;
  std::strcpy(special.ShutterLabels[7], "1/20000");
  saved->SetCameraSpecial(special);
  // Each record is fetched just before it is changed, not all at the top: storing one record can
  // update another, as the camera special settings do with the capture window, and an older copy
  // would undo that.
  CaptureStruct capture = saved->GetCapture();
  capture.AverageFrames = 8, capture.TriggerInterval = 3;
  saved->SetCapture(capture);
  ComputationsStruct computations = saved->GetComputations();
  computations.ClipLow = 12.5, computations.GaussMethod = 1;
  saved->SetComputations(computations);
  DisplayStruct display = saved->GetDisplay();
  display.BeamColors = 2, display.Rotate = 30;
  saved->SetDisplay(display);
  ExportStruct export_settings = saved->GetExport();
  std::strcpy(export_settings.ExportFileName, "export.bmp");
  saved->SetExport(export_settings);
  FROGStruct frog = saved->GetFROG();
  frog.CenterWavelength = 800.0;
  saved->SetFROG(frog);
  LoadSaveStruct load_save = saved->GetLoadSave();
  std::strcpy(load_save.FileName, "run.dat");
  load_save.StartRecord = 3;
  saved->SetLoadSave(load_save);
  LoggingStruct logging = saved->GetLogging();
  std::strcpy(logging.DataFileName, "data");
  std::strcpy(logging.ResultsFileName, "results");
  saved->SetLogging(logging);
  M2Struct m2 = saved->GetM2();
  std::strcpy(m2.LaserModel, "HeNe");
  // Row 1, column 3 of the table. With eight values to a row this is the twelfth number of the
  // NDTable line checked below, where 333 stands between 400 and 300.
  m2.ZStart = 400, m2.NDTable[1][3] = 333;
  saved->SetM2(m2);
  MiscStruct misc = saved->GetMisc();
  std::strcpy(misc.GainFileName, "gain.gai");
  misc.PanZoom = true;
  saved->SetMisc(misc);
  PassFailStruct pass_fail = saved->GetPassFail();
  pass_fail.PassFail = true;
  pass_fail.Total = PassFailDbl{true, true, 10.0, 20.0};
  saved->SetPassFail(pass_fail);
  PrintStruct print = saved->GetPrintData();
  print.StartFrame = 2;
  saved->SetPrintData(print);

  const std::string file = Path("saved.cfg");
  ASSERT_TRUE(saved->SaveConfig(file.c_str()));
  // A successful save also makes the file the current one, both in the Misc record and in the
  // registry. The restore below sets the same name, so the Misc records can match byte for byte.
  EXPECT_STREQ(saved->Misc.ConfigFileName, file.c_str());
  EXPECT_EQ(RootValue("SOFTWARE\\Quorveld\\ZevM2", "Config"), file);
  // The file is read as raw bytes, so the CRLF line ends are part of what is checked. Searching
  // backwards from position 0 can match only at the very start.
  const std::string text = ReadBytes(file);
  EXPECT_EQ(text.rfind("[Misc]\r\nFileTest=1\r\n", 0),
            0u);  // written first, to see that the file takes writes
  // The section name holds the single byte B2, the superscript two of the Windows Latin code page,
  // not a UTF-8 sequence.
  EXPECT_NE(text.find("\r\n[M\xB2]\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nNDTable=10000,0,0,15,30,50,70,100,0,430,400,333,300,230,200,130\r\n"), std::string::npos);
  // The name was set as "data" above; the extension has been added by the time it reaches the
  // file.
  EXPECT_NE(text.find("\r\nDataFileName=data.MB3\r\n"), std::string::npos);

  auto restored = MakeConfig();
  ASSERT_TRUE(restored->RestoreConfig(file.c_str()));
  ExpectSameRecords(*saved, *restored);
}

TEST_F(ConfigPersistTest, StringResourcesComeFromTheProgramsOwnTable) {
  static constexpr winlayer::StringResource kStrings[] = {{morvane::kStopText, "S&top!"}};
  winlayer::RegisterStringTable(nullptr, kStrings);
  auto config = MakeConfig();
  // Filled with x so that the empty string expected for the unknown number 10452 proves that the
  // buffer was written to. The known text needs seven bytes with its terminator and fits in the
  // eight.
  char text[8] = "xxxxxxx";
  EXPECT_STREQ(config->LoadStringA(morvane::kStopText, text, sizeof text), "S&top!");
  EXPECT_EQ(config->LoadStringA(10452, text, sizeof text), text);
  EXPECT_STREQ(text, "");
}

// The file carries two ordinary settings but no Yorl key, the one that fills ConfigLockOut. The
// comparison with a second, untouched object shows that a refused file is not applied in part.
TEST_F(ConfigPersistTest, AFileWithoutTheLockOutKeyIsRefused) {
  testing_kit::ScriptedMessageBoxes boxes;
  auto config = MakeConfig();
  auto before = MakeConfig();
  WriteFile("other.cfg", "[Camera]\r\nResolution=1\r\n[Misc]\r\nPanZoom=1\r\n");
  const std::string file = Path("other.cfg");
  // Answers are queued before the call that shows the box, one for each box expected.
  boxes.Answer(IDOK);
  EXPECT_FALSE(config->RestoreConfig(file.c_str()));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "'" + file + "' is not a valid Zentra configuration file.");
  EXPECT_EQ(boxes.shown()[0].caption, "Not a valid configuration file");
  EXPECT_EQ(boxes.shown()[0].flags, MB_ICONHAND);
  ExpectSameRecords(*config, *before);
}

TEST_F(ConfigPersistTest, TheLockOutKeyAloneChangesOnlyTheNamesOfTheFile) {
  auto config = MakeConfig();
  auto before = MakeConfig();
  WriteFile("bare.cfg", "[Misc]\r\nYorl=3\r\n");
  const std::string file = Path("bare.cfg");
  ASSERT_TRUE(config->RestoreConfig(file.c_str()));
  // The unary plus hands the macro a promoted copy of the value instead of a reference to the
  // record's field.
  EXPECT_EQ(+config->Misc.ConfigLockOut, 3);
  EXPECT_STREQ(config->Misc.ConfigFileName, file.c_str());
  EXPECT_EQ(RootValue("SOFTWARE\\Quorveld\\ZevM2", "Config"), file);
  // Puts back the two fields that were meant to change, so the rest can be compared whole. The
  // copy stops at the terminator: a test path more than one character longer than the old name
  // would leave a tail that the byte comparison sees.
  config->Misc.ConfigLockOut = before->Misc.ConfigLockOut;
  std::strcpy(config->Misc.ConfigFileName, before->Misc.ConfigFileName);
  ExpectSameRecords(*config, *before);
  // Nor the camera's shutter labels, which the file does not hold.
  const CameraSpecialStruct defaults = morvane::DefaultCameraSpecialStruct();
  for (int k = 0; k < 8; ++k) EXPECT_STREQ(config->CameraSpecial.ShutterLabels[k], defaults.ShutterLabels[k]) << k;
}

TEST_F(ConfigPersistTest, AFailedSaveNamesTheFileAndLeavesItWhole) {
  testing_kit::ScriptedMessageBoxes boxes;
  auto config = MakeConfig();
  const std::string file = Path("zevm2.cfg");
  // Both the file and the registry value are noted after the object is built, so anything start-up
  // does to them is already included.
  const std::string old_text = ReadBytes(file);
  char old_root[260] = "";
  config->GetKey("Config", old_root, sizeof old_root);

  struct sigaction ignore {};
  struct sigaction old_action {};
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with an error instead, so it must be set before the limit is lowered.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit lowered = old_limit;
  // Only the soft limit goes down; with the hard limit unchanged, the process may raise it again
  // afterwards.
  lowered.rlim_cur = 2000;  // far less than a whole configuration
  setrlimit(RLIMIT_FSIZE, &lowered);
  // Two answers, because a failed save reports twice: first that writing failed, then that the
  // path or file name is in error.
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  const bool saved = config->SaveConfig(file.c_str());
  // The limit is lifted before the signal's old action returns, and both before any check. An
  // assertion that left the test early would otherwise keep the limit for the rest of the process.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);

  EXPECT_FALSE(saved);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "Error Writing Configuration.");
  EXPECT_EQ(boxes.shown()[0].caption, file);
  EXPECT_EQ(boxes.shown()[0].flags, MB_ICONHAND);
  EXPECT_EQ(boxes.shown()[1].text, "Error in configuration path or file name.");
  EXPECT_EQ(boxes.shown()[1].caption, file);
  // The old content must survive the failed write in full, and the registry must still name the
  // earlier configuration.
  EXPECT_EQ(ReadBytes(file), old_text);
  char root[260] = "";
  config->GetKey("Config", root, sizeof root);
  EXPECT_STREQ(root, old_root);
}

TEST_F(ConfigPersistTest, SingleKeysAndRecordsOfFilesAndTheRegistry) {
  testing_kit::ScriptedMessageBoxes boxes;
  auto config = MakeConfig();
  const std::string file = Path("keys.cfg");
  // The value's type chooses its text form: an integer as is, a point as "320,240", a double with
  // six decimals. Effect joins the existing Capture section rather than starting a second one.
  EXPECT_TRUE(config->WriteKey(file.c_str(), "Camera", "Resolution", 2));
  EXPECT_TRUE(config->WriteKey(file.c_str(), "Capture", "CaptureSize", POINT{320, 240}));
  EXPECT_TRUE(config->WriteKey(file.c_str(), "Capture", "Effect", 1.5));
  EXPECT_EQ(ReadBytes(file),
            "[Camera]\r\nResolution=2\r\n\r\n[Capture]\r\nCaptureSize=320,240\r\nEffect=1.500000\r\n\r\n");
  int resolution = 0;
  EXPECT_TRUE(config->GetKey(file.c_str(), "Camera", "Resolution", resolution));
  EXPECT_EQ(resolution, 2);
  // The file holds one number for a two-part value. It fills x with 1.5, while y keeps the 7 it
  // was given here.
  TDblPoint point(0, 7);
  EXPECT_TRUE(config->GetKey(file.c_str(), "Capture", "Effect", point));
  EXPECT_EQ(point.x, 1.5);
  EXPECT_EQ(point.y, 7.0);

  const std::string nowhere = Path("missing/folder.cfg");
  boxes.Answer(IDOK);
  EXPECT_FALSE(config->WriteKey(nowhere.c_str(), "Misc", "Yorl", 0));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Error Writing Configuration.");
  EXPECT_EQ(boxes.shown()[0].caption, nowhere);

  // The registry: a record read once, root values kept.
  ApertureStruct aperture = config->GetAperture();
  aperture.Major = 33.0;
  // A null file name selects the registry in place of a file.
  config->SaveConfig(nullptr, aperture);
  ApertureStruct first{};
  config->RestoreConfig(nullptr, first);
  EXPECT_EQ(+first.Major, 33.0);
  ApertureStruct second{};
  config->RestoreConfig(nullptr, second);
  // The first read used the record up, so the second leaves the zeroed structure alone. The root
  // value below can be read twice.
  EXPECT_EQ(+second.Major, 0.0);
  EXPECT_TRUE(config->WriteKey("ManualDialog", "10,20"));
  char position[32] = "";
  EXPECT_TRUE(config->GetKey("ManualDialog", position, sizeof position));
  EXPECT_TRUE(config->GetKey("ManualDialog", position, sizeof position));
  EXPECT_STREQ(position, "10,20");
}

TEST_F(ConfigPersistTest, ACameraFileNamesItself) {
  auto config = MakeConfig();
  fs::create_directories(folder_ / "cameras");
  // The File entry differs from the file's real name on purpose: the name comes from the path,
  // with the extension in capitals, so camera1.cam gives camera1.CAM.
  WriteFile("cameras/camera1.cam", "[Camera]\r\nFile=OTHER.CAM\r\nSyncSource=1\r\nPixelBits=12\r\n");
  CameraStruct camera = config->GetCamera();
  // False does not mean that nothing was read: PixelBits is already 12 afterwards. The copy saved
  // from this record is complete, and restoring it succeeds.
  EXPECT_FALSE(config->RestoreConfig(Path("cameras/camera1.cam").c_str(), camera));  // not a whole model
  EXPECT_STREQ(camera.CAMFile, "camera1.CAM");
  EXPECT_EQ(+camera.PixelBits, 12);
  EXPECT_TRUE(config->SaveConfig(Path("cameras/copy.cam").c_str(), camera));
  CameraStruct copy{};
  EXPECT_TRUE(config->RestoreConfig(Path("cameras/copy.cam").c_str(), copy));
  EXPECT_STREQ(copy.CAMFile, "copy.CAM");

  // A camera that cannot be stored whole is not saved, and the save says so.
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // A line break inside a value cannot be kept in a file of one key per line, so this record makes
  // the save fail and no file appears.
  std::strcpy(camera.CAMPath, "cameras\nfolder/");
  const std::string broken = Path("cameras/broken.cam");
  EXPECT_FALSE(config->SaveConfig(broken.c_str(), camera));
  EXPECT_FALSE(fs::exists(broken));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Error Writing Configuration.");
  EXPECT_EQ(boxes.shown()[0].caption, broken);
}

TEST_F(ConfigPersistTest, AConsoleCameraKeepsItsOwnSettings) {
  // The console flag and serial number are set before the object is built, since start-up already
  // acts on them. The file's 12 bits and 640 by 480 then give way to -14 and 124 by 124.
  morvane::SetHeliVex3(true);
  morvane::SetHeliVex3Serial(42);
  WriteFile("zevm2.cfg",
            "[Misc]\r\nYorl=0\r\n[Camera]\r\nPixelBits=12\r\nHorizontalSize=640\r\nFile=PULNIX.CAM\r\n"
            "[Capture]\r\nCaptureSize=640,480\r\n");
  auto config = MakeConfig();
  EXPECT_EQ(+config->Camera.PixelBits, -14);
  EXPECT_EQ(+config->Camera.SyncSource, 1);
  EXPECT_STREQ(config->Camera.CameraName, "Helivex III");
  EXPECT_STREQ(config->Camera.CAMFile, "~helivexIII.cam");  // stored at start-up as given
  EXPECT_EQ(+config->CameraSpecial.HorizontalSize, 124);
  EXPECT_EQ(+config->CameraSpecial.ScanMode, 1);
  EXPECT_EQ(+config->Capture.CaptureSize.x, 124);
  EXPECT_EQ(+config->Capture.CaptureSize.y, 124);

  ASSERT_TRUE(config->WriteKey("MainWindow", "1,2,3,4,5"));
  // Serial number 42 becomes a subkey of four digits, 0042. Root values go there, and the last
  // check shows that the common key does not receive them.
  EXPECT_EQ(RootValue("SOFTWARE\\Quorveld\\ZevM2\\0042", "MainWindow"), "1,2,3,4,5");
  EXPECT_EQ(RootValue("SOFTWARE\\Quorveld\\ZevM2\\0042", "Config"), Path("zevm2.cfg"));
  EXPECT_EQ(RootValue("SOFTWARE\\Quorveld\\ZevM2", "MainWindow"), "<no value>");
}

TEST_F(ConfigPersistTest, TheMainWindowTitleNamesTheFile) {
  testing_kit::ClientWindow main_window;
  char main_window_object = 0;  // stands for the frame window object
  TWindow* frame = reinterpret_cast<TWindow*>(&main_window_object);
  testing_kit::ChangedNeighbours getter([&](morvane::Neighbours& neighbours) {
    neighbours.main_window_handle = [&](TWindow* window) { return window == frame ? main_window.hwnd() : nullptr; };
  });
  TestConfig config(&client_, frame, &status_bar_, exe_path_.c_str(), false);

  const struct {
    const char* title;
    const char* expected_start;
  } kCases[] = {
      {"Viewer 1.0 (c)2001 Maker - old.cfg", "Viewer 1.0 (c)2001 Maker - "},
      {"Viewer", "Viewer - "},
      {"Viewer (c)2001 Maker", "Viewer (c)2001 Maker - "},  // no dash after the mark: nothing is cut
  };
  const std::string file = Path("new.cfg");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    SetWindowText(main_window.hwnd(), c.title);
    ASSERT_TRUE(config.SaveConfig(file.c_str()));
    char title[300] = "";
    GetWindowText(main_window.hwnd(), title, sizeof title);
    EXPECT_EQ(std::string(title), c.expected_start + file);
    // The save has already put the path in the title. Setting the starting title again makes the
    // restore do its own work, as it would otherwise pass without touching the window.
    SetWindowText(main_window.hwnd(), c.title);
    ASSERT_TRUE(config.RestoreConfig(file.c_str()));
    GetWindowText(main_window.hwnd(), title, sizeof title);
    EXPECT_EQ(std::string(title), c.expected_start + file);
  }
}

}  // namespace
