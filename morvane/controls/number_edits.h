// The number fields: TDblEdit (a double with a fixed count of decimals, the
// exponent form of EngNotation for 0, a truncated integer for fewer), TIntEdit
// (an integer) and TTimeEdit (seconds as clock text, "1:02:03"). Each keeps
// its text, the value last given to SetValue, its validator and its buddy
// spin (found by id among its parent's children) in step: SetValue writes the
// text and the spin's value; leaving the field with a valid text writes it
// again in the field's form; a refused text comes back as the last value.
//
//   auto* edit = new TDblEdit(dialog, 101, 102, 16, 2);   // bound to control 101, spin 102
//   edit->SetValidator(new TDoubleValidator(0.0, 10.0));
//   new TDblSpin(dialog, 102, 0.1, 0.0, 10.0, edit, true);
//   edit->SetValue(2.5);                                  // shows "2.50"
#pragma once

#include <cstddef>

#include "morvane/controls/tedit.h"

class TDblEdit : public TTEdit {
 public:
  TDblEdit(TWindow* parent, int resourceId, int spinId, UINT textLimit, int digitsRight, TModule* module = nullptr);
  TDblEdit(TWindow* parent, const char* text, int id, int spinId, int x, int y, int w, int h, UINT textLimit,
           int digitsRight, bool smallFont = false, bool focus = true, bool multiline = false,
           TModule* module = nullptr);

  void SetValue(double value);
  // The text read as a C double (its first 19 characters); 0 for no number.
  double GetValue() const;
  double GetMin() const;
  double GetMax() const;
  void SetMin(double min);
  void SetMax(double max);
  int GetDigitsRight() const { return DigitsRight; }
  void SetDigitsRight(int digitsRight);
  void RestoreValidValue() override;
  UINT Transfer(void* buffer, TTransferDirection direction) override;

  // `value` as a field with `digitsRight` decimals shows it (and the range
  // texts write their bounds).
  static void FormatBound(double value, int digitsRight, char* text, std::size_t size);

 protected:
  void EvKillFocus(HWND hWndGetFocus);
  void EvRButtonDown(UINT modKeys, TPoint& point);
  void ShowTypedValue() override { SetValue(GetValue()); }
  void OfferTypedValue() override;

  int DigitsRight;
  double Value = 0.0;

  DECLARE_RESPONSE_TABLE(TDblEdit);
};

class TIntEdit : public TTEdit {
 public:
  TIntEdit(TWindow* parent, int resourceId, int spinId, UINT textLimit, bool focus = true, TModule* module = nullptr);
  TIntEdit(TWindow* parent, const char* text, int id, int spinId, int x, int y, int w, int h, UINT textLimit,
           bool smallFont = false, bool focus = true, bool multiline = false, TModule* module = nullptr);

  void SetValue(int value);
  // The text read as a C long (its first 15 characters), kept to an int.
  int GetValue() const;
  // The validator's bounds; without a TIntValidator the int's own.
  int GetMin() const;
  int GetMax() const;
  void SetMin(int min);
  void SetMax(int max);
  void RestoreValidValue() override { SetValue(Value); }
  UINT Transfer(void* buffer, TTransferDirection direction) override;

 protected:
  void EvKillFocus(HWND hWndGetFocus);
  void EvRButtonDown(UINT modKeys, TPoint& point);
  void ShowTypedValue() override { SetValue(GetValue()); }
  void OfferTypedValue() override;

  int Value = 0;

  DECLARE_RESPONSE_TABLE(TIntEdit);
};

class TTimeEdit : public TTEdit {
 public:
  TTimeEdit(TWindow* parent, int resourceId, int spinId, UINT textLimit, bool focus = true, TModule* module = nullptr);
  TTimeEdit(TWindow* parent, const char* text, int id, int spinId, int x, int y, int w, int h, UINT textLimit,
            bool smallFont = false, bool focus = true, bool multiline = false, TModule* module = nullptr);

  void SetValue(int seconds);
  // The text's first 15 characters read as clock text (atot).
  int GetValue() const;
  void RestoreValidValue() override { SetValue(Value); }
  UINT Transfer(void* buffer, TTransferDirection direction) override;

 protected:
  void EvKillFocus(HWND hWndGetFocus);
  void EvRButtonDown(UINT modKeys, TPoint& point);
  void ShowTypedValue() override { SetValue(GetValue()); }
  void OfferTypedValue() override;

  int Value = 0;

  DECLARE_RESPONSE_TABLE(TTimeEdit);
};
