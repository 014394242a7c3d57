/*
 * Checks an edit's text by character and as a whole, and reports failures in a message box. Valid
 * ties the steps together: it calls the virtual IsValid and, if that fails, the virtual Error. The
 * base accepts everything, the filter looks each character up in a set, and the range validator
 * adds number parsing, limits and a binary transfer of the value.
 */
#include "platform/owl/validator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/owl/application.h"
#include "platform/ui/message_box.h"

TCharSet::TCharSet(const char* pattern) {
  if (!pattern) return;
  const std::size_t length = std::strlen(pattern);
  for (std::size_t i = 0; i < length; ++i) {
    const auto from = static_cast<unsigned char>(pattern[i]);
    // A dash makes a range only with a character on both sides. In "0-9+-" the first three
    // characters give the digits, then '+' and the final '-' stand for themselves.
    if (i + 2 < length && pattern[i + 1] == '-') {
      const auto to = static_cast<unsigned char>(pattern[i + 2]);
      // The counter is wider than a char, so a range ending at 255 still ends. A reversed range
      // adds nothing.
      for (unsigned c = from; c <= to; ++c) bits_[c] = true;
      i += 2;
    } else {
      bits_[from] = true;
    }
  }
}

namespace {

const char* AppName() {
  TApplication* app = GetApplicationObject();
  return app ? app->GetName() : "";
}

void Report(TWindow* owner, const char* text) {
  ::MessageBox(owner ? owner->GetHandle() : nullptr, text, AppName(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

void TValidator::Error(TWindow*) {}
bool TValidator::IsValidInput(char*, bool) { return true; }
bool TValidator::IsValid(const char*) { return true; }
UINT TValidator::Transfer(char*, void*, TTransferDirection) { return 0; }
int TValidator::Adjust(std::string&, UINT&, UINT&, int) { return 0; }

bool TValidator::Valid(const char* input, TWindow* owner) {
  if (IsValid(input ? input : "")) return true;
  Error(owner);
  return false;
}

void TFilterValidator::Error(TWindow* owner) { Report(owner, "Invalid character in input"); }

bool TFilterValidator::IsValidInput(char* input, bool) {
  // Null and empty text pass, since there is no character to refuse.
  for (const char* c = input; c && *c; ++c) {
    if (!ValidChars.Has(*c)) return false;
  }
  return true;
}

// The cast relies on IsValidInput not writing to the text.
bool TFilterValidator::IsValid(const char* input) { return IsValidInput(const_cast<char*>(input), false); }

TRangeValidator::TRangeValidator(long min, long max) : TFilterValidator(TCharSet("0-9+-")), Min(min), Max(max) {
  // A range without negative numbers refuses the minus: 0 to 99 drops it, -5 to 5 keeps it.
  if (Min >= 0) ValidChars.Disable('-');
}

bool TRangeValidator::IsValid(const char* input) {
  if (!TFilterValidator::IsValid(input)) return false;
  if (!input || !*input) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would be taken
  // for a new one.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(input, &end, 10);
  // The filter admits "5+3" because each character is allowed; strtol stops at the '+', and the
  // leftover text refuses it here.
  if (errno != 0 || !end || *end) return false;
  return value >= Min && value <= Max;
}

void TRangeValidator::Error(TWindow* owner) {
  TModule* module = owner && owner->GetModule() ? owner->GetModule() : &GetGlobalModule();
  std::string format = module->LoadString(IDS_VALNOTINRANGE);
  // A string table entry must take the same two longs, minimum first, as this fallback.
  if (format.empty()) format = "Value is not in the range %ld to %ld.";
  char text[256];
  std::snprintf(text, sizeof text, format.c_str(), Min, Max);
  Report(owner, text);
}

UINT TRangeValidator::Transfer(char* text, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer)) return 0;
  if (direction == tdGetData) {
    const long value = std::strtol(text, nullptr, 10);
    std::memcpy(buffer, &value, sizeof value);
  } else if (direction == tdSetData) {
    long value = 0;
    std::memcpy(&value, buffer, sizeof value);
    std::sprintf(text, "%ld", value);
  }
  // The size is returned for tdSizeData too, which copies nothing.
  return sizeof(long);
}
