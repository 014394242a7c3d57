/*
 * Checks TRegUtil against the registry itself. Stored opens a plain TRegistry on a chosen root, so
 * a test can plant values for the component to read, or look at what the component wrote or left
 * alone. Where a stored value is expected, the default passed in differs from it, so a read that
 * fell back would show. The cases cover type mismatches, locale-dependent doubles, key creation,
 * recovery after a failed write, root selection and design mode.
 */
#include "components/shared/registry/reg_util.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/registry.h"
#include "platform/vcl/sys_utils.h"

namespace components::shared {
namespace {

const char* const kBase = "SOFTWARE\\Quorveld\\TablixUtility";

// What the layer's registry holds, seen past the component.
struct Stored {
  explicit Stored(HKEY root = HKEY_CURRENT_USER) { reg.SetRootKey(root); }
  vcl::TRegistry reg;
};

TEST(RegUtil, ReadsGiveTheValueOrTheDefault) {
  {
    // Scoped so that this registry object and its open key are gone before the component reads.
    Stored s;
    ASSERT_TRUE(s.reg.OpenKey(kBase, true));
    s.reg.WriteString("Config", "C:\\data\\run.cfg");
    s.reg.WriteInteger("Five", 5);
    s.reg.WriteInteger("Zero", 0);
    s.reg.WriteInteger("MainFormX", -40);
    s.reg.WriteString("Letters", "abc");
    s.reg.WriteFloat("Binary", 2.5);  // 8 bytes, not text
  }
  TRegUtil reg(nullptr);
  reg.BaseKey = kBase;
  EXPECT_EQ(reg.ReadString("Config", "x"), "C:\\data\\run.cfg");
  EXPECT_EQ(reg.ReadString("Missing", "x"), "x");
  EXPECT_EQ(reg.ReadInteger("MainFormX", 7), -40);
  EXPECT_EQ(reg.ReadInteger("Config", 7), 7);  // text where a number is asked
  EXPECT_EQ(reg.ReadInteger("Missing", 7), 7);
  EXPECT_EQ(reg.ReadString("Five", "x"), "x");  // number where text is asked
  EXPECT_TRUE(reg.ReadBool("Five", false));
  EXPECT_FALSE(reg.ReadBool("Zero", true));
  // Text cannot be read as a bool, so the default comes back.
  EXPECT_TRUE(reg.ReadBool("Config", true));
  // The string read succeeds with "abc" and the conversion fails; for "Binary" the string read
  // itself fails, and the default makes the trip through "1.25" and back.
  EXPECT_EQ(reg.ReadDouble("Letters", 1.25), 1.25);
  EXPECT_EQ(reg.ReadDouble("Binary", 1.25), 1.25);
  EXPECT_TRUE(reg.ValueExists("Config"));
  EXPECT_FALSE(reg.ValueExists("Missing"));

  reg.BaseKey = "SOFTWARE\\Quorveld\\Nothing";
  EXPECT_EQ(reg.ReadInteger("MainFormX", 7), 7);
}

TEST(RegUtil, DoublesGoThroughTextOfFifteenDigitsInTheLocale) {
  TRegUtil reg(nullptr);
  reg.BaseKey = kBase;
  // A missing value gives the default rounded to 15 significant digits.
  EXPECT_EQ(reg.ReadDouble("Missing", 1.0 / 3), 0.333333333333333);
  reg.WriteDouble("FilterValue", 0.1);
  EXPECT_EQ(reg.ReadDouble("FilterValue", 7), 0.1);
  EXPECT_EQ(reg.ReadString("FilterValue", ""), "0.1");

  vcl::TFormatSettings german;
  german.DecimalSeparator = ',';
  // Pinned for the rest of the test: writes now use the comma, and text is parsed with it.
  vcl::TScopedFormatSettings pinned(german);
  reg.WriteDouble("ZLocation", -12.5);
  EXPECT_EQ(reg.ReadString("ZLocation", ""), "-12,5");
  EXPECT_EQ(reg.ReadDouble("ZLocation", 7), -12.5);
  EXPECT_EQ(reg.ReadDouble("FilterValue", 7), 7);  // "0.1" is no number here
}

TEST(RegUtil, WritesCreateTheWholePathAndReadsCreateNothing) {
  TRegUtil reg(nullptr);
  reg.BaseKey = "A\\B\\C";
  EXPECT_FALSE(reg.KeyExists("D"));
  EXPECT_FALSE(reg.ValueExists("X"));
  EXPECT_EQ(reg.ReadInteger("X", 3), 3);
  Stored s;
  // Had a read above created its base key, A would be there.
  EXPECT_FALSE(s.reg.KeyExists("A"));

  reg.WriteInteger("X", 9);
  reg.WriteBool("On", true);
  reg.WriteString("Name", "beam");
  EXPECT_TRUE(s.reg.KeyExists("A\\B\\C"));
  ASSERT_TRUE(s.reg.OpenKeyReadOnly("A\\B\\C"));
  EXPECT_EQ(s.reg.ReadInteger("X"), 9);
  EXPECT_EQ(s.reg.ReadInteger("On"), 1);  // a bool is a 32-bit 1 or 0
  EXPECT_EQ(s.reg.ReadString("Name"), "beam");
  // With A\B\C left open, the last check would look for A\B\D below it and find nothing, whatever
  // the calls did.
  s.reg.CloseKey();

  reg.BaseKey = "A\\B";
  EXPECT_TRUE(reg.KeyExists("C"));
  EXPECT_TRUE(reg.KeyExists("c"));  // names match without regard to case
  EXPECT_FALSE(reg.KeyExists("D"));
  EXPECT_FALSE(s.reg.KeyExists("A\\B\\D"));
}

TEST(RegUtil, AWriteThatFailsRaisesAndTheNextCallsStillWork) {
  TRegUtil reg(nullptr);
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "K\\";
  reg.BaseKey = deep + "Leaf";  // deeper than the registry nests keys
  try {
    reg.WriteInteger("X", 1);
    ADD_FAILURE() << "no exception";
  } catch (const vcl::ERegistryException& e) {
    // The message names the value, not the key: WithBaseKeyWrite ignores a failed open and lets
    // the write raise.
    EXPECT_EQ(e.Message, "Failed to set data for 'X'");
  }
  EXPECT_THROW(reg.WriteDouble("Y", 1), vcl::ERegistryException);
  reg.BaseKey = kBase;
  reg.WriteInteger("X", 4);
  EXPECT_EQ(reg.ReadInteger("X", 0), 4);
}

TEST(RegUtil, TheRootKeySelectsTheRoot) {
  {
    Stored s(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(s.reg.OpenKey("SOFTWARE\\Quorveld\\Debug", true));
    s.reg.WriteInteger("MotorDiag", 3);
  }
  TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\Debug";
  EXPECT_EQ(reg.RootKey(), hkHKEY_CURRENT_USER);
  // The value was planted under the local machine, so the same path under the current user misses
  // it.
  EXPECT_EQ(reg.ReadInteger("MotorDiag", -1), -1);
  reg.SetRootKey(hkHKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.ReadInteger("MotorDiag", -1), 3);
  reg.SetRootKey(static_cast<TRootKey>(9));  // kept, the root stays
  EXPECT_EQ(reg.RootKey(), 9);
  EXPECT_EQ(reg.ReadInteger("MotorDiag", -1), 3);
  reg.SetRootKey(hkHKEY_USERS);
  EXPECT_EQ(reg.ReadInteger("MotorDiag", -1), -1);
}

TEST(RegUtil, WhileDesigningOnlyThePropertiesAreKept) {
  vcl::TComponent form(nullptr);
  // Must come before the component is made, since its constructor decides whether there is a
  // registry.
  form.SetDesigning(true);
  auto* reg = new TRegUtil(&form);  // owned by the form
  reg->BaseKey = kBase;
  reg->SetRootKey(hkHKEY_LOCAL_MACHINE);
  reg->WriteInteger("X", 1);
  EXPECT_EQ(reg->RootKey(), hkHKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg->ReadInteger("X", 5), 5);
  EXPECT_FALSE(Stored(HKEY_LOCAL_MACHINE).reg.KeyExists(kBase));
}

}  // namespace
}  // namespace components::shared
