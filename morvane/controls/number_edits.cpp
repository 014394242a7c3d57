/*
 * Turns numbers into field text and back for a double, an integer and a clock time. GetValue
 * parses the text on screen, while Value is the backup that RestoreValidValue writes out again.
 * SetValue is the common path for callers, spin clicks, transfers and the leaving of a field: it
 * stores the value, writes the text and hands the number to the buddy spin. That spin is looked up
 * by id at each use, so a field may be built before it.
 */
#include "morvane/controls/number_edits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/lib/number_text.h"

namespace {

// The room of a double field's text, and the characters its value is read from.
constexpr std::size_t kDblRoom = 20;
// The characters an integer or time field's value is read from.
constexpr std::size_t kIntChars = 15;

std::string Head(const std::string& text, std::size_t count) { return text.substr(0, count); }

// A transfer buffer's text: at most `limit` characters, terminated or not.
std::string BufferText(const void* buffer, UINT limit) {
  const auto* text = static_cast<const char*>(buffer);
  // A limit of 0 means no limit, and then the buffer must be terminated; with a limit, strnlen
  // never looks past that many characters.
  return std::string(text, limit > 0 ? strnlen(text, limit) : std::strlen(text));
}

int ToInt(long value) { return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)); }

constexpr char kUnknownRange[] = "Unknown to Unknown";

}  // namespace

// ---- TDblEdit ---------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDblEdit, TTEdit)
  EV_WM_KILLFOCUS,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;
// clang-format on

TDblEdit::TDblEdit(TWindow* parent, int resourceId, int spinId, UINT textLimit, int digitsRight, TModule* module)
    : TTEdit(parent, resourceId, textLimit, NumberField{spinId}, module), DigitsRight(digitsRight) {}

TDblEdit::TDblEdit(TWindow* parent, const char* text, int id, int spinId, int x, int y, int w, int h, UINT textLimit,
                   int digitsRight, bool smallFont, bool focus, bool multiline, TModule* module)
    : TTEdit(parent, id, text, x, y, w, h, textLimit, multiline, NumberField{spinId, smallFont, focus}, module),
      DigitsRight(digitsRight) {}

void TDblEdit::FormatBound(double value, int digitsRight, char* text, std::size_t size) {
  char shown[64];
  if (digitsRight > 0) {
    std::snprintf(shown, sizeof shown, "%.*f", digitsRight, value);
  } else if (digitsRight < 0 && std::fabs(value) < 1e18) {
    std::snprintf(shown, sizeof shown, "%ld", static_cast<long>(value));
  } else {
    EngNotation(value, shown);
  }
  // A fixed text too long for the field would be read back as another number.
  if (std::strlen(shown) >= kDblRoom) EngNotation(value, shown);
  // 1e20 with two decimals would take 24 characters, and its first 19 alone would read back as
  // 1e18; the length check above turns such a value over to EngNotation.
  std::snprintf(text, size, "%s", shown);
}

void TDblEdit::SetValue(double value) {
  Value = value;
  char text[kDblRoom];
  FormatBound(value, DigitsRight, text, sizeof text);
  SetText(text);
  // Read back from the text, so Value, the spin and the screen agree: 2.456 with two decimals
  // shows "2.46", and 2.46 is what is kept.
  Value = std::strtod(text, nullptr);
  if (auto* spin = BuddySpin<TDblSpin>()) spin->SetValue(Value);
}

double TDblEdit::GetValue() const { return std::strtod(Head(GetText(), kDblRoom - 1).c_str(), nullptr); }

// Starts from the shown text, so decimals already rounded off stay lost: 2.456 shown as "2.46"
// becomes "2.4600" when four are asked for.
void TDblEdit::SetDigitsRight(int digitsRight) {
  if (digitsRight == DigitsRight) return;
  DigitsRight = digitsRight;
  SetValue(GetValue());
}

// Without a TDoubleValidator both bounds read as 0.0, which a caller can't tell from a real bound
// of 0.
double TDblEdit::GetMin() const {
  const auto* validator = dynamic_cast<TDoubleValidator*>(GetValidator());
  return validator != nullptr ? validator->GetMin() : 0.0;
}

double TDblEdit::GetMax() const {
  const auto* validator = dynamic_cast<TDoubleValidator*>(GetValidator());
  return validator != nullptr ? validator->GetMax() : 0.0;
}

