// Validators: the checks an edit control runs on its text. IsValidInput on
// each keystroke (a refused keystroke is undone), IsValid on the whole text,
// and Error to report a failed check (Valid does both, for the edit's
// reporting check). TFilterValidator admits the characters of a set;
// TRangeValidator integers within a range. An edit owns its validator.
#pragma once

#include <bitset>
#include <string>

#include "platform/owl/window.h"

// A set of characters written as a string of characters and ranges: "0-9+-".
class TCharSet {
 public:
  TCharSet() = default;
  explicit TCharSet(const char* pattern);
  bool Has(char c) const { return bits_[static_cast<unsigned char>(c)]; }
  void Enable(char c) { bits_[static_cast<unsigned char>(c)] = true; }
  void Disable(char c) { bits_[static_cast<unsigned char>(c)] = false; }

 private:
  std::bitset<256> bits_;
};

class TValidator {
 public:
  // Options.
  enum { voFill = 0x0001, voTransfer = 0x0002, voOnAppend = 0x0004, voReserved = 0x00F8 };

  TValidator() = default;
  virtual ~TValidator() = default;
  TValidator(const TValidator&) = delete;
  TValidator& operator=(const TValidator&) = delete;

  virtual void Error(TWindow* owner);
  virtual bool IsValidInput(char* input, bool suppressFill);
  virtual bool IsValid(const char* input);
  // Moves the value between the edit's text and a transfer buffer; only with
  // voTransfer, else 0 (the edit moves its text).
  virtual UINT Transfer(char* text, void* buffer, TTransferDirection direction);
  virtual int Adjust(std::string& text, UINT& begin, UINT& end, int amount);

  // IsValid, reporting through Error when it fails.
  bool Valid(const char* input, TWindow* owner = nullptr);
  bool HasOption(int option) const { return (Options & option) != 0; }
  void SetOption(int option) { Options |= static_cast<UINT>(option); }
  void UnsetOption(int option) { Options &= ~static_cast<UINT>(option); }

 protected:
  UINT Options = 0;
};

class TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(const TCharSet& validChars) : ValidChars(validChars) {}
  void Error(TWindow* owner) override;
  bool IsValidInput(char* input, bool suppressFill) override;
  bool IsValid(const char* input) override;

 protected:
  TCharSet ValidChars;
};

class TRangeValidator : public TFilterValidator {
 public:
  TRangeValidator(long min, long max);
  void Error(TWindow* owner) override;
  bool IsValid(const char* input) override;
  UINT Transfer(char* text, void* buffer, TTransferDirection direction) override;

  long GetMin() const { return Min; }
  long GetMax() const { return Max; }
  void SetMin(long min) { Min = min; }
  void SetMax(long max) { Max = max; }

 protected:
  long Min;
  long Max;
};

// The string of the range report, in the program's string table.
inline constexpr UINT IDS_VALNOTINRANGE = 32522;
