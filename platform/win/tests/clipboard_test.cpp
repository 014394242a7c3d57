// Global memory blocks and the clipboard that holds them.
#include "platform/win/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/win/windows.h"

namespace {

// The copy leaves out the NUL: GHND zeroes the block, and the extra byte ends the text. The caller
// owns the block until SetClipboardData takes it.
HGLOBAL TextBlock(const char* text) {
  HGLOBAL block = GlobalAlloc(GHND, std::strlen(text) + 1);
  std::memcpy(GlobalLock(block), text, std::strlen(text));
  GlobalUnlock(block);
  return block;
}

TEST(GlobalMemory, BlocksAreLockedUnlockedAndFreedByHandle) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[15], 0);
  EXPECT_EQ(GlobalLock(block), bytes);  // locks nest
  EXPECT_TRUE(GlobalUnlock(block));     // still locked once
  // Releasing the last lock also returns FALSE; the last error, ERROR_SUCCESS, tells it from a
  // failure.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);  // gone
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // GlobalFree returns nullptr on success and the handle itself on failure, here because the block
  // is already freed.
  EXPECT_EQ(GlobalFree(block), block);
  EXPECT_EQ(GlobalSize(reinterpret_cast<HGLOBAL>(0x1234)), 0u);
}

TEST(Clipboard, TextGoesInAndComesOutOnlyWhileItIsOpen) {
  EXPECT_FALSE(EmptyClipboard());  // not open
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  HGLOBAL first = TextBlock("Beam 1");
  EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
  HGLOBAL second = TextBlock("Beam 2");
  SetClipboardData(CF_TEXT, second);  // replaces (and frees) the first
  // A size of 0 shows that the handle is dead, so the test must not free it again.
  EXPECT_EQ(GlobalSize(first), 0u);
  EXPECT_TRUE(CloseClipboard());
  // Asking for a format works on a closed clipboard, while reading the data does not.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE held = GetClipboardData(CF_TEXT);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(held)), "Beam 2");
  GlobalUnlock(held);
  // Another thread cannot open it meanwhile.
  BOOL other = TRUE;
  // The join ends the thread before its result is read, while this thread still holds the
  // clipboard open.
  std::thread([&] { other = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

}  // namespace
