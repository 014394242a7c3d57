/*
 * Checks the message texts that the layer supplies for Windows error codes, both through
 * FormatMessage and through winlayer::ErrorText. One test pins exact wording, one only asks that
 * no listed or errno-derived code is left without a text, and the others cover how FormatMessage
 * delivers its result: into the caller's buffer, into a buffer it allocates, or not at all, with
 * the reason in GetLastError. The last error is read directly after the call that set it, before
 * another call can change it.
 */
#include "platform/win/error_text.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "platform/win/memory.h"

namespace {

// Builds the string from the returned length, so a failed call, which returns 0, gives an empty
// string and not whatever the uninitialised buffer held. For ERROR_ACCESS_DENIED the length is 19:
// 17 characters of text plus \r\n.
std::string SystemText(DWORD code) {
  char text[256];
  // IGNORE_INSERTS leaves placeholders such as %1 in a text as they are, which is needed because
  // no argument array is passed.
  const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                     sizeof text, nullptr);
  return std::string(text, length);
}

// The comparison is exact, so the closing \r\n belongs to the expected result; a caller that wants
// a bare sentence has to strip it.
TEST(ErrorText, GivesTheSystemsEnglishTextsWithTheirLineEnd) {
  const struct {
    DWORD code;
    const char* text;
  } kCases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n"},
      {ERROR_FILE_EXISTS, "The file exists.\r\n"},
      {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
  };
  // The code is printed on failure because the two texts alone would not name the row, least of
  // all when the result is empty.
  for (const auto& c : kCases) EXPECT_EQ(SystemText(c.code), c.text) << c.code;
}

// The list is written out by hand, so a new code is covered only once it is added here or the
// errno loop below happens to produce it. ERROR_SUCCESS is in it too: zero also needs a text.
TEST(ErrorText, EveryCodeTheLayerSetsHasAText) {
  const DWORD kCodes[] = {ERROR_SUCCESS,
                          ERROR_INVALID_FUNCTION,
                          ERROR_FILE_NOT_FOUND,
                          ERROR_PATH_NOT_FOUND,
                          ERROR_TOO_MANY_OPEN_FILES,
                          ERROR_ACCESS_DENIED,
                          ERROR_INVALID_HANDLE,
                          ERROR_NOT_ENOUGH_MEMORY,
                          ERROR_OUTOFMEMORY,
                          ERROR_NO_MORE_FILES,
                          ERROR_WRITE_FAULT,
                          ERROR_READ_FAULT,
                          ERROR_SHARING_VIOLATION,
                          ERROR_LOCK_VIOLATION,
                          ERROR_HANDLE_EOF,
                          ERROR_NOT_SUPPORTED,
                          ERROR_FILE_EXISTS,
                          ERROR_INVALID_PARAMETER,
                          ERROR_BROKEN_PIPE,
                          ERROR_DISK_FULL,
                          ERROR_INSUFFICIENT_BUFFER,
                          ERROR_INVALID_NAME,
                          ERROR_MOD_NOT_FOUND,
                          ERROR_PROC_NOT_FOUND,
                          ERROR_DIR_NOT_EMPTY,
                          ERROR_BAD_PATHNAME,
                          ERROR_ALREADY_EXISTS,
                          ERROR_MORE_DATA,
                          ERROR_NO_MORE_ITEMS,
                          ERROR_OPERATION_ABORTED,
                          ERROR_IO_INCOMPLETE,
                          ERROR_IO_PENDING,
                          ERROR_INVALID_WINDOW_HANDLE,
                          ERROR_TLW_WITH_WSCHILD,
                          ERROR_CANNOT_FIND_WND_CLASS,
                          ERROR_WINDOW_OF_OTHER_THREAD,
                          ERROR_CLASS_ALREADY_EXISTS,
                          ERROR_CLASS_DOES_NOT_EXIST,
                          ERROR_CLASS_HAS_WINDOWS,
                          ERROR_INVALID_INDEX,
                          ERROR_INVALID_THREAD_ID,
                          ERROR_TIMEOUT,
                          ERROR_RESOURCE_NAME_NOT_FOUND,
                          ERROR_NOT_ENOUGH_QUOTA,
                          ERROR_NOT_SAME_DEVICE,
                          ERROR_BAD_COMMAND,
                          ERROR_BAD_LENGTH,
                          ERROR_SEEK,
                          ERROR_GEN_FAILURE,
                          ERROR_BUFFER_OVERFLOW,
                          ERROR_NEGATIVE_SEEK,
                          ERROR_BUSY,
                          ERROR_FILENAME_EXCED_RANGE,
                          ERROR_FILE_TOO_LARGE,
                          ERROR_NOT_OWNER,
                          ERROR_MR_MID_NOT_FOUND,
                          ERROR_INVALID_ADDRESS,
                          ERROR_ARITHMETIC_OVERFLOW,
                          ERROR_NOACCESS,
                          ERROR_BADDB,
                          ERROR_BADKEY,
                          ERROR_CANTOPEN,
                          ERROR_CANTWRITE,
                          ERROR_KEY_DELETED,
                          ERROR_IO_DEVICE,
                          ERROR_MAPPED_ALIGNMENT};
  for (DWORD code : kCodes) EXPECT_FALSE(winlayer::ErrorText(code).empty()) << code;
  // and every code a failed system call can turn into
  for (int errno_value = 1; errno_value < 134; ++errno_value) {
    // The loop walks 1 to 133 without gaps, so a number must map to a code with a text whether or
    // not the platform has a name for it.
    const DWORD code = winlayer::ErrorFromErrno(errno_value);
    EXPECT_FALSE(winlayer::ErrorText(code).empty()) << "errno " << errno_value << " gives " << code;
  }
}

// Both failures return 0, so only the last error tells an unknown code from a buffer that is too
// small.
TEST(ErrorText, FailsForUnknownCodesAndShortBuffers) {
  char text[8];
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, text, sizeof text, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  // The text is 44 characters long with its line end and the buffer holds 8, so the call must fail
  // as a whole instead of handing back the first few characters.
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, text, sizeof text, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// With ALLOCATE_BUFFER the buffer argument is really the address of a pointer, hence the cast of
// &text, and the size becomes a minimum, so 0 is allowed. The caller then owns the block.
TEST(ErrorText, AllocatesTheBufferWhenAsked) {
  char* text = nullptr;
  const DWORD length = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                     ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // This stops the test on null, since building a std::string from a null pointer below would be
  // undefined.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "Access is denied.\r\n");
  // LocalFree returns null on success and the handle it was given on failure.
  EXPECT_EQ(LocalFree(text), nullptr);
}

}  // namespace
