// TRSAE: the small modal question an M2 run asks when it needs the user
// ("Retry, Skip, Abort, End"): a message above the buttons a mask chooses.
// Execute returns the id of the button pressed: Retry 4, Skip 5, Abort 3,
// End 8 (also when it reads "Continue", mask bit 16), the template's
// Continue 2 (bit 0x80); Escape and the close box also give 2.
//
//   RegisterRunChoiceDialog();                               // once
//   TRSAE ask(frame, "Beam too dim.", kRsaeRetry | kRsaeAbort);
//   switch (ask.Execute()) { case 4: retry; case 3: abort; }
#pragma once

#include <string>

#include "platform/owl/dialog.h"
#include "platform/owl/module.h"

inline constexpr int kRunChoiceResource = 18100;
inline constexpr int kRunChoiceMessage = 18101;

// The mask bits.
inline constexpr int kRsaeRetry = 1;
inline constexpr int kRsaeSkip = 2;
inline constexpr int kRsaeAbort = 4;
inline constexpr int kRsaeEnd = 8;
inline constexpr int kRsaeEndContinues = 16;  // End shown as "Continue"
inline constexpr int kRsaeContinue = 0x80;    // the template's Continue, id 2

// Registers template 18100 with the program's module.
void RegisterRunChoiceDialog();

class TRSAE : public TDialog {
 public:
  TRSAE(TWindow* parent, const char* message, int whichButtons, TResId resourceId = kRunChoiceResource,
        TModule* module = nullptr);
  ~TRSAE() override;

  void SetupWindow() override;

  // The names of the chosen buttons, "Retry, Abort" for mask 5.
  static std::string Title(int whichButtons);

 protected:
  void EvRetry() { CloseWindow(4); }
  void EvSkip() { CloseWindow(5); }
  void EvAbort() { CloseWindow(3); }
  void EvEnd() { CloseWindow(8); }
  void EvOops() { CloseWindow(IDCANCEL); }

  int WhichButtons;
  std::string Message;

  DECLARE_RESPONSE_TABLE(TRSAE);
};
