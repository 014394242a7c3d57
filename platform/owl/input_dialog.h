// TInputDialog: a small modal dialog that asks for one line of text: a
// prompt, an edit field filled from and read back into the caller's buffer
// (at most bufferSize - 1 characters, an optional validator), OK and Cancel.
#pragma once

#include "platform/owl/dialog.h"
#include "platform/owl/validator.h"

class TInputDialog : public TDialog {
 public:
  TInputDialog(TWindow* parent, const char* title, const char* prompt, char* buffer, int bufferSize,
               TModule* module = nullptr, TValidator* validator = nullptr);

  const char* GetPrompt() const { return Prompt.c_str(); }
  char* GetBuffer() const { return Buffer; }
  int GetBufferSize() const { return BufferSize; }

  void SetupWindow() override;
  void TransferData(TTransferDirection direction) override;

  static constexpr int ID_PROMPT = 4091;
  static constexpr int ID_INPUT = 4090;

 protected:
  std::string Prompt;
  char* Buffer;
  int BufferSize;
};
