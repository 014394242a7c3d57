// The registry setting that chooses the controllers, with its defaults.
#include "morvane/m2/motor/controller_choice.h"

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace {

// Creates the key when it is missing. A failed ASSERT_EQ leaves only this helper, so the calling
// test would run on.
void SetNumber(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// The steps depend on their order: each value written stays in the registry for the reads after
// it, and the first read expects that no key exists yet.
TEST(ControllerChoice, TheMotor1LibraryUnlessTheSerialControllersAreChosen) {
  morvane::m2::ControllerChoice choice = morvane::m2::ReadControllerChoice();
  EXPECT_FALSE(choice.serial);  // no key at all
  EXPECT_EQ(choice.port_x, 3);
  EXPECT_EQ(choice.port_y, 4);
  SetNumber("MotorController", 1);
  EXPECT_FALSE(morvane::m2::ReadControllerChoice().serial);
  SetNumber("MotorController", 0);
  SetNumber("COMPORT_X", 1);
  SetNumber("COMPORT_Y", 10);  // no such port digit: the default stays
  choice = morvane::m2::ReadControllerChoice();
  EXPECT_TRUE(choice.serial);
  EXPECT_EQ(choice.port_x, 1);
  EXPECT_EQ(choice.port_y, 4);
  // Any value but 0 is expected to mean the library, not just 1.
  SetNumber("MotorController", 7);
  EXPECT_FALSE(morvane::m2::ReadControllerChoice().serial);
}

}  // namespace
