/*
 * Checks the validators first on bare strings, then through fields that report a bad text. IsValid
 * judges a finished text against the range, IsValidInput judges the characters while typing, and
 * Transfer converts between text and number if its option is set. The last test adds the path from
 * a field to its validator and back: the validator refuses, the message is built in the field's
 * number format, and the field returns to its last valid value.
 */
#include "morvane/controls/validators.h"

#include <gtest/gtest.h>

#include "morvane/controls/tests/controls_fixture.h"

namespace {

TEST(Validators, AcceptTheirRangesBothEndsIncluded) {
  TDoubleValidator dbl(1.0, 5.0);
  // Its range contains 0, so an empty text passes here while the range from 1.0 refuses it.
  TDoubleValidator around_zero(-1.0, 1.0);
  TIntValidator whole(-5, 40);
  // The upper end is one hour: 60:00 and 1:00:00 both make 3600 and pass, and 1:00:01 is one
  // second too many. 1193046:28:16 is exactly 4294967296 seconds, or 2 to the 32nd, which would
  // wrap to 0 and look valid if the sum were kept in 32 bits.
  TTimeValidator time(0, 3600);
  const struct {
    TValidator* validator;
    const char* text;
    bool valid;
  } kCases[] = {
      {&dbl, "1", true},
      {&dbl, "5", true},
      {&dbl, "5.0e0", true},
      {&dbl, "5.0001", false},
      {&dbl, "0.99", false},
      {&dbl, "2e-1", false},
      {&dbl, "4E0", true},
      {&dbl, "", false},
      {&dbl, "1,5", false},
      {&dbl, "inf", false},
      {&dbl, "1e999", false},    // beyond every double
      {&around_zero, "", true},  // empty reads 0
      {&around_zero, "2e-1", true},
      {&whole, "-5", true},
      {&whole, "40", true},
      {&whole, "41", false},
      {&whole, "4x", false},
      {&time, "1:00:00", true},
      {&time, "60:00", true},
      {&time, "1:00:01", false},
      {&time, "90", true},
      {&time, "1:30", true},
      {&time, "0:90", true},
      {&time, "1:2:3:4", false},  // 1:2 hours
      {&time, "1 30", false},
      {&time, "-1", false},
      {&time, "00000000000000:1", false},  // longer than the 15 characters of a time field
      // A count past 32 bits does not wrap round into the range.
      {&time, "1193046:28:16", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.validator->IsValid(c.text), c.valid);
  }
  char typed[] = "1.5x";
  EXPECT_FALSE(dbl.IsValidInput(typed, false)) << "a letter other than E is refused as typed";
  char blank[] = "1 ";
  EXPECT_FALSE(dbl.IsValidInput(blank, false));
  // Unfinished texts have to pass while typing, so the colon and the single digit after it are
  // accepted.
  char colon[] = "1:3";
  EXPECT_TRUE(time.IsValidInput(colon, false));
}

TEST(Validators, TransferMovesNumbersOnlyWithTheOption) {
  TDoubleValidator dbl(0, 10);
  char text[65] = "2.5";
  double value = 0;
  // The result is the number of bytes transferred: 0 without the option, then 8 for a double and 4
  // for a 32-bit count of seconds.
  EXPECT_EQ(dbl.Transfer(text, &value, tdGetData), 0u);
  dbl.SetOption(TValidator::voTransfer);
  EXPECT_EQ(dbl.Transfer(text, &value, tdGetData), 8u);
  EXPECT_EQ(value, 2.5);
  // 1234.5 lies exactly between 1.234e+03 and 1.235e+03, and the tie goes to the even digit.
  value = 1234.5;
  dbl.Transfer(text, &value, tdSetData);
  EXPECT_STREQ(text, "1.234e+03");
  TTimeValidator time(0, 99999);
  time.SetOption(TValidator::voTransfer);
  std::int32_t seconds = 3723;
  EXPECT_EQ(time.Transfer(text, &seconds, tdSetData), 4u);
  EXPECT_STREQ(text, "1:02:03");
  std::snprintf(text, sizeof text, "1:30");
  time.Transfer(text, &seconds, tdGetData);
  EXPECT_EQ(seconds, 90);
}

using Reports = controls_test::Bar;

TEST_F(Reports, TheMessageShowsTheRangeAndTheFieldItsLastValue) {
  auto* two = new TDblEdit(bar_, "", 101, 0, 0, 0, 100, 24, 16, 2);
  two->SetValidator(new TDoubleValidator(1.0, 5.0));
  // With 0 decimals this field uses exponent form, which has to appear in the message's bounds and
  // in the restored text alike.
  auto* none = new TDblEdit(bar_, "", 102, 0, 110, 0, 100, 24, 16, 0);
  none->SetValidator(new TDoubleValidator(1.0, 5.0));
  auto* time = new TTimeEdit(bar_, "", 103, 0, 220, 0, 100, 24, 16);
  time->SetValidator(new TTimeValidator(0, 3600));
  auto* whole = new TIntEdit(bar_, "", 104, 0, 330, 0, 100, 24, 8);
  whole->SetValidator(new TIntValidator(1, 10));
  Make();
  // These values become the last valid ones, which the fields go back to after the refused texts
  // below.
  two->SetValue(2.0);
  none->SetValue(3.0);
  time->SetValue(90);
  whole->SetValue(4);
  const struct {
    TTEdit* edit;
    const char* typed;
    const char* message;
    const char* restored;
  } kCases[] = {
      {two, "7", "Value is not in the range 1.00 to 5.00.", "2.00"},
      {none, "0.5", "Value is not in the range 1.000e+00 to 5.000e+00.", "3.000e+00"},
      {time, "2:00:00", "Value is not in the range 0:0:0 to 1:0:0.", "1:30"},
      {whole, "11", "Value is not in the range 1 to 10.", "4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    // One answer per case, queued before IsValid(true) opens the box. The boxes add up over the
    // loop, so the newest is read with back().
    boxes_.Answer(IDOK);
    c.edit->SetText(c.typed);
    EXPECT_FALSE(c.edit->IsValid(true));
    ASSERT_FALSE(boxes_.shown().empty());
    EXPECT_EQ(boxes_.shown().back().text, c.message);
    EXPECT_EQ(boxes_.shown().back().caption, "") << "the application object has no name";
    EXPECT_EQ(boxes_.shown().back().flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(c.edit->GetText(), c.restored);
  }
}

}  // namespace
