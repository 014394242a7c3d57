// A file's bytes as a string, read and written with the C++ library, so that
// a test checks what the code under test wrote without going through it.
//
//   testing_kit::WriteBytes(dir / "a.cfg", "[Misc]\r\nYorl=0\r\n");
//   EXPECT_EQ(testing_kit::ReadBytes(dir / "a.cfg"), "...");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_kit {

// The whole file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// Replaces the file with `bytes`, or appends them.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes, bool append = false);

}  // namespace testing_kit
