// The stores behind the configuration: a configuration file read and written
// whole, single keys of a file on disk, and the registry of the current user.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "morvane/persist/config_file.h"
#include "morvane/persist/config_ini_store.h"
#include "morvane/persist/config_keys.h"
#include "morvane/persist/config_records.h"
#include "morvane/persist/config_registry.h"
#include "morvane/persist/config_set.h"
#include "morvane/persist/file_io.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"
#include "testing/file_bytes.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::ReadBytes;
using testing_kit::WriteBytes;

namespace fs = std::filesystem;

// The values are matched to the members of ConfigRecords by position, so a record added there
// needs its default at the same place here.
morvane::ConfigRecords Defaults() {
  return morvane::ConfigRecords{
      morvane::DefaultApertureStruct(), morvane::DefaultCameraStruct(),       morvane::DefaultCameraSpecialStruct(),
      morvane::DefaultCaptureStruct(),  morvane::DefaultComputationsStruct(), morvane::DefaultDisplayStruct(),
      morvane::DefaultExportStruct(),   morvane::DefaultFROGStruct(),         morvane::DefaultLoadSaveStruct(),
      morvane::DefaultLoggingStruct(),  morvane::DefaultM2Struct(),           morvane::DefaultMiscStruct(),
      morvane::DefaultPassFailStruct(), morvane::DefaultPrintStruct()};
}

// Runs `write` with the process allowed to grow files to `limit` bytes only.
template <class Write>
auto WithFileSizeLimit(rlim_t limit, Write write) {
  // A write past the limit raises SIGXFSZ, which by default ends the process. Ignoring the signal
  // turns the overrun into an ordinary failed write that the code under test can report.
  struct sigaction ignore {};
  struct sigaction old_action {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit lowered = old_limit;
  // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise the
  // soft one again afterwards.
  lowered.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &lowered);
  // The limit holds for the whole process, so the callable should do no other file output. Its
  // result is kept in a local while the limit and the signal handler are put back, so it must
  // return a value.
  auto result = write();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  return result;
}

// GoogleTest builds a new fixture object for every test, so files made in one test's folder do not
// meet those of another.
class ConfigFileTest : public ::testing::Test {
 protected:
  testing_kit::TempDir dir_;
};

TEST_F(ConfigFileTest, AWholeSaveKeepsWhatOtherProgramsWrote) {
  const fs::path path = dir_ / "zevm2.cfg";
  WriteBytes(path, "[M\xB2]\r\nStepsMM=80\r\nTablixOnly=7\r\n\r\n[Tablix]\r\nWindow=1,2\r\n");
  {
    // The scope ends this ConfigFile before the text is checked, so the values read back below
    // come from a second object that starts from the disk.
    morvane::ConfigFile file(path.c_str());
    ASSERT_TRUE(file.readable());
    morvane::SaveConfigRecords(file.store(), Defaults());
    ASSERT_TRUE(file.Write());
  }
  const std::string text = ReadBytes(path);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. StepsMM goes from 80 to its default 50 on its old line, and the unknown key TablixOnly
  // stays behind it.
  EXPECT_EQ(text.rfind("[M\xB2]\r\nStepsMM=50\r\nTablixOnly=7\r\n", 0), 0u);  // updated in place
  EXPECT_NE(text.find("\r\n[Tablix]\r\nWindow=1,2\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nNDTable=10000,0,0,15,30,50,70,100,0,430,400,330,300,230,200,130\r\n"), std::string::npos);
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);  // CR LF line ends

  // The records start zeroed, so the non-zero defaults compared below can only have come out of
  // the file.
  morvane::ConfigRecords restored{};
  morvane::ConfigFile file(path.c_str());
  morvane::RestoreConfigRecords(file.store(), restored, false);
  const morvane::ConfigRecords defaults = Defaults();
  EXPECT_EQ(std::memcmp(&restored.M2.NDTable, &defaults.M2.NDTable, sizeof defaults.M2.NDTable), 0);
  EXPECT_STREQ(restored.Camera.CAMFile, "~NONE.CAM");
  // Unary plus yields a plain value, so the reference parameters of EXPECT_EQ bind to a temporary
  // and not to the struct's own field.
  EXPECT_EQ(+restored.Display.UpperThreshold, 252.0);
}

