/*
 * Accepts or refuses numeric and clock text by range, moves it to and from binary values, and
 * tells the user about a refusal. Each Error override restores the field last, after its message
 * box has closed, so the refused text stays in view while the message is read. Transfer is a
 * separate path and makes no range check.
 */
#include "morvane/controls/validators.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morvane/controls/number_edits.h"
#include "morvane/lib/number_text.h"
#include "platform/owl/application.h"
#include "platform/owl/module.h"
#include "platform/ui/message_box.h"

namespace morvane {
namespace {

// The placeholders must match what the Error methods pass: double bounds arrive as finished text,
// clock bounds as six integers. Format falls back on this same table.
constexpr winlayer::StringResource kValidatorStrings[] = {
    {IDS_VALNOTINRANGE, "Value is not in the range %ld to %ld."},
    {IDS_DOUBLENOTINRANGE, "Value is not in the range %s to %s."},
    {IDS_TIMENOTINRANGE, "Value is not in the range %d:%d:%d to %d:%d:%d."},
};

// The report's format from the owner's module, else the program's own text.
std::string Format(TWindow* owner, UINT id) {
  TModule* module = owner != nullptr && owner->GetModule() != nullptr ? owner->GetModule() : &GetGlobalModule();
  std::string format = module->LoadString(id);
  if (!format.empty()) return format;
  for (const auto& entry : kValidatorStrings)
    if (entry.id == id) return entry.text;
  return {};
}

void Report(TWindow* owner, const char* text) {
  TApplication* app = GetApplicationObject();
  ::MessageBox(owner != nullptr ? owner->GetHandle() : nullptr, text, app != nullptr ? app->GetName() : "",
               MB_OK | MB_ICONEXCLAMATION);
}

void Restore(TWindow* owner) {
  if (auto* edit = dynamic_cast<TTEdit*>(owner)) edit->RestoreValidValue();
}

}  // namespace

std::span<const winlayer::StringResource> ValidatorStrings() { return kValidatorStrings; }

void RangeClockText(unsigned long seconds, char* text, std::size_t size) {
  // 3725 seconds come out as 1:2:5. A text longer than size is cut, with its final zero kept as
  // long as size is not 0.
  std::snprintf(text, size, "%lu:%lu:%lu", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

}  // namespace morvane

TDoubleValidator::TDoubleValidator(double min, double max)
    : TFilterValidator(TCharSet("0-9.+Ee-")), Min(min), Max(max) {}

bool TDoubleValidator::IsValid(const char* input) {
  if (!TFilterValidator::IsValid(input)) return false;
  // Empty text reads as 0, so it can pass only when the range includes 0. An exponent too large
  // for a double, as in 1E999, reads as infinity and fails a finite Max.
  const double value = std::strtod(input != nullptr ? input : "", nullptr);
  return Min <= value && value <= Max;
}

void TDoubleValidator::Error(TWindow* owner) {
  char min[40], max[40];
  const auto* edit = dynamic_cast<TDblEdit*>(owner);
  TDblEdit::FormatBound(Min, edit != nullptr ? edit->GetDigitsRight() : 0, min, sizeof min);
  TDblEdit::FormatBound(Max, edit != nullptr ? edit->GetDigitsRight() : 0, max, sizeof max);
  char text[256];
  std::snprintf(text, sizeof text, morvane::Format(owner, IDS_DOUBLENOTINRANGE).c_str(), min, max);
  morvane::Report(owner, text);
  morvane::Restore(owner);
}

UINT TDoubleValidator::Transfer(char* text, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer)) return 0;
  if (direction == tdGetData) {
    const double value = std::strtod(text, nullptr);
    std::memcpy(buffer, &value, sizeof value);
  } else if (direction == tdSetData) {
    double value = 0.0;
    std::memcpy(&value, buffer, sizeof value);
    // 1250 becomes 1.250e+03. Even -1.250e+300 takes 11 characters and the final zero, within the
    // 16 bytes that text must offer.
    std::snprintf(text, 16, "%3.3e", value);
  }
  return sizeof(double);
}

void TIntValidator::Error(TWindow* owner) {
  TRangeValidator::Error(owner);
  morvane::Restore(owner);
}

TTimeValidator::TTimeValidator(unsigned long min, unsigned long max)
    : TFilterValidator(TCharSet("0-9:")), Min(min), Max(max) {}

bool TTimeValidator::IsValid(const char* input) {
  const std::string text = input != nullptr ? input : "";
  // The time fields hold at most 15 characters; a longer text is no time.
  if (text.size() > 15) return false;
  if (!TFilterValidator::IsValid(text.c_str())) return false;
  // The sign is tested before the casts: a negative total cast to unsigned would turn into a huge
  // value and could pass under a very large Max.
  const std::int64_t total = ClockTextSeconds(text);
  return total >= 0 && static_cast<unsigned long long>(total) >= Min && static_cast<unsigned long long>(total) <= Max;
}

void TTimeValidator::Error(TWindow* owner) {
  const std::string format = morvane::Format(owner, IDS_TIMENOTINRANGE);
  char text[256];
  // The format's six %d take the two bounds split into hours, minutes and seconds.
  std::snprintf(text, sizeof text, format.c_str(), static_cast<unsigned>(Min / 3600),
                static_cast<unsigned>(Min % 3600 / 60), static_cast<unsigned>(Min % 60),
                static_cast<unsigned>(Max / 3600), static_cast<unsigned>(Max % 3600 / 60),
                static_cast<unsigned>(Max % 60));
  morvane::Report(owner, text);
  morvane::Restore(owner);
}

UINT TTimeValidator::Transfer(char* text, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer)) return 0;
  if (direction == tdGetData) {
    // atot gets a writable pointer, so it works on a copy and the caller's text stays as it was.
    std::string copy(text);
    const std::int32_t value = atot(copy.data());
    std::memcpy(buffer, &value, sizeof value);
  } else if (direction == tdSetData) {
    std::uint32_t value = 0;
    std::memcpy(&value, buffer, sizeof value);
    // Leading parts that are zero are dropped: 3725 gives 1:02:05, 125 gives 2:05 and 5 gives :05.
    // The largest count, 4294967295, gives 1193046:28:15, which still fits in 16 bytes.
    const unsigned hours = value / 3600, minutes = value % 3600 / 60, seconds = value % 60;
    if (hours != 0)
      std::snprintf(text, 16, "%u:%.2u:%.2u", hours, minutes, seconds);
    else if (minutes != 0)
      std::snprintf(text, 16, "%u:%.2u", minutes, seconds);
    else
      std::snprintf(text, 16, ":%.2u", seconds);
  }
  return sizeof(std::int32_t);
}
