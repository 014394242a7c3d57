// INI files, the registry and file streams on real files under the test's
// own layer home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/vcl/ini_file.h"
#include "platform/vcl/registry.h"
#include "platform/vcl/streams.h"
#include "platform/vcl/sys_utils.h"
#include "testing/file_bytes.h"

namespace vcl {
namespace {

// WIN_LAYER_HOME must be set before the tests run, as a std::string cannot be made from a null
// pointer.
std::string Home() { return std::getenv("WIN_LAYER_HOME"); }

TEST(IniFile, ARoundTripKeepsSectionsInOrderAndReadsHex) {
  // Fixes '.' as the decimal separator, on which the text "0.333333333333333" below depends.
  TScopedFormatSettings pinned(TFormatSettings{});
  const std::string name = Home() + "/setup.ini";
  {
    TIniFile ini(name);
    ini.WriteString("Zeta", "Name", "first");
    EXPECT_TRUE(std::filesystem::exists(name));  // written through at once
    ini.WriteInteger("Alpha", "Count", -3);
    ini.WriteFloat("Mid", "Gain", 1.0 / 3);
    ini.WriteBool("Alpha", "On", true);
    ini.WriteString("Alpha", "Mask", "0x1F");
    ini.WriteString("Alpha", "Junk", "12abc");
  }
  // A second object, made after the first is gone, so the values come from the file and not from
  // the writer's memory.
  TIniFile ini(name);
  TStringList sections;
  ini.ReadSections(sections);
  // The order of first writing, not of the alphabet; later writes to Alpha do not move it.
  EXPECT_EQ(sections.CommaText(), "Zeta,Alpha,Mid");
  EXPECT_EQ(ini.ReadString("zeta", "NAME", ""), "first");
  EXPECT_EQ(ini.ReadInteger("Alpha", "Count", 0), -3);
  EXPECT_EQ(ini.ReadInteger("Alpha", "Mask", 0), 31);
  // "12abc" is no whole number, so the default 9 comes back rather than the leading 12.
  EXPECT_EQ(ini.ReadInteger("Alpha", "Junk", 9), 9);
  EXPECT_EQ(ini.ReadInteger("Alpha", "Missing", 4), 4);
  // WriteFloat keeps 15 significant digits, so 1/3 comes back as that text's value and not as the
  // exact double.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Mid", "Gain", 0), 0.333333333333333);
  EXPECT_EQ(ini.ReadString("Mid", "Gain", ""), "0.333333333333333");
  EXPECT_TRUE(ini.ReadBool("Alpha", "On", false));
  TStringList keys;
  ini.ReadSection("alpha", keys);
  EXPECT_EQ(keys.CommaText(), "Count,On,Mask,Junk");
  EXPECT_TRUE(ini.ValueExists("Alpha", "mask"));
  ini.DeleteKey("Alpha", "Mask");
  EXPECT_FALSE(ini.ValueExists("Alpha", "Mask"));
  ini.EraseSection("Zeta");
  ini.ReadSections(sections);
  EXPECT_EQ(sections.CommaText(), "Alpha,Mid");
  // At most 2,047 characters come back.
  ini.WriteString("Mid", "Long", std::string(3000, 'x'));
  EXPECT_EQ(ini.ReadString("Mid", "Long", "").size(), 2047u);
}

TEST(IniFile, AWriteThatCannotReachTheFileRaises) {
  // The folder does not exist. Making the object is still allowed; the first write is what raises.
  TIniFile ini(Home() + "/no/such/folder/x.ini");
  try {
    ini.WriteString("A", "B", "C");
    ADD_FAILURE();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message, "Unable to write to " + ini.FileName());
  }
}

TEST(Registry, ValuesRoundTripAndErrorsHaveTheirTexts) {
  {
    TRegistry reg;
    // The true asks for the key to be created. The leading backslash is accepted and does not
    // appear in CurrentPath.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Example\\Utility", true));
    reg.WriteString("Config", "C:\\data\\run.cfg");
    reg.WriteInteger("MainFormX", -40);
    reg.WriteBool("AlwaysOnTop", true);
    reg.WriteFloat("ZLocation", 12.5);
    ASSERT_TRUE(reg.OpenKey("Debug", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Example\\Utility\\Debug");
  }
  // A fresh object with no key open, so what it reads must have been stored by the first.
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\Example\\Other"));
  EXPECT_FALSE(reg.KeyExists("Software\\Example\\Other"));  // reads create nothing
  EXPECT_TRUE(reg.KeyExists("Software\\Example\\Utility\\Debug"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Example\\Utility"));
  EXPECT_EQ(reg.ReadString("Config"), "C:\\data\\run.cfg");
  EXPECT_EQ(reg.ReadInteger("MainFormX"), -40);
  EXPECT_TRUE(reg.ReadBool("AlwaysOnTop"));
  EXPECT_DOUBLE_EQ(reg.ReadFloat("ZLocation"), 12.5);
  EXPECT_EQ(reg.GetDataType("Config"), rdString);
  EXPECT_FALSE(reg.ValueExists("Missing"));
  // Turns a registry error into its message for comparison. Another type of exception is not
  // caught here and fails the test.
  const auto text_of = [&](auto call) {
    try {
      call();
    } catch (const ERegistryException& e) {
      return e.Message;
    }
    return std::string("no exception");
  };
  EXPECT_EQ(text_of([&] { reg.ReadString("Missing"); }), "Failed to get data for 'Missing'");
  // The value exists but holds a string, which gives another message than a missing one.
  EXPECT_EQ(text_of([&] { reg.ReadInteger("Config"); }), "Invalid data type for 'Config'");
  reg.CloseKey();
  // With the key closed there is nothing to write into, so the write fails.
  EXPECT_EQ(text_of([&] { reg.WriteInteger("X", 1); }), "Failed to set data for 'X'");

  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The keys were made under the root a new TRegistry starts with; another root does not show
  // them.
  EXPECT_FALSE(reg.KeyExists("Software\\Example\\Utility"));
}

TEST(FileStream, ReadsWritesAndSaysWhatFailed) {
  const std::string name = Home() + "\\frames.bin";  // either separator
  {
    TFileStream out(name, fmCreate);
    out.WriteBuffer("abcdef", 6);
    EXPECT_EQ(out.Size(), 6);
  }
  // The file was made with a backslash in its name and is found here with a slash: both name the
  // same file.
  EXPECT_EQ(testing_kit::ReadBytes(Home() + "/frames.bin"), "abcdef");
  TFileStream in(name, fmOpenRead | fmShareDenyWrite);
  char buffer[8] = {};
  in.SetPosition(2);
  in.ReadBuffer(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "cde");
  // The read from 2 took "cde" and left the position at 5, so of the 8 bytes asked for only 'f' is
  // there.
  EXPECT_EQ(in.Read(buffer, 8), 1);  // a short read is allowed
  try {
    // ReadBuffer wants the full count or raises; at the end of the file even one byte is too many.
    in.ReadBuffer(buffer, 1);
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
  }
  try {
    in.WriteBuffer("x", 1);  // opened for reading
    ADD_FAILURE();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message, "Stream write error");
  }
  try {
    TFileStream missing(Home() + "/missing.bin", fmOpenReadWrite);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file " + Home() + "/missing.bin");
    EXPECT_EQ(e.ClassName(), "EFOpenError");
  }
  TFileStream copy(Home() + "/copy.bin", fmCreate);
  // A count of 0 copies the whole source from its start, so all 6 bytes arrive though in stands at
  // its end.
  EXPECT_EQ(copy.CopyFrom(in, 0), 6);
  EXPECT_TRUE(FileExists(Home() + "/copy.bin"));
  EXPECT_TRUE(DirectoryExists(Home()));
  // The path exists but is a folder, and FileExists answers for files only.
  EXPECT_FALSE(FileExists(Home()));
}

}  // namespace
}  // namespace vcl