TEST_F(ConfigFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const fs::path path = dir_ / "setup.cfg";
  const std::string old_text = "[Misc]\r\nYorl=0\r\n";
  WriteBytes(path, old_text);
  morvane::ConfigFile file(path.c_str());
  morvane::SaveConfigRecords(file.store(), Defaults());
  // The limit must lie above the 16 bytes of the old text and below the size of the saved
  // defaults, so that the write fails because of the new contents. If the defaults ever fit into
  // 1000 bytes, this test no longer provokes a failure.
  const bool written = WithFileSizeLimit(1000, [&] { return file.Write(); });
  EXPECT_FALSE(written);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(ReadBytes(path), old_text);
  // A new text written beside the old file and then abandoned would show up here as a second
  // entry.
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename(), "setup.cfg") << "left behind";
  }
}

TEST_F(ConfigFileTest, FilesThatAreMoreThanIniTextAreNeverReplaced) {
  const fs::path path = dir_ / "frames.dat";
  // The zero byte is appended as a char, because a string literal containing it would be cut there
  // when converted to std::string.
  const std::string bytes = std::string("[Header]\r\nVersion=m4.00\r\n") + '\0' + "pixel data";
  WriteBytes(path, bytes);
  morvane::ConfigFile file(path.c_str());
  char version[8] = "";
  // The keys before the zero byte can still be read, although readable() is false for the same
  // file.
  EXPECT_TRUE(file.store().Read("Header", "Version", version, sizeof version, false));
  EXPECT_STREQ(version, "m4.00");
  EXPECT_FALSE(file.readable());
  // This change reaches only the store in memory. The refused Write below must leave the bytes on
  // disk as they were.
  morvane::WriteKey(file.store(), "Misc", "Yorl", 0);
  EXPECT_FALSE(file.Write());
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(ConfigFileTest, ModesAndLinksAreKept) {
  const fs::path fresh = dir_ / "fresh.cfg";
  {
    morvane::ConfigFile file(fresh.c_str());
    morvane::WriteKey(file.store(), "Misc", "Yorl", 0);
    ASSERT_TRUE(file.Write());
  }
  // The mask can only be queried by setting one, so it is set to 0 and put back at once. With a
  // mask of 022 the new file is expected to have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0666 & ~mask));  // as any new file

  const fs::path target = dir_ / "private.cfg";
  WriteBytes(target, "[Misc]\r\nYorl=1\r\n");
  fs::permissions(target, fs::perms(0600));
  const fs::path link = dir_ / "link.cfg";
  fs::create_symlink(target, link);
  {
    // The file is opened by the link's name. Replacing that name itself would turn the link into a
    // regular file and leave the target with its old value 1.
    morvane::ConfigFile file(link.c_str());
    morvane::WriteKey(file.store(), "Misc", "Yorl", 2);
    ASSERT_TRUE(file.Write());
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "[Misc]\r\nYorl=2\r\n");
  // Mode 0600 differs from what a usual mask gives a new file, so a target recreated without
  // copying its mode is noticed.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
}

TEST_F(ConfigFileTest, SingleKeysOfAFileOnDisk) {
  const fs::path path = dir_ / "keys.cfg";
  WriteBytes(path, "[Camera]\r\nFile=\r\nPath=C:\\cams\\\r\n");
  morvane::ProfileFileStore store(path.c_str());
  char buffer[16] = "KEEP.CAM";
  EXPECT_TRUE(morvane::GetKey(store, "Camera", "File", buffer, sizeof buffer, true));  // empty: default stays
  EXPECT_STREQ(buffer, "KEEP.CAM");
  // A size of 8 leaves room for seven characters and the terminator, so the last backslash of the
  // eight-character value is dropped.
  EXPECT_TRUE(morvane::GetKey(store, "Camera", "Path", buffer, 8, true));  // cut to the buffer
  EXPECT_STREQ(buffer, "C:\\cams");
  char empty[8] = "";
  EXPECT_FALSE(morvane::GetKey(store, "Camera", "Missing", empty, sizeof empty, true));
  // There is no separate Write step with this store: the key is on disk when the call returns,
  // added at the end of its section.
  EXPECT_TRUE(morvane::WriteKey(store, "Camera", "Resolution", 2));
  EXPECT_EQ(ReadBytes(path), "[Camera]\r\nFile=\r\nPath=C:\\cams\\\r\nResolution=2\r\n");
  // The missing parent folders are not created, so the write reports failure.
  morvane::ProfileFileStore nowhere((dir_ / "no" / "such" / "folder.cfg").c_str());
  EXPECT_FALSE(morvane::WriteKey(nowhere, "Misc", "Yorl", 0));
}

// The registry of the current user: the values live under the program key.
std::string RegistryText(const std::string& path, const char* value) {
  HKEY key = nullptr;
  // The key is opened directly and not through RegistryStore, so the tests see what is really
  // stored. The bracketed results tell a missing key from a missing value.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char data[300] = {};
  DWORD type = 0;
  // On input this is the capacity, on return the number of bytes stored, terminator included. A
  // value of more than 300 bytes fails the query and reads as missing.
  DWORD size = sizeof data;
  const LONG result = RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "<no value>";
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data[size - 1], '\0') << "stored with its terminator";
  return data;
}

