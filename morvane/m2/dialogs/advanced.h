// M2Advanced: "Advanced M2 Setup", the table calibration (fixture, lens and
// camera offsets, in millimetres on screen and motor steps in the record),
// the motor controller's constants and the neutral densities of the two
// filter wheels. It edits the caller's M2Struct in place, and only on OK;
// a changed calibration or translation rate asks first, since the table
// must then be recalibrated.
//
//   M2Advanced advanced(this, Config, &m2);
//   if (advanced.Execute() == IDOK) m2.ZCal = m2.ZFix + m2.ZLens + m2.ZCam;
#pragma once

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_m2.h"

class TDblEdit;
class TIntEdit;

inline constexpr int kM2AdvancedResource = 17100;

class M2Advanced : public TTDialog {
 public:
  M2Advanced(TWindow* parent, TConfig* config, M2Struct* m2, TResId resourceId = kM2AdvancedResource,
             TModule* module = nullptr);
  ~M2Advanced() override;

  void SetupWindow() override;
  bool CanClose() override;
  void CloseWindow(int retVal = IDCANCEL) override;

 protected:
  // The translation table's controller type, -1 without one.
  int MotorType() const;

  M2Struct* m2;
  bool BuildFailed = false;
  struct Xfer {
    char ZFix[16];
    char ZLens[16];
    char ZCam[16];
    char StepsMM[8];
    char StepRate[8];
    char StepsIndex[8];
    char HomeOffset[8];
    char WheelA[8][16];
    char WheelB[8][16];
  } xfer{};
  TDblEdit* ZFix = nullptr;
  TDblEdit* ZLens = nullptr;
  TDblEdit* ZCam = nullptr;
  TIntEdit* StepsMM = nullptr;
  TIntEdit* StepRate = nullptr;
  TIntEdit* StepsIndex = nullptr;
  TIntEdit* HomeOffset = nullptr;
  TDblEdit* Wheel[2][8] = {};
};

// Registers the templates of the M2 dialogs (17000, 17100) with the program's
// module.
void RegisterM2Dialogs();
