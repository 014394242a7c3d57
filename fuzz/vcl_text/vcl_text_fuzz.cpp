/*
 * Runs one input text through the comma-list, date, integer and float conversions and checks that
 * what a parser accepts survives being written and read back. A text that a parser refuses skips
 * only its own check. At the end the text serves as a number format itself, with the result thrown
 * away.
 */
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/kit/fuzz_kit.h"
#include "platform/vcl/date_time.h"
#include "platform/vcl/string_list.h"
#include "platform/vcl/sys_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  vcl::TStringList list;
  list.SetCommaText(text);
  vcl::TStringList again;
  again.SetCommaText(list.CommaText());
  if (again.Count() != list.Count()) fuzz_kit::Fail("a comma list read back with another count");
  for (int i = 0; i < list.Count(); ++i) {
    if (again[i] != list[i]) fuzz_kit::Fail("a comma list item read back changed");
  }

  vcl::TDateTime when = 0;
  if (vcl::TryStrToDateTime(text, when)) {
    const std::string written = vcl::FormatDateTime("m/d/yyyy hh:mm:ss.zzz", when);
    vcl::TDateTime back = 0;
    if (!vcl::TryStrToDateTime(written, back)) fuzz_kit::Fail("a written date does not read back");
    // TDateTime counts days, so the factor gives milliseconds; half of one is allowed, as the
    // written text stops there.
    if (std::fabs(back - when) * 86400000.0 > 0.5) fuzz_kit::Fail("a date read back moved");
  }

  int number = 0;
  if (vcl::TryStrToInt(text, number) && vcl::StrToInt(vcl::IntToStr(number)) != number) {
    fuzz_kit::Fail("an integer read back changed");
  }
  double value = 0;
  if (vcl::TryStrToFloat(text, value) && std::isfinite(value)) {
    const std::string written = vcl::FloatToStr(value);
    // Texts are compared, not doubles: the first writing may already round.
    if (vcl::FloatToStr(vcl::StrToFloat(written)) != written) fuzz_kit::Fail("a number read back changed");
    (void)vcl::FormatFloat("#,##0.000", value);
    (void)vcl::FormatFloat("0.000e+00", value);
  }
  (void)vcl::FormatFloat(text, 1234.5);
  return 0;
}