TEST(ConfigRegistryTest, RecordsAreReadOnceRootValuesStay) {
  morvane::RegistryStore store;
  const CameraSpecialStruct special = morvane::DefaultCameraSpecialStruct();
  ASSERT_TRUE(morvane::SaveConfig(store, special));
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2\\Camera", "HorizontalStart"), "112");
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2\\Camera", "PLL"), "769,3,6,0,1909,1489,1024");

  CameraSpecialStruct first{};
  EXPECT_TRUE(morvane::RestoreConfig(store, first));
  EXPECT_EQ(std::memcmp(&first, &special, sizeof special), 0);
  // Restoring a record removes its values from the registry, so a second restore finds nothing.
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2\\Camera", "HorizontalStart"), "<no value>");
  CameraSpecialStruct second = morvane::DefaultCameraSpecialStruct();
  // 5 differs from the default of 112, so a failed restore that still touched the field would
  // show.
  second.HorizontalStart = 5;
  EXPECT_FALSE(morvane::RestoreConfig(store, second));  // the first read took every value
  EXPECT_EQ(+second.HorizontalStart, 5);

  // A null section addresses the program key itself. Values there survive reading, which the two
  // identical reads below check.
  ASSERT_TRUE(morvane::WriteKey(store, nullptr, "Config", "C:\\Zentra\\zevm2.cfg"));
  char config[260] = "";
  EXPECT_TRUE(morvane::GetKey(store, nullptr, "Config", config, sizeof config, false));
  EXPECT_TRUE(morvane::GetKey(store, nullptr, "Config", config, sizeof config, false));
  EXPECT_STREQ(config, "C:\\Zentra\\zevm2.cfg");
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2", "Config"), "C:\\Zentra\\zevm2.cfg");
}

TEST(ConfigRegistryTest, AConsoleCameraKeepsItsRootValuesInItsOwnSubkey) {
  morvane::RegistryStore camera42(42);
  ASSERT_TRUE(morvane::WriteKey(camera42, nullptr, "MainWindow", "1,2,3,4,5"));
  ASSERT_TRUE(morvane::WriteKey(camera42, "Display", "Tilt", 15));
  // The camera number becomes a subkey name padded to four digits, 42 giving 0042, and only values
  // without a section go there.
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2\\0042", "MainWindow"), "1,2,3,4,5");
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2", "MainWindow"), "<no value>");
  EXPECT_EQ(RegistryText("SOFTWARE\\Quorveld\\ZevM2\\Display", "Tilt"), "15");  // sections are shared

  morvane::RegistryStore plain;
  // The buffer and the number below are filled beforehand to show that a failed read leaves the
  // caller's default alone.
  char text[32] = "unchanged";
  EXPECT_FALSE(morvane::GetKey(plain, nullptr, "MainWindow", text, sizeof text, false));
  EXPECT_STREQ(text, "unchanged");
  std::int32_t missing = 7;
  EXPECT_FALSE(morvane::GetKey(plain, "NoSuchSection", "Value", missing));
  EXPECT_EQ(missing, 7);
}

