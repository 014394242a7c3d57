/*
 * Checks a version block from registration to removal: the program's file path gives its size, a
 * buffer of that size receives the copy, and values are then queried from the copy by path. The
 * registration outlasts the calls that use it, so the first test removes it and checks that the
 * lookup then fails.
 */
#include "platform/win/version_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

constexpr winlayer::VersionString kVersionStrings[] = {{"ProductName", "Zentra"}, {"ProductVersion", "2.4.1"}};

std::string ProgramFile() {
  char path[4096] = "";
  GetModuleFileName(nullptr, path, sizeof path);
  return path;
}

TEST(VersionResource, TheProgramsBlockIsFoundByItsFileAndQueriedByPath) {
  winlayer::RegisterVersionResource(nullptr, {0x0409, 1252, kVersionStrings});
  const std::string file = ProgramFile();
  // Starts at 7 so that the 0 expected below must have been written by the call.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfo(file.c_str(), handle, size, block.data()));
  EXPECT_FALSE(GetFileVersionInfo(file.c_str(), handle, size - 1, block.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const auto* words = static_cast<const WORD*>(value);
  EXPECT_EQ(words[0], 0x0409);
  EXPECT_EQ(words[1], 1252);
  // The key joins language and code page in hexadecimal: 0x0409 and 1252, which is 0x04E4. The
  // name is matched without regard to case.
  ASSERT_TRUE(VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\productversion", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "2.4.1");
  // The length counts the terminator: five characters and one more.
  EXPECT_EQ(length, 6u);
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904e4\\SpecialBuild", &value, &length));
  // 0407 is a language that was not registered, so even a name that exists is not found under it.
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040704e4\\ProductName", &value, &length));

  winlayer::UnregisterVersionResource(nullptr);
  EXPECT_EQ(GetFileVersionInfoSize(file.c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_EQ(GetFileVersionInfoSize("/no/such/program", &handle), 0u);
}

TEST(VersionResource, ABlockThatIsNotOneIsRefused) {
  const char junk[16] = "not a block";
  void* value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValue(junk, "\\VarFileInfo\\Translation", &value, &length));
}

}  // namespace
