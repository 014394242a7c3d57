// CameraSpecialDialog: "Special Camera Settings", one camera's analogue
// interface edited in place: sync and ERC polarity, transfer and scan mode,
// the shutter switch with its eight labels (typed into the label box and
// kept at their places), the first phase-lock-loop value and the camera
// window. OK writes the caller's record; Cancel leaves it as it was. It calls
// no setter of the configuration: its opener, the camera dialog, stores.
//
//   CameraSpecialDialog special(cameraDialog, config, &entry.CameraSpecial);
//   special.Execute();
#pragma once

#include <cstdint>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_acquisition.h"
#include "platform/owl/list_data.h"

class TComboBox;

inline constexpr int kCameraSpecialResource = 12090;

class CameraSpecialDialog : public TTDialog {
 public:
  CameraSpecialDialog(TWindow* parent, TConfig* config, CameraSpecialStruct* record,
                      TResId resourceId = kCameraSpecialResource, TModule* module = nullptr);
  ~CameraSpecialDialog() override;

  void SetupWindow() override;
  void CloseWindow(int retVal = IDCANCEL) override;

 protected:
  void CBNEditupdate();
  void CBNSelchange();
  void CBNKillfocus();
  // An edited label replaces the one at the remembered index.
  void StoreEditedLabel();
  using TTDialog::Transfer;  // the window's own, beside the dialog's
  void Transfer(TTransferDirection direction);

  CameraSpecialStruct* Record;
  bool BuildFailed = false;

  // In the order the controls are made.
  struct CameraSpecialDialogXfer {
    TComboBoxData SyncPolarity;
    TComboBoxData ERCPolarity;
    TComboBoxData TransferMode;
    TComboBoxData ScanMode;
    std::uint16_t Shutter;
    TComboBoxData ShutterLabels;
    char PLL[8];
    char HorizontalStart[8];
    char HorizontalSize[8];
    char VerticalStart[8];
    char VerticalSize[8];
  } Xfer{};

  std::int32_t LabelIndex = 0;
  char LabelText[16] = "";
  bool Edited = false;
  TComboBox* Labels = nullptr;

  DECLARE_RESPONSE_TABLE(CameraSpecialDialog);
};
