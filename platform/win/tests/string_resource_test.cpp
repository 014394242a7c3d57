/*
 * Checks how strings registered for the program's module are looked up by number, cut to the
 * buffer and terminated, and how a failed lookup reports its error.
 */
#include "platform/win/string_resource.h"

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

constexpr winlayer::StringResource kStrings[] = {{10450, "S&tart!"}, {31003, "Zentra-8"}};

TEST(StringResource, LoadsByNumberCutToTheBufferAndTerminated) {
  winlayer::RegisterStringTable(nullptr, kStrings);
  // The x's fill every place before the last, so a terminator found at the cut can only come from
  // the call.
  char text[16] = "xxxxxxxxxxxxxxx";
  EXPECT_EQ(LoadString(nullptr, 10450, text, sizeof text), 7);
  EXPECT_STREQ(text, "S&tart!");
  // The program's own handle names the same table as null.
  EXPECT_EQ(LoadString(GetModuleHandle(nullptr), 31003, text, 5), 4);
  EXPECT_STREQ(text, "Zent");

  EXPECT_EQ(LoadString(nullptr, 99, text, sizeof text), 0);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(LoadString(nullptr, 10450, text, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
