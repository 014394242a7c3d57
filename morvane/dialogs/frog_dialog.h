// FROGDialog: "Save FROG As...", the FROG file of the current frame: its
// name, whether it gets the header line, and the header's delay increment,
// wavelength increment and centre wavelength. The delay and wavelength point
// counts are the current frame's width and height, shown only. OK checks the
// file the export will write (the name with the extension ".frg"), asks once
// before it is replaced and stores the settings; the FROG command's export
// then replaces it without asking again. Cancel stores nothing.
//
//   RegisterFROGDialog();                    // once: the template
//   FROGDialog dialog(frame, config);
//   if (dialog.Execute() == IDOK) ...        // the export replaces the file
#pragma once

#include <cstdint>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_output.h"

inline constexpr int kFROGResource = 11500;

class FROGDialog : public TTDialog {
 public:
  FROGDialog(TWindow* parent, TConfig* config, TResId resId = kFROGResource, TModule* module = nullptr);
  ~FROGDialog() override;

  void SetupWindow() override;
  bool CanClose() override;

 protected:
  void EvFROGFile();
  void EvUseHeaderInfo();

  FROGStruct FROG{};
  bool BuildFailed = false;

  // In the order the controls are made.
  struct FROGDialogXfer {
    char FROGFileName[260];
    std::uint16_t UseHeaderInfo;
    char DelayPoints[16];
    char WavelengthPoints[16];
    char DelayIncrement[16];
    char WavelengthIncrement[16];
    char CenterWavelength[16];
  } FROGDialogData{};

  DECLARE_RESPONSE_TABLE(FROGDialog);
};

// Registers template 11500 with the program's module.
void RegisterFROGDialog();