// Validator and spin hold separate copies of the bound, so both must be told: one judges typed
// text, the other limits clicks. The value in the field is not moved into the new range here.
void TDblEdit::SetMin(double min) {
  if (auto* validator = dynamic_cast<TDoubleValidator*>(GetValidator())) validator->SetMin(min);
  if (auto* spin = BuddySpin<TDblSpin>()) spin->SetMin(min);
}

void TDblEdit::SetMax(double max) {
  if (auto* validator = dynamic_cast<TDoubleValidator*>(GetValidator())) validator->SetMax(max);
  if (auto* spin = BuddySpin<TDblSpin>()) spin->SetMax(max);
}

void TDblEdit::RestoreValidValue() { SetValue(Value); }

// Only the spin takes the number of a refused text; Value stays as it was, so RestoreValidValue
// can still bring back the last one.
void TDblEdit::OfferTypedValue() {
  if (auto* spin = BuddySpin<TDblSpin>()) spin->SetValue(GetValue());
}

// Stands in for TTEdit::EvKillFocus, which posts kFieldEnter when the focus goes; LeaveNumberField
// itself posts nothing.
void TDblEdit::EvKillFocus(HWND hWndGetFocus) { LeaveNumberField(hWndGetFocus); }

// RangeText must be written before the base call, because TTEdit opens its window only for a text
// that isn't empty. While that window is open, RButton keeps the text unchanged.
void TDblEdit::EvRButtonDown(UINT modKeys, TPoint& point) {
  if (const auto* validator = dynamic_cast<TDoubleValidator*>(GetValidator()); validator != nullptr && !RButton) {
    char min[kDblRoom], max[kDblRoom];
    FormatBound(validator->GetMin(), DigitsRight, min, sizeof min);
    FormatBound(validator->GetMax(), DigitsRight, max, sizeof max);
    std::snprintf(RangeText, sizeof RangeText, "%s to %s", min, max);
  }
  TTEdit::EvRButtonDown(modKeys, point);
}

// Value and the spin take the buffer's number first; the base then handles the transfer and gives
// the result. Other directions and a null buffer go straight to the base.
UINT TDblEdit::Transfer(void* buffer, TTransferDirection direction) {
  if (direction == tdSetData && buffer != nullptr)
    SetValue(std::strtod(BufferText(buffer, TextLimit).c_str(), nullptr));
  return TTEdit::Transfer(buffer, direction);
}

// ---- TIntEdit ---------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TIntEdit, TTEdit)
  EV_WM_KILLFOCUS,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;
// clang-format on

TIntEdit::TIntEdit(TWindow* parent, int resourceId, int spinId, UINT textLimit, bool focus, TModule* module)
    : TTEdit(parent, resourceId, textLimit, NumberField{spinId, false, focus}, module) {}

TIntEdit::TIntEdit(TWindow* parent, const char* text, int id, int spinId, int x, int y, int w, int h, UINT textLimit,
                   bool smallFont, bool focus, bool multiline, TModule* module)
    : TTEdit(parent, id, text, x, y, w, h, textLimit, multiline, NumberField{spinId, smallFont, focus}, module) {}

// Needs no reading back as in TDblEdit, since "%d" loses nothing; the longest int, "-2147483648",
// takes 12 of the 16 characters with its terminator.
void TIntEdit::SetValue(int value) {
  Value = value;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetText(text);
  if (auto* spin = BuddySpin<TIntSpin>()) spin->SetValue(value);
}

// strtol stops at the first character that can't belong to the number and holds at the ends of
// long: "12ab" gives 12, an empty text 0 and "99999999999" INT_MAX.
int TIntEdit::GetValue() const { return ToInt(std::strtol(Head(GetText(), kIntChars).c_str(), nullptr, 10)); }

int TIntEdit::GetMin() const {
  const auto* validator = dynamic_cast<TIntValidator*>(GetValidator());
  return validator != nullptr ? ToInt(validator->GetMin()) : INT_MIN;
}

int TIntEdit::GetMax() const {
  const auto* validator = dynamic_cast<TIntValidator*>(GetValidator());
  return validator != nullptr ? ToInt(validator->GetMax()) : INT_MAX;
}

