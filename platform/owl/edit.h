// TEdit: a single-line edit control, with an optional validator (which it
// owns): each typed character is offered to the validator's IsValidInput
// and refused (with a beep) when it would make the text invalid; CanClose,
// and losing the focus, check the whole text with reporting. It transfers
// as char[textLimit] (the validator moves the value instead when it has the
// voTransfer option).
#pragma once

#include <memory>
#include <string>

#include "platform/owl/static.h"
#include "platform/owl/validator.h"

class TEdit : public TStatic {
 public:
  TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
        bool multiline = false, TModule* module = nullptr);
  TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
  ~TEdit() override;

  void SetValidator(TValidator* validator);
  TValidator* GetValidator() const { return Validator.get(); }
  // The validator's check of the text; with `reportErr` a failure is reported.
  bool IsValid(bool reportErr = false);

  int GetTextLen() const { return GetWindowTextLength(); }
  void Insert(const char* text);
  void SetSelection(int start, int end);
  void GetSelection(int& start, int& end) const;
  bool IsModified() const;
  void ClearModify();
  void SetReadOnly(bool readOnly);
  void LimitText(UINT limit);

  bool CanClose() override;
  void SetupWindow() override;
  UINT Transfer(void* buffer, TTransferDirection direction) override;
  LPCSTR GetClassName() override;

 protected:
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvKillFocus(HWND hWndGetFocus);

  std::unique_ptr<TValidator> Validator;

 private:
  bool validating_ = false;
  DECLARE_RESPONSE_TABLE(TEdit);
};
