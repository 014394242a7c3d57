// LoadSaveDialog: "Load Data from File" (21000) or "Save Data to File"
// (21200), the frame file to load every record from or to save every stored
// frame into. The load form counts the file's records as the name is typed.
// OK gives a name without extension the board's data-file extension (".BP"
// and the hundreds digit of the frame grabber's model), has the configuration
// check the file (a refused file keeps the dialog open) and stores the
// load/save settings; Cancel stores nothing.
//
//   RegisterLoadSaveDialogs();               // once: both templates
//   LoadSaveDialog dialog(frame, config, kLoadResource);
//   if (dialog.Execute() == IDOK) frames->Load(config->GetLoadSave());
#pragma once

#include <string>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_output.h"

inline constexpr int kLoadResource = 21000;
inline constexpr int kSaveResource = 21200;

class LoadSaveDialog : public TTDialog {
 public:
  LoadSaveDialog(TWindow* parent, TConfig* config, TResId resId, TModule* module = nullptr);
  ~LoadSaveDialog() override;

  void SetupWindow() override;
  bool CanClose() override;
  void CloseWindow(int result = IDCANCEL) override;

  // ".BP" and the hundreds digit of the frame grabber's model code.
  std::string DataExtension() const;

 protected:
  void EvLoadFile();
  void EvRecords();
  bool IsLoad() const { return !ResId.IsString() && ResId.GetInt() == kLoadResource; }

  TResId ResId;
  LoadSaveStruct LoadSave{};
  TStatic* Records = nullptr;
  bool Created = false;
  bool BuildFailed = false;

  struct LoadSaveDialogXfer {
    char FileName[260];
    char StartFrame[8];
    char NumberRecords[8];
    char StartRecord[8];
  } LoadSaveDialogData{};

  DECLARE_RESPONSE_TABLE(LoadSaveDialog);
};

// Registers templates 21000 and 21200 with the program's module.
void RegisterLoadSaveDialogs();
