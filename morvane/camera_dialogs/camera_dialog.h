// CameraDialog: "Camera", the choice of camera among the camera files of
// the camera folder, its buffer resolution, sync source, pixel bits, pixel
// scale and gamma, the frame store's size in kilobytes or frames, and through
// "Advanced..." the chosen camera's special settings. It works on copies and
// stores the camera and special records through the configuration's setters
// only on OK and while no run is going on. "Save CAM..." writes the settings
// as a camera file of their own.
//
//   CameraDialog dialog(frame, config, config->GetUnits());
//   dialog.Execute();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_acquisition.h"
#include "platform/owl/list_data.h"

class TComboBox;
class TDblEdit;
class TIntEdit;

namespace morvane {
class UnitsServices;
struct ProcessState;
ProcessState SaveProcessState();
void RestoreProcessState(const ProcessState& state);
}  // namespace morvane

inline constexpr int kCameraResource = 12000;

// One camera of the list: the first is the current camera, every other one a
// camera file.
struct CameraListEntry {
  CameraStruct Camera;
  CameraSpecialStruct CameraSpecial;
  // The file it was read from, as the folder spells it (the list shows the
  // name upper-cased); empty for the current camera.
  std::string File;
};

class CameraDialog : public TTDialog {
 public:
  // `totalMemory` stands for the machine's physical memory in bytes; without
  // it the operating system's figure is read.
  CameraDialog(TWindow* parent, TConfig* config, morvane::UnitsServices* units, TResId resourceId = kCameraResource,
               TModule* module = nullptr, std::optional<std::uint64_t> totalMemory = std::nullopt);
  ~CameraDialog() override;

  void SetupWindow() override;
  bool CanClose() override;
  void CloseWindow(int retVal = IDCANCEL) override;

  // The process's any-camera flag, from the registry value "AnyCamera".
  static bool GetAnyCamera() { return AnyCamera; }

 protected:
  void LoadDialog(CameraStruct* camera, CameraSpecialStruct* special);
  void BuildCameraList();
  void FillCameraList();
  void SelectCamera(bool reload);
  CameraListEntry& SelectedEntry();
  void DisableAlways();
  void DisableRunning(bool running);
  void UpdateText();
  void UpdateBufferSize();
  void UpdateNumberFrames();
  // Reads the controls into `Camera` as OK does.
  void ReadControls();
  std::string SelectedCameraName();
  std::string CameraFolder() const;
  std::string InitialFolder() const;

  void EvSelectCamera() { SelectCamera(true); }
  void EvSelectSyncSource();
  void EvCAMPath();
  void EvSaveCAM();
  void EvSpecialSettings();
  bool EvSpin(TNmUpDown& notify);
  using TTDialog::Transfer;  // the window's own, beside the dialog's
  void Transfer(TTransferDirection direction);

  std::uint64_t TotalMemory;
  std::int64_t FrameBytes;
  CameraStruct Camera;
  CameraSpecialStruct CameraSpecial;
  morvane::UnitsServices* Units;
  bool BuildFailed = false;

  // In the order the controls are made.
  struct CameraDialogXfer {
    TComboBoxData CameraList;
    TComboBoxData Resolution;
    char FrameBufferSize[8];
    char NumberFrames[8];
    TComboBoxData SyncSource;
    char PixelBits[8];
    char PixelHScale[16];
    char PixelVScale[16];
    TComboBoxData PixelUnits;
    char Gamma[16];
  } Xfer{};

  std::vector<CameraListEntry> CameraList;

  TComboBox* CameraBox = nullptr;
  TComboBox* ResolutionList = nullptr;
  TIntEdit* BufferSize = nullptr;
  TIntEdit* Frames = nullptr;
  TComboBox* SyncSourceList = nullptr;
  TIntEdit* PixelBits = nullptr;
  TDblEdit* HScale = nullptr;
  TDblEdit* VScale = nullptr;
  TComboBox* PixelUnitsList = nullptr;
  TDblEdit* Gamma = nullptr;

  static bool AnyCamera;
  // The list of process-wide state keeps and restores the flag.
  friend morvane::ProcessState morvane::SaveProcessState();
  friend void morvane::RestoreProcessState(const morvane::ProcessState& state);

  DECLARE_RESPONSE_TABLE(CameraDialog);
};

// The templates of the camera, special camera settings and capture dialogs.
void RegisterCameraDialogs();