void TIntEdit::SetMin(int min) {
  if (auto* validator = dynamic_cast<TIntValidator*>(GetValidator())) validator->SetMin(min);
  if (auto* spin = BuddySpin<TIntSpin>()) spin->SetMin(min);
}

void TIntEdit::SetMax(int max) {
  if (auto* validator = dynamic_cast<TIntValidator*>(GetValidator())) validator->SetMax(max);
  if (auto* spin = BuddySpin<TIntSpin>()) spin->SetMax(max);
}

void TIntEdit::OfferTypedValue() {
  if (auto* spin = BuddySpin<TIntSpin>()) spin->SetValue(GetValue());
}

void TIntEdit::EvKillFocus(HWND hWndGetFocus) { LeaveNumberField(hWndGetFocus); }

void TIntEdit::EvRButtonDown(UINT modKeys, TPoint& point) {
  // A validator of another class still yields a text, kUnknownRange, so the window opens all the
  // same; without a validator nothing is written.
  if (GetValidator() != nullptr && !RButton) {
    if (const auto* validator = dynamic_cast<TIntValidator*>(GetValidator()))
      std::snprintf(RangeText, sizeof RangeText, "%ld to %ld", validator->GetMin(), validator->GetMax());
    else
      std::snprintf(RangeText, sizeof RangeText, "%s", kUnknownRange);
  }
  TTEdit::EvRButtonDown(modKeys, point);
}

UINT TIntEdit::Transfer(void* buffer, TTransferDirection direction) {
  if (direction == tdSetData && buffer != nullptr)
    SetValue(ToInt(std::strtol(BufferText(buffer, TextLimit).c_str(), nullptr, 10)));
  return TTEdit::Transfer(buffer, direction);
}

// ---- TTimeEdit --------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TTimeEdit, TTEdit)
  EV_WM_KILLFOCUS,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;
// clang-format on

TTimeEdit::TTimeEdit(TWindow* parent, int resourceId, int spinId, UINT textLimit, bool focus, TModule* module)
    : TTEdit(parent, resourceId, textLimit, NumberField{spinId, false, focus}, module) {}

TTimeEdit::TTimeEdit(TWindow* parent, const char* text, int id, int spinId, int x, int y, int w, int h, UINT textLimit,
                     bool smallFont, bool focus, bool multiline, TModule* module)
    : TTEdit(parent, id, text, x, y, w, h, textLimit, multiline, NumberField{spinId, smallFont, focus}, module) {}

// The clock text is not read back: Value and the spin get the count as given. 3723 is 1 * 3600 + 2
// * 60 + 3, shown as "1:02:03".
void TTimeEdit::SetValue(int seconds) {
  Value = seconds;
  char text[13];
  SetText(ttoa(seconds, text));
  if (auto* spin = BuddySpin<TTimeSpin>()) spin->SetValue(seconds);
}

int TTimeEdit::GetValue() const {
  std::string text = Head(GetText(), kIntChars);
  return atot(text.data());
}

void TTimeEdit::OfferTypedValue() {
  if (auto* spin = BuddySpin<TTimeSpin>()) spin->SetValue(GetValue());
}

void TTimeEdit::EvKillFocus(HWND hWndGetFocus) { LeaveNumberField(hWndGetFocus); }

void TTimeEdit::EvRButtonDown(UINT modKeys, TPoint& point) {
  if (GetValidator() != nullptr && !RButton) {
    if (const auto* validator = dynamic_cast<TTimeValidator*>(GetValidator())) {
      char min[24], max[24];
      morvane::RangeClockText(validator->GetMin(), min, sizeof min);
      morvane::RangeClockText(validator->GetMax(), max, sizeof max);
      // Two bounds of 23 characters and the 4 between them would make 50, more than the 47 that
      // RangeText holds beside its terminator, so snprintf may cut the end.
      const std::string range = std::string(min) + " to " + max;
      std::snprintf(RangeText, sizeof RangeText, "%s", range.c_str());
    } else {
      std::snprintf(RangeText, sizeof RangeText, "%s", kUnknownRange);
    }
  }
  TTEdit::EvRButtonDown(modKeys, point);
}

UINT TTimeEdit::Transfer(void* buffer, TTransferDirection direction) {
  if (direction == tdSetData && buffer != nullptr) {
    std::string text = BufferText(buffer, TextLimit);
    SetValue(atot(text.data()));
  }
  return TTEdit::Transfer(buffer, direction);
}
