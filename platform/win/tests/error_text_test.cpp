#include "platform/win/error_text.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/last_error.h"
#include "platform/win/memory.h"

namespace {

std::string SystemText(DWORD code) {
  char text[256];
  const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                     text, sizeof text, nullptr);
  return std::string(text, length);
}

TEST(ErrorText, GivesTheSystemsEnglishTextsWithTheirLineEnd) {
  const struct {
    DWORD code;
    const char* text;
  } kCases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_SHARING_VIOLATION,
       "The process cannot access the file because it is being used by another process.\r\n"},
      {ERROR_FILE_EXISTS, "The file exists.\r\n"},
      {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(SystemText(c.code), c.text) << c.code;
}

TEST(ErrorText, EveryCodeTheLayerSetsHasAText) {
  for (int errno_value = 1; errno_value < 134; ++errno_value) {
    const DWORD code = winlayer::ErrorFromErrno(errno_value);
    EXPECT_FALSE(winlayer::ErrorText(code).empty()) << "errno " << errno_value << " gives " << code;
  }
}

TEST(ErrorText, FailsForUnknownCodesAndShortBuffers) {
  char text[8];
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, text, sizeof text, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, text, sizeof text, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(ErrorText, AllocatesTheBufferWhenAsked) {
  char* text = nullptr;
  const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                     ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "Access is denied.\r\n");
  EXPECT_EQ(LocalFree(text), nullptr);
}

}  // namespace
