// The validators of Morvane's number fields. Each admits the characters of
// its set while typing and, on the whole text, a number within an inclusive
// range; a failed check with reporting shows the range in a message box and
// makes the field (a TTEdit) put its last valid value back.
//
//   auto* edit = new TDblEdit(dialog, 101, 102, 16, 2);
//   edit->SetValidator(new TDoubleValidator(1.0, 5.0));
//   new TDblSpin(dialog, 102, 0.5, 1.0, 5.0, edit, true);
#pragma once

#include <span>

#include "platform/owl/validator.h"
#include "platform/win/string_resource.h"

// Texts of the reports, in the program's string table.
inline constexpr UINT IDS_DOUBLENOTINRANGE = 32524;
inline constexpr UINT IDS_TIMENOTINRANGE = 32525;

// Floating-point text ("0-9.+-Ee") read as a C double within [min, max].
class TDoubleValidator : public TFilterValidator {
 public:
  TDoubleValidator(double min, double max);
  void Error(TWindow* owner) override;
  bool IsValid(const char* input) override;
  UINT Transfer(char* text, void* buffer, TTransferDirection direction) override;

  double GetMin() const { return Min; }
  double GetMax() const { return Max; }
  void SetMin(double min) { Min = min; }
  void SetMax(double max) { Max = max; }

 protected:
  double Min;
  double Max;
};

// Integer text within [min, max], reported as the platform's range validator
// reports it.
class TIntValidator : public TRangeValidator {
 public:
  TIntValidator(long min, long max) : TRangeValidator(min, max) {}
  void Error(TWindow* owner) override;
};

// Clock text ("0-9:", hours:minutes:seconds as atot reads it) whose count of
// seconds lies within [min, max]. Texts longer than 15 characters are refused.
class TTimeValidator : public TFilterValidator {
 public:
  TTimeValidator(unsigned long min, unsigned long max);
  void Error(TWindow* owner) override;
  bool IsValid(const char* input) override;
  UINT Transfer(char* text, void* buffer, TTransferDirection direction) override;

  unsigned long GetMin() const { return Min; }
  unsigned long GetMax() const { return Max; }

 protected:
  unsigned long Min;
  unsigned long Max;
};

namespace morvane {

// The validators' texts (with the platform range validator's), for the
// program's string table.
std::span<const winlayer::StringResource> ValidatorStrings();

// A count of seconds as the range reports write it: "h:m:s", no leading zeros.
void RangeClockText(unsigned long seconds, char* text, std::size_t size);

}  // namespace morvane
