// TManualDialog: "Manual Capture Control", the position dialog of a manual
// M2 run. Over live video it shows the instructions, the proposed camera
// location in millimetres (which the user may overwrite with the real one),
// four lamps that judge the live beam (Too Dim, Too Bright, Misaligned, Too
// Big; the run posts kManualIndicators with their bits), and the buttons
// Continue, Skip, Abort and End. Whatever button ends it, the location left
// in the field goes back in motor steps. Its screen position is kept in the
// registry value "ManualDialog" of the program (the console camera's own in
// camera-companion mode).
//
//   RegisterManualDialog();                                   // once
//   int z = m2.ZLocation;                                     // steps
//   TManualDialog dialog(client, config, instructions, &z);
//   switch (dialog.Execute()) { case 1: continue; case 5: skip; ... }
#pragma once

#include <string>

#include "platform/owl/dialog.h"
#include "platform/owl/module.h"

class TConfig;
class TDblEdit;

inline constexpr int kManualDialogResource = 18200;
inline constexpr int kManualMessage = 18101;
inline constexpr int kManualZLocation = 17502;
inline constexpr int kManualZSpin = 17503;
// The lamps (buttons showing bitmaps kManualLampBitmap + 0..3).
inline constexpr int kManualLampDim = 18210;
inline constexpr int kManualLampBright = 18211;
inline constexpr int kManualLampMisaligned = 18212;
inline constexpr int kManualLampBig = 18213;
inline constexpr int kManualLampBitmap = 19210;
// The lamp states, posted to the dialog (wParam the message, lParam the bits).
inline constexpr UINT kManualIndicators = 0x144F;
// The buttons, and what Execute returns for them.
inline constexpr int kManualContinue = 1;
inline constexpr int kManualSkip = 5;
inline constexpr int kManualAbort = 3;
inline constexpr int kManualEnd = 8;

// Registers template 18200 and the lamps' bitmaps with the program's module.
void RegisterManualDialog();

class TManualDialog : public TDialog {
 public:
  // `zlocation` (motor steps) is read when the dialog is set up and written
  // when it closes.
  TManualDialog(TWindow* parent, TConfig* config, const char* message, int* zlocation,
                TResId resId = kManualDialogResource, TModule* module = nullptr);
  ~TManualDialog() override;

  void SetupWindow() override;
  void CloseWindow(int result = IDCANCEL) override;

 protected:
  void EvContinue() { CloseWindow(kManualContinue); }
  void EvSkip() { CloseWindow(kManualSkip); }
  void EvAbort() { CloseWindow(kManualAbort); }
  void EvEnd() { CloseWindow(kManualEnd); }
  LRESULT EvIndicators(WPARAM, LPARAM indicators);
  void EvMove(TPoint& clientOrigin);

  bool bSetupWindow = false;
  TConfig* Config;
  std::string Message;
  int* ZLocation;
  TDblEdit* ZEdit;
  HBITMAP Lamps[4] = {};

  DECLARE_RESPONSE_TABLE(TManualDialog);
};
