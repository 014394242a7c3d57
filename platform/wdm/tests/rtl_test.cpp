// The run-time library: GUID texts, registry queries over the layer's
// registry, and DbgPrint with the kernel's format rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/wdm/debug_output.h"
#include "platform/wdm/verifier.h"
#include "platform/wdm/wdm.h"
#include "platform/wdm/win32_status.h"

namespace {

using ::testing::ElementsAre;

// The result only borrows the text, which must outlive it. Lengths are in bytes without a NUL: a
// GUID text of 38 characters gives 76. The const_cast is for the field's type, and the callers
// here only read through it.
UNICODE_STRING Counted(const std::u16string& text) {
  UNICODE_STRING string;
  string.Buffer = const_cast<PWCH>(text.data());
  string.Length = static_cast<USHORT>(text.size() * sizeof(WCHAR));
  string.MaximumLength = string.Length;
  return string;
}

TEST(Rtl, GuidFromStringTakesOnlyTheBracedFormInEitherCase) {
  const struct {
    std::u16string text;
    bool valid;
  } kCases[] = {
      {u"{00A72D2B-F93A-418E-AB72-D7C43154CB75}", true},
      {u"{00a72d2b-f93a-418e-ab72-d7c43154cb75}", true},
      {u"00A72D2B-F93A-418E-AB72-D7C43154CB75", false},         // no braces
      {u"{00A72D2B-F93A-418E-AB72-D7C43154CB7}", false},        // one digit short
      {u"{00A72D2B-F93A-418E-AB72-D7C43154CB75}X", false},      // 39 characters
      {u"{00A72D2B-F93A-418EAAB72-D7C43154CB75}", false},       // a digit for a dash
      {u"{00A72D2B-F93A-418E-AB72-D7C43154CB7\u0135}", false},  // not even code page 1252
      {u"", false},
  };
  for (const auto& c : kCases) {
    GUID guid{};
    const UNICODE_STRING text = Counted(c.text);
    // The text's length is printed on failure to help find the row, for example 36 without braces
    // or 37 with a digit missing.
    EXPECT_EQ(NT_SUCCESS(RtlGUIDFromString(&text, &guid)), c.valid) << c.text.size();
    if (c.valid) {
      EXPECT_EQ(guid.Data1, 0x00A72D2Bu);
      // Data4 holds the last eight bytes in the order of the text, AB 72 D7 C4 31 54 CB 75, so
      // index 7 checks the final pair of digits.
      EXPECT_EQ(guid.Data4[7], 0x75);
    }
  }
}

// Fills one registry key with a number and a text before each test. The helpers query it through a
// table whose second, zeroed entry marks the end.
class RegistryQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "System\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    const DWORD number = 42;
    RegSetValueEx(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    // The five bytes are c, a, f, E9 and the NUL. The narrow call stores the text through the code
    // page, and a query later reads the E9 back as the wide character U+00E9.
    RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("caf\xE9"), 5);  // code page 1252
    RegCloseKey(key);
  }

  // One direct query; `value` gets a number or text.
  NTSTATUS QueryNumber(PCWSTR path, PCWSTR name, ULONG flags, ULONG* value, ULONG default_type = REG_DWORD) {
    RTL_QUERY_REGISTRY_TABLE table[2] = {};
    table[0].Flags = RTL_QUERY_REGISTRY_DIRECT | flags;
    table[0].Name = const_cast<PWSTR>(name);
    table[0].EntryContext = value;
    table[0].DefaultType = default_type;
    // The default is the caller's own variable. A missing value therefore writes the number over
    // itself, and a 7 stays 7 while the status says success.
    table[0].DefaultData = value;
    table[0].DefaultLength = sizeof(ULONG);
    // The key is passed as optional, yet the cases below still expect STATUS_OBJECT_NAME_NOT_FOUND
    // when it does not exist.
    return RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL, path, table, nullptr, nullptr);
  }
  // `capacity` is in bytes, not characters. The string header is set up afresh on each call, so a
  // length from an earlier query cannot pass for a result of this one.
  NTSTATUS QueryText(PCWSTR name, WCHAR* buffer, USHORT capacity, UNICODE_STRING* text) {
    text->Buffer = buffer;
    text->Length = 0;
    text->MaximumLength = capacity;
    WCHAR empty[] = u"";
    RTL_QUERY_REGISTRY_TABLE table[2] = {};
    table[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
    table[0].Name = const_cast<PWSTR>(name);
    table[0].EntryContext = text;
    table[0].DefaultType = REG_SZ;
    table[0].DefaultData = empty;
    return RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, u"\\Registry\\Machine\\System\\Test", table, nullptr, nullptr);
  }
};

