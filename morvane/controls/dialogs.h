// TTDialog, the base of Morvane's settings dialogs: a modal dialog of its
// resource that carries the configuration object and answers its Help button
// (id 9) with the help file's topic numbered like the dialog's resource.
//
// The two file-exists questions: TAppendOverDialog (resource 21600: Append 6,
// Overwrite 5, No 7; without the Append choice an overwrite question of "Yes"
// 5 and "No" 7) and TOverWriteDialog (resource 21700, captioned with the
// file's path: Yes 1, Yes to All 5, No 7, Cancel 2). Closing either by its
// close box or Escape ends it with 2.
//
//   RegisterFileExistsDialogs();                       // once, at start-up
//   TAppendOverDialog ask(frame, path, true, kAppendOverResource);
//   switch (ask.Execute()) { case 6: append; case 5: overwrite; default: keep; }
#pragma once

#include "platform/owl/dialog.h"
#include "platform/owl/module.h"
#include "platform/owl/static.h"

class TConfig;
class TButton;

class TTDialog : public TDialog {
 public:
  TTDialog(TWindow* parent, TConfig* config, TResId resourceId, TModule* module = nullptr);
  ~TTDialog() override;

  void CmHelp();

 protected:
  TConfig* Config;

  DECLARE_RESPONSE_TABLE(TTDialog);
};

// The resources of the two questions, and their controls.
inline constexpr int kAppendOverResource = 21600;
inline constexpr int kOverWriteResource = 21700;
inline constexpr int kHelpButton = 9;
inline constexpr int kAppendButton = 6;     // IDYES
inline constexpr int kOverwriteButton = 5;  // IDIGNORE
inline constexpr int kNoButton = 7;         // IDNO
inline constexpr int kFileExistsText = 25002;
inline constexpr int kFileExistsQuestion = 25001;

// Registers the templates 21600 and 21700 with the program's module.
void RegisterFileExistsDialogs();

class TAppendOverDialog : public TDialog {
 public:
  TAppendOverDialog(TWindow* parent, const char* caption, bool canAppend, TResId resourceId = kAppendOverResource,
                    TModule* module = nullptr);
  ~TAppendOverDialog() override;

  void SetupWindow() override;

 protected:
  void EvYes() { CloseWindow(kAppendButton); }
  void EvIgnore() { CloseWindow(kOverwriteButton); }
  void EvNo() { CloseWindow(kNoButton); }

  bool CanAppend;
  TButton* Append;
  TButton* Overwrite;
  TButton* No;
  TStatic* Exists;
  TStatic* Question;

  DECLARE_RESPONSE_TABLE(TAppendOverDialog);
};

class TOverWriteDialog : public TDialog {
 public:
  TOverWriteDialog(const char* caption, TWindow* parent, TResId resourceId = kOverWriteResource,
                   TModule* module = nullptr);

 protected:
  void EvYes() { CloseWindow(kAppendButton); }
  void EvYesToAll() { CloseWindow(kOverwriteButton); }
  void EvNo() { CloseWindow(kNoButton); }

  DECLARE_RESPONSE_TABLE(TOverWriteDialog);
};
