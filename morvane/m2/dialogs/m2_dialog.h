// M2Dialog: "M2 Setup", the settings of an M2 measurement (the laser, the
// lens, the table's scan, the capture and width choices, statistics and the
// result options). It works on copies of the M2, camera, computations and
// display records and stores them through the configuration's setters only
// when closed with OK and no run is going on; Cancel drops every change,
// also those of its advanced dialog.
//
//   M2Dialog dialog(frame, config);
//   dialog.Execute();
#pragma once

#include <cstdint>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_acquisition.h"
#include "morvane/records/settings_analysis.h"
#include "morvane/records/settings_m2.h"
#include "platform/owl/list_data.h"

class TComboBox;
class TCheckBox;
class TDblEdit;
class TEdit;
class TIntEdit;

inline constexpr int kM2SetupResource = 17000;

class M2Dialog : public TTDialog {
 public:
  M2Dialog(TWindow* parent, TConfig* config, TResId resourceId = kM2SetupResource, TModule* module = nullptr);
  ~M2Dialog() override;

  void SetupWindow() override;
  bool CanClose() override;
  void CloseWindow(int retVal = IDCANCEL) override;

 protected:
  void EvAdvanced();
  void EvBeamWidthMethod();
  void EvM2Mode();
  void EvResolution();
  void DisableRunning();
  // Moves the record into the controls or back.
  using TTDialog::Transfer;  // the window's own, beside the dialog's
  void Transfer(TTransferDirection direction);
  bool Running() const;

  M2Struct M2;
  CameraStruct Camera;
  ComputationsStruct Computations;
  DisplayStruct Display;
  bool BuildFailed = false;

  // In the order the controls are made.
  struct M2DialogXfer {
    char LaserModel[32];
    char SerialNumber[32];
    char Comment[32];
    char WaveLength[16];
    char FocalLength[16];
    char ZStart[16];
    char ZStop[16];
    char ZStep[16];
    char LaserLocation[16];
    TComboBoxData M2Mode;
    TComboBoxData Resolution;
    TComboBoxData BeamColors;
    TComboBoxData BeamWidthMethod;
    char ClipLow[16];
    char ClipHigh[16];
    char Multiplier[16];
    std::uint16_t Statistics;
    char NumberOfRuns[8];
    std::uint16_t AfterLens;
    std::uint16_t KDisplay;
    std::uint16_t FittedDivergence;
    std::uint16_t OutlierRemove;
    std::uint16_t BoundaryConstraint;
  } Xfer{};

  TDblEdit* ZStart = nullptr;
  TDblEdit* ZStop = nullptr;
  TComboBox* M2Mode = nullptr;
  TComboBox* Resolution = nullptr;
  TComboBox* BeamWidthMethod = nullptr;
  TDblEdit* ClipLow = nullptr;
  TDblEdit* ClipHigh = nullptr;
  TDblEdit* Multiplier = nullptr;

  DECLARE_RESPONSE_TABLE(M2Dialog);
};