TEST(ConfigRegistryTest, TypedReadsTakeTheFormsOfTheFile) {
  morvane::RegistryStore store;
  ASSERT_TRUE(morvane::WriteKey(store, "Capture", "CaptureSize", "320"));
  ASSERT_TRUE(morvane::WriteKey(store, "Capture", "Resolution", "2.9"));
  ASSERT_TRUE(morvane::WriteKey(store, "Capture", "Empty", ""));
  // The stored text 320 has no comma, so only x is replaced and y keeps its 240.
  POINT size{1, 240};
  EXPECT_TRUE(morvane::GetKey(store, "Capture", "CaptureSize", size));
  EXPECT_EQ(size.x, 320);
  EXPECT_EQ(size.y, 240);
  std::int32_t resolution = 0;
  EXPECT_TRUE(morvane::GetKey(store, "Capture", "Resolution", resolution));
  // The text 2.9 is cut to 2, not rounded to 3.
  EXPECT_EQ(resolution, 2);
  std::int32_t empty = 9;
  // An empty text counts as no number: the read fails and 9 stays. The string read of an empty key
  // in the file test above returns true instead.
  EXPECT_FALSE(morvane::GetKey(store, "Capture", "Empty", empty));
  EXPECT_EQ(empty, 9);
}

// Small files by name, as the diagnostic log, the remote prompt and the FPGA
// files use them; the names are the program's (either separator).
TEST(WholeFileTest, WrittenAppendedAndReadBackWithinTheirLimit) {
  testing_kit::TempDir dir("whole");
  const std::string name = (dir / "log").string();
  const std::string windows_name = dir.path().string() + "\\log";
  EXPECT_FALSE(morvane::FileExists(name));
  EXPECT_FALSE(morvane::ReadWholeFile(name, 100));
  // The error code is checked straight after the failed call, before another call can change it.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(morvane::WriteWholeFile(name, "first\r\n", morvane::FileWrite::kAppend));  // made when missing
  ASSERT_TRUE(morvane::WriteWholeFile(windows_name, "second\r\n", morvane::FileWrite::kAppend));
  EXPECT_TRUE(morvane::FileExists(windows_name));
  EXPECT_EQ(ReadBytes(dir / "log"), "first\r\nsecond\r\n");
  // The two lines take 7 and 8 bytes, so a limit of 15 is just enough: the limit itself is still
  // allowed.
  EXPECT_EQ(morvane::ReadWholeFile(name, 15), "first\r\nsecond\r\n");
  EXPECT_FALSE(morvane::ReadWholeFile(name, 14)) << "one byte over the limit";
  EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);

  // A file larger than one read, replaced by an empty one.
  const std::string big(10000, 'x');
  ASSERT_TRUE(morvane::WriteWholeFile(name, big, morvane::FileWrite::kReplace));
  EXPECT_EQ(morvane::ReadWholeFile(name, big.size()), big);
  ASSERT_TRUE(morvane::WriteWholeFile(name, {}, morvane::FileWrite::kReplace));
  // An empty file is a successful read of an empty string even with a limit of 0, distinct from
  // the failed result.
  EXPECT_EQ(morvane::ReadWholeFile(name, 0), "");

  // A folder is no file, and nothing is written into a missing folder.
  EXPECT_FALSE(morvane::FileExists(dir.path().string()));
  // Appending creates a missing file but not a missing folder, and the error differs from that of
  // a missing file.
  EXPECT_FALSE(morvane::WriteWholeFile((dir / "no" / "log").string(), "x", morvane::FileWrite::kAppend));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