TEST_F(RegistryQueryTest, DirectQueriesWriteValuesDefaultsOrNothing) {
  const PCWSTR key = u"\\Registry\\Machine\\System\\Test";
  const struct {
    const char* name;
    PCWSTR path;
    PCWSTR value;
    ULONG flags;
    ULONG default_type;
    NTSTATUS status;
    ULONG result;  // the caller's number started at 7
  } kCases[] = {
      {"a number", key, u"Number", 0, REG_DWORD, STATUS_SUCCESS, 42},
      {"a missing value takes the default", key, u"Absent", 0, REG_DWORD, STATUS_SUCCESS, 7},
      {"a missing required value", key, u"Absent", RTL_QUERY_REGISTRY_REQUIRED, REG_DWORD, STATUS_OBJECT_NAME_NOT_FOUND,
       7},
      {"a missing key", u"\\Registry\\Machine\\System\\Nowhere", u"Number", 0, REG_DWORD, STATUS_OBJECT_NAME_NOT_FOUND,
       7},
      // A text value is never written over a number.
      {"a text where a number is wanted", key, u"Text", 0, REG_DWORD, STATUS_OBJECT_TYPE_MISMATCH, 7},
      {"a path outside the registry", u"\\Device\\Test", u"Number", 0, REG_DWORD, STATUS_OBJECT_NAME_NOT_FOUND, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starting each case at 7 shows whether a failed query wrote anything, since the only stored
    // number is 42.
    ULONG value = 7;
    EXPECT_EQ(QueryNumber(c.path, c.value, c.flags, &value, c.default_type), c.status);
    EXPECT_EQ(value, c.result);
  }
}

TEST_F(RegistryQueryTest, ATextGoesIntoTheCallersBufferOnlyWhenItFitsWithItsNul) {
  WCHAR buffer[8];
  UNICODE_STRING text;
  // Four characters and the NUL are 5 * 2 = 10 bytes, an exact fit.
  ASSERT_EQ(QueryText(u"Text", buffer, 10, &text), STATUS_SUCCESS);  // 4 characters and the NUL
  // Length leaves out the NUL: 8 bytes divided by 2 are the 4 characters compared here.
  EXPECT_EQ(std::u16string(text.Buffer, text.Length / 2), u"caf\u00e9");
  // Eight bytes would hold the four characters but not the NUL, so the query has to fail although
  // the text alone would fit.
  EXPECT_EQ(QueryText(u"Text", buffer, 8, &text), STATUS_BUFFER_TOO_SMALL);
  ASSERT_EQ(QueryText(u"Absent", buffer, 16, &text), STATUS_SUCCESS);  // the empty default
  EXPECT_EQ(text.Length, 0);
}

// Each row prints while the array is being built. The debug output is shared, so every lambda
// clears it first and copies it before the next row runs, and the loop afterwards only compares.
TEST(Rtl, DbgPrintFollowsTheKernelsFormatRules) {
  const std::u16string wide = u"pipe";
  const std::u16string text = u"counted, not terminated";
  const UNICODE_STRING counted = Counted(text);
  const struct {
    std::string expected;
    std::string printed;
  } kCases[] = {
      {"0xC000000D",
       [] {
         wdm::ClearDebugOutput();
         DbgPrint("0x%X", 0xC000000Du);
         return wdm::DebugOutput();
       }()},
      // "l" is 32 bits, as ULONG is.
      {"ffffffff 4294967295",
       [] {
         wdm::ClearDebugOutput();
         DbgPrint("%lx %lu", ~0u, ~0u);
         return wdm::DebugOutput();
       }()},
      {"100000000",
       [] {
         wdm::ClearDebugOutput();
         // The value is 2 to the power of 32, nine hex digits. Read as 32 bits it would print as
         // 0.
         DbgPrint("%I64x", 0x100000000ll);
         return wdm::DebugOutput();
       }()},
      {"Pipe 3 = pipe",
       [&] {
         wdm::ClearDebugOutput();
         DbgPrint("Pipe %d = %ws", 3, wide.c_str());
         return wdm::DebugOutput();
       }()},
      {"[counted, not terminated]",
       [&] {
         wdm::ClearDebugOutput();
         // %wZ takes a pointer to the counted string and goes by its Length. No NUL is counted in
         // that string, so the closing bracket shows that printing stopped at the right place.
         DbgPrint("[%wZ]", &counted);
         return wdm::DebugOutput();
       }()},
      {"00001005 (null) 100%",
       [] {
         wdm::ClearDebugOutput();
         // One call covers zero padding to eight digits, a null string printed as "(null)" and a
         // doubled percent sign. The cast passes the null as a pointer, which a variadic call
         // needs.
         DbgPrint("%08X %s 100%%", 0x1005, static_cast<const char*>(nullptr));
         return wdm::DebugOutput();
       }()},
      {"  ab|x  |",
       [] {
         wdm::ClearDebugOutput();
         DbgPrint("%4s|%-3s|", "ab", "x");
         return wdm::DebugOutput();
       }()},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.printed, c.expected);
  wdm::ClearDebugOutput();
  // Line breaks split the output and are dropped. The last piece counts as a line without one, and
  // its leading space is kept.
  DbgPrint("one\ntwo\n three");
  EXPECT_THAT(wdm::DebugLines(), ElementsAre("one", "two", " three"));
}

// The top two bits of a status are its severity. Success and informational codes become 0, except
// 0x00000103, the pending status, which becomes 997. An error code the table does not know becomes
// 317.
TEST(Rtl, StatusesBecomeTheWin32ErrorsUserModeSees) {
  const struct {
    ULONG status;
    DWORD error;
  } kCases[] = {
      {0x00000000, 0},   {0x00000103, 997},  {0x40000000, 0},  // success and informational
      {0x80000011, 170}, {0xC0000001, 31},   {0xC0000008, 6},    {0xC000000D, 87},
      {0xC0000056, 5},   {0xC000009A, 1450}, {0xC000009D, 1167}, {0xC00000B5, 121},
      {0xC0000120, 995}, {0xC0000017, 8},    {0xC0000034, 2},    {0xC0FFEE00, 317},  // unknown
  };
  for (const auto& c : kCases) {
    // The table holds unsigned values because those from 0x80000000 up do not fit the signed
    // NTSTATUS without a cast.
    EXPECT_EQ(RtlNtStatusToDosError(static_cast<NTSTATUS>(c.status)), c.error) << std::hex << c.status;
  }
}

}  // namespace
