/*
 * Drives the registry calls and checks both what they return and the text file that each root key
 * is stored in under the layer home. Most tests write through one handle, close it and read back
 * through another, or look at the file itself; some plant a file first to see how odd or broken
 * contents are taken. Helper processes read and write the same store to show that it is shared.
 * Several tests compare whole files or expect no registry directory at first, so they need a layer
 * home without earlier contents.
 */
#include "platform/win/kernel/registry.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/internal/registry_tree.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/win/tests/helper_process.h"
#include "testing/file_bytes.h"

namespace {

using testing_kit::ReadBytes;

const char kProgramKey[] = "SOFTWARE\\Quorveld\\ZevM2";

// The stem is the short name of the root: "HKCU" gives registry/HKCU.txt.
std::filesystem::path RegistryFile(const char* stem) {
  return winlayer::LayerHome() / "registry" / (std::string(stem) + ".txt");
}

// Opens the key if it exists and creates it with its missing parents if not. A failure is recorded
// but does not stop the test, so the result may be null; the caller closes the handle.
HKEY Create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &key, disposition),
            ERROR_SUCCESS);
  return key;
}

LONG SetDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG SetString(HKEY key, const char* name, const std::string& text) {
  // The size counts the terminator, so "a.cfg" is stored as six bytes.
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
}

