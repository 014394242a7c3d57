// CaptureDialog: "Capture", the current camera input's video gain and
// shutter, the trigger (type, output, delay, polarity, interval) and frame
// and results averaging. The gain factor is stored with the board's gain
// value computed from it. OK stores the capture record (and the camera
// record as it was) through the configuration's setters, unless a run is
// going on; Cancel stores nothing.
//
//   CaptureDialog dialog(frame, config);
//   dialog.Execute();
#pragma once

#include <cstdint>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_acquisition.h"
#include "platform/owl/list_data.h"

class TComboBox;

inline constexpr int kCaptureResource = 13000;

class CaptureDialog : public TTDialog {
 public:
  CaptureDialog(TWindow* parent, TConfig* config, TResId resourceId = kCaptureResource, TModule* module = nullptr);
  ~CaptureDialog() override;

  void SetupWindow() override;
  void CloseWindow(int retVal = IDCANCEL) override;

 protected:
  void EvSelectTriggerType();
  void EvAverage();
  void EvResults();
  void DisableRunning();
  using TTDialog::Transfer;  // the window's own, beside the dialog's
  void Transfer(TTransferDirection direction);

  CameraStruct Camera{};
  CaptureStruct Capture{};
  bool BuildFailed = false;

  // In the order the controls are made.
  struct CaptureDialogXfer {
    char VideoGain[16];
    TComboBoxData Shutter;
    TComboBoxData TriggerType;
    TComboBoxData TriggerOut;
    std::uint16_t TriggerOutDelay;
    TComboBoxData Polarity;
    char Interval[8];
    std::uint16_t Average;
    char AverageFrames[8];
    std::uint16_t Results;
    char ResultsFrames[8];
  } Xfer{};

  TComboBox* TriggerType = nullptr;
  TComboBox* Polarity = nullptr;

  DECLARE_RESPONSE_TABLE(CaptureDialog);
};