// Asks twice: first without a buffer to learn the size, then with one of that size. The result is
// the raw stored data, including any terminator, and any failure of the first call gives
// "<missing>".
std::string Query(HKEY key, const char* name, DWORD* type = nullptr) {
  DWORD size = 0;
  if (RegQueryValueEx(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return "<missing>";
  std::string data(size, '\0');
  EXPECT_EQ(RegQueryValueEx(key, name, nullptr, type, reinterpret_cast<BYTE*>(data.data()), &size), ERROR_SUCCESS);
  return data;
}

TEST(Registry, TypedValuesRoundTripThroughTheFile) {
  HKEY key = Create(HKEY_CURRENT_USER, kProgramKey);
  std::string all_bytes;
  // These bytes include NUL, line breaks, quotes and backslashes, which a line-based text file can
  // hold only if it escapes them.
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  ASSERT_EQ(SetDword(key, "Demo", 0xDEADBEEF), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Config", "C:\\data\\zevm2.cfg"), ERROR_SUCCESS);
  // The name has a byte outside ASCII, and the text has the characters that the file format itself
  // uses for quoting and escaping.
  ASSERT_EQ(SetString(key, "M\xB2", "\"quoted\" \\ %"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, reinterpret_cast<const BYTE*>(all_bytes.data()), 256),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  // The literal is five bytes long with the terminator the compiler adds: a, NUL, b, NUL, NUL. A
  // null name means the key's default value, which is read back below under the empty name.
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0"), 5), ERROR_SUCCESS);
  RegCloseKey(key);

  // A fresh open reads everything back from the file.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  const std::string demo = Query(key, "demo", &type);
  EXPECT_EQ(type, REG_DWORD);
  ASSERT_EQ(demo.size(), 4u);
  DWORD number;
  // Copied out because the string's buffer is plain bytes, not a DWORD object.
  std::memcpy(&number, demo.data(), 4);
  EXPECT_EQ(number, 0xDEADBEEFu);
  // The length is given because a string built from the literal alone would end at its first NUL:
  // 17 characters and the terminator make 18.
  EXPECT_EQ(Query(key, "CONFIG", &type), std::string("C:\\data\\zevm2.cfg\0", 18));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(Query(key, "m\xB2"), std::string("\"quoted\" \\ %\0", 13));
  EXPECT_EQ(Query(key, "Blob", &type), all_bytes);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(Query(key, "NoNul"), "abc");  // stored as given: no terminator added
  EXPECT_EQ(Query(key, "", &type), std::string("a\0b\0", 5));
  EXPECT_EQ(type, REG_MULTI_SZ);
  RegCloseKey(key);
}

TEST(Registry, TheFileIsReadableText) {
  HKEY key = Create(HKEY_CURRENT_USER, kProgramKey);
  SetDword(key, "Demo", 1);
  SetString(key, "Config", "a.cfg");
  RegCloseKey(key);
  RegCloseKey(Create(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2\\0042"));
  // The parents created on the way get lines of their own, ahead of their children. Values follow
  // their key in the order they were set, Demo before Config, and the string's terminator is
  // written out as \x00.
  EXPECT_EQ(ReadBytes(RegistryFile("HKCU")),
            "; winlayer registry HKEY_CURRENT_USER\n"
            "[SOFTWARE]\n"
            "[SOFTWARE\\Quorveld]\n"
            "[SOFTWARE\\Quorveld\\ZevM2]\n"
            "\"Demo\"=dword:00000001\n"
            "\"Config\"=sz:\"a.cfg\\x00\"\n"
            "[SOFTWARE\\Quorveld\\ZevM2\\0042]\n");
  struct stat info {};
  ASSERT_EQ(::stat(RegistryFile("HKCU").c_str(), &info), 0);
  // The mask drops the file type bits; what is left lets only the owner read and write.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Registry, ReadingNeverCreatesKeys) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD size = 0;
  // A root whose file does not exist reads as an empty key, not as an error of the store.
  EXPECT_EQ(RegQueryValueEx(HKEY_LOCAL_MACHINE, "x", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(winlayer::LayerHome() / "registry"));

  RegCloseKey(Create(HKEY_CURRENT_USER, "SOFTWARE"));
  const std::string before = ReadBytes(RegistryFile("HKCU"));
  // The same miss with a store in place: the parent exists, the child does not, and the file must
  // keep its exact bytes.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadBytes(RegistryFile("HKCU")), before);
}

TEST(Registry, NamesMatchWithoutCaseAndKeepTheirSpelling) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Quorveld\\Debug", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  SetDword(key, "FastStart", 1);
  RegCloseKey(key);
  // One trailing backslash is allowed and adds no empty name to the path.
  key = Create(HKEY_CURRENT_USER, "SOFTWARE\\QUORVELD\\debug\\", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  SetDword(key, "FASTSTART", 2);  // the same value
  RegCloseKey(Create(HKEY_CURRENT_USER, "software\\quorveld\\ZTrackBar"));
  RegCloseKey(Create(HKEY_CURRENT_USER, "software\\quorveld\\ndTrackBar"));

  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\quorveld", 0, KEY_READ, &parent), ERROR_SUCCESS);
  std::vector<std::string> names;
  char name[64];
  for (DWORD i = 0;; ++i) {
    // The size goes in as the room in the buffer and comes out as the length of the name, so it
    // must be set again on each turn.
    DWORD size = sizeof name;
    const LONG status = RegEnumKeyEx(parent, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(size, std::strlen(name));
    names.push_back(name);
  }
  // The order ignores case and does not follow creation, where ZTrackBar came first. Plain byte
  // order would also put it first, since 'Z' is 0x5A and 'n' is 0x6E.
  EXPECT_EQ(names, (std::vector<std::string>{"Debug", "ndTrackBar", "ZTrackBar"}));
  // "Debug" needs six bytes with its terminator, so three are too few.
  DWORD small = 3;
  EXPECT_EQ(RegEnumKeyEx(parent, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  DWORD size = sizeof name;
  DWORD type = 0;
  DWORD value = 0;
  DWORD value_size = sizeof value;
  ASSERT_EQ(RegEnumValue(key, 0, name, &size, nullptr, &type, reinterpret_cast<BYTE*>(&value), &value_size),
            ERROR_SUCCESS);
  // The second write replaced the value but kept the first spelling of its name. Index 1 is then
  // past the end, which shows that no second value was added.
  EXPECT_STREQ(name, "FastStart");
  EXPECT_EQ(value, 2u);
  size = sizeof name;
  EXPECT_EQ(RegEnumValue(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
  RegCloseKey(parent);
}

TEST(Registry, QueriesReportSizesAndShortBuffers) {
  HKEY key = Create(HKEY_CURRENT_USER, kProgramKey);
  SetString(key, "MainWindow", "0,10,20,640,480");
  DWORD size = 0;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "MainWindow", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  // The text has 15 characters and the terminator makes 16.
  EXPECT_EQ(size, 16u);
  char small[8];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "MainWindow", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  // A call with too little room still reports the full size, 16 against the 8 offered, so a caller
  // can retry with a buffer that fits.
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(Registry, AccessRightsOfTheHandleHold) {
  RegCloseKey(Create(HKEY_CURRENT_USER, kProgramKey));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key, "Demo", 1), ERROR_ACCESS_DENIED);
  // The key has no such value, yet the answer is about access: the rights of the handle are
  // checked before the name is looked up.
  EXPECT_EQ(RegDeleteValue(key, "Demo"), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyEx(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // A leading backslash and, below, an empty name between two backslashes make the path itself
  // invalid, which is reported differently from a key that is not there.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "\\SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\\\Quorveld", 0, KEY_READ, &child), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t{0x1234})), ERROR_INVALID_HANDLE);
}

TEST(Registry, DeletingValuesAndKeys) {
  HKEY key = Create(HKEY_CURRENT_USER, kProgramKey);
  SetDword(key, "FIRSTRATE_X", 5);
  EXPECT_EQ(RegDeleteValue(key, "firstrate_x"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "firstrate_x"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // Opened before the deletions and kept open, so that the last step can use a handle whose key is
  // gone.
  HKEY quorveld = Create(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld");
  // The child ZevM2 blocks the deletion; once it is deleted, the same call succeeds.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKey(quorveld, "ZEVM2"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(quorveld, "ZevM2"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld"), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(quorveld, "x", 1), ERROR_KEY_DELETED);  // the handle outlived its key
  RegCloseKey(quorveld);
}

TEST(Registry, ACorruptFileIsReportedAndNeverOverwritten) {
  std::filesystem::create_directories(winlayer::LayerHome() / "registry");
  // The first line is a valid key, so the refusal must cover the whole store and not just the part
  // after the bad line.
  std::ofstream(RegistryFile("HKCU")) << "[SOFTWARE]\ngarbage line\n";
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_READ, &key), ERROR_BADDB);
  // A write has to read the store first. Going on after a failed read would replace the file and
  // lose whatever it held.
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "x", 1), ERROR_BADDB);
  EXPECT_EQ(ReadBytes(RegistryFile("HKCU")), "[SOFTWARE]\ngarbage line\n");
  // Other roots live in their own files.
  EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "x", 1), ERROR_SUCCESS);
}

// Plants a store file directly, past the registry calls. The temporary stream is closed at the end
// of its statement, so the text is on file before the next call reads it.
void WriteStore(const char* stem, const std::string& text) {
  std::filesystem::create_directories(winlayer::LayerHome() / "registry");
  std::ofstream(RegistryFile(stem), std::ios::binary) << text;
}

std::string SubkeyName(HKEY key, DWORD index) {
  char name[256];
  DWORD size = sizeof name;
  if (RegEnumKeyEx(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return "<none>";
  return std::string(name, size);
}

// Whatever a store file may hold, a change writes it back in a form that reads
// again the same way.
TEST(Registry, KeyNamesWithABackslashSurviveARewrite) {
  // A '\' inside a name can only come from the file, escaped; it is one name.
  WriteStore("HKCU", "[Soft%5cware]\n\"v\"=dword:00000001\n[%5c]\n");
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "x", 1), ERROR_SUCCESS);  // rewrites the file
  // The backslash sorts first because names compare in lower case: it is 0x5C and 's' is 0x73.
  // Compared in upper case, 'S' is 0x53 and the two would change places.
  EXPECT_EQ(SubkeyName(HKEY_CURRENT_USER, 0), "\\");
  EXPECT_EQ(SubkeyName(HKEY_CURRENT_USER, 1), "Soft\\ware");
  EXPECT_EQ(SubkeyName(HKEY_CURRENT_USER, 2), "<none>");
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "y", 2), ERROR_SUCCESS);  // the store still reads
}

TEST(Registry, KeysNestedBeyondTheLimitAreRefusedWithoutExhaustingTheStack) {
  // A tree this deep used to be taken down (and written) recursively.
  std::string path = "k";
  // The path starts with one name, so counting from 1 makes 100000 levels.
  for (int depth = 1; depth < 100000; ++depth) path += "\\k";
  WriteStore("HKCU", "[" + path + "]\n");
  HKEY key = nullptr;
  // Only the top key is asked for, but the whole file is refused for the one line that is too
  // deep.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "k", 0, KEY_READ, &key), ERROR_BADDB);

  // The deepest tree the store holds reads, changes and is written.
  path = "k";
  // Ends with exactly kMaxKeyDepth names, the greatest depth still accepted.
  for (std::size_t depth = 1; depth < winlayer::internal::kMaxKeyDepth; ++depth) path += "\\k";
  WriteStore("HKCU", "[" + path + "]\n");
  key = Create(HKEY_CURRENT_USER, path.c_str());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(SetDword(key, "deep", 3), ERROR_SUCCESS);
  HKEY deeper = nullptr;
  // One level too many is the caller's bad path here, while the same excess found in a file counts
  // as a bad store.
  EXPECT_EQ(RegCreateKeyEx(key, "one-more", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_BAD_PATHNAME);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "deep").size(), 4u);
  RegCloseKey(key);
}

TEST(Registry, EveryValueTypeReadsBack) {
  HKEY key = Create(HKEY_CURRENT_USER, kProgramKey);
  // The type is any 32-bit number and must come back unchanged, whether or not it has a name.
  const DWORD kTypes[] = {REG_NONE, REG_EXPAND_SZ, 0x9FFFFFFF,
                          0xA0000000,  // the first type the reader once refused
                          0xFFFFFFFF};
  for (DWORD type : kTypes) {
    SCOPED_TRACE(type);
    // Each turn overwrites the same value, so its type has to change along with its data.
    ASSERT_EQ(RegSetValueEx(key, "typed", 0, type, reinterpret_cast<const BYTE*>("ab"), 2), ERROR_SUCCESS);
    DWORD read_type = 0;
    EXPECT_EQ(Query(key, "typed", &read_type), "ab");
    EXPECT_EQ(read_type, type);
    EXPECT_EQ(SetDword(key, "after", 1), ERROR_SUCCESS);  // the store still reads
  }
  RegCloseKey(key);
}

TEST(Registry, ValuesOfARootKeyAreStored) {
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, "OnTheRoot", 9), ERROR_SUCCESS);
  ASSERT_EQ(SetString(HKEY_CURRENT_USER, nullptr, "default"), ERROR_SUCCESS);
  RegCloseKey(Create(HKEY_CURRENT_USER, kProgramKey));
  // A DWORD is stored as its four bytes with the lowest first, so 9 is 09 00 00 00.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "OnTheRoot"), std::string("\x09\0\0\0", 4));
  EXPECT_EQ(Query(HKEY_CURRENT_USER, ""), std::string("default\0", 8));
  // In another process too: it reads the file.
  EXPECT_EQ(win_testing::RunHelper({"reg-get", "HKCU", "", "OnTheRoot"}).output, "dword:9");
  EXPECT_EQ(RegDeleteValue(HKEY_CURRENT_USER, "OnTheRoot"), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "OnTheRoot"), "<missing>");
}

TEST(Registry, ValuesSurviveIntoAnotherProcess) {
  HKEY key = Create(HKEY_CURRENT_USER, kProgramKey);
  SetDword(key, "Demo", 7);
  SetString(key, "Config", "/home/me/zevm2.cfg");
  RegCloseKey(key);
  // The other process finds the key and the value under spellings that differ in case from those
  // stored.
  EXPECT_EQ(win_testing::RunHelper({"reg-get", "HKCU", "software\\quorveld\\zevm2", "demo"}).output, "dword:7");
  EXPECT_EQ(win_testing::RunHelper({"reg-get", "HKCU", kProgramKey, "Config"}).output, "sz:/home/me/zevm2.cfg");

  // The opposite direction: the helper creates the key and its parents, and this process then
  // reads what it wrote, terminator included.
  ASSERT_EQ(
      win_testing::RunHelper({"reg-set", "HKLM", "HARDWARE\\DEVICEMAP\\SERIALCOMM", "COM3", "sz", "/dev/x"}).exit_code,
      0);
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "COM3"), std::string("/dev/x\0", 7));
  RegCloseKey(key);
}

TEST(Registry, TwoProcessesWritingDifferentValuesLoseNothing) {
  {
    // Both helpers are started before either is waited for, so their writes to the one file can
    // overlap.
    win_testing::RunningHelper first({"reg-fill", "HKCU", kProgramKey, "first", "30"});
    win_testing::RunningHelper second({"reg-fill", "HKCU", kProgramKey, "second", "30"});
    EXPECT_EQ(first.Finish(), 0);
    EXPECT_EQ(second.Finish(), 0);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  // Expects all 60 values. A process that wrote the file back from an outdated copy would drop
  // some of the other's.
  for (int i = 0; i < 30; ++i) {
    for (const char* prefix : {"first", "second"}) {
      const std::string name = prefix + std::to_string(i);
      DWORD value = 0;
      DWORD size = sizeof value;
      EXPECT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                ERROR_SUCCESS)
          << name;
      EXPECT_EQ(value, static_cast<DWORD>(i));
    }
  }
  RegCloseKey(key);
}

}  // namespace
