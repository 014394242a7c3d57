// ExportDialog: "Export Image", the settings of a frame export: the base
// path, the M2 plot switch, the frames switch with the first frame and the
// number of frames (0: the whole ring), and the bitmap, comma and space
// formats. It opens at the current frame, not the stored start frame. OK
// checks the path and stores the settings; the FROG, cursor and sums switches
// keep their stored values; Cancel stores nothing.
//
//   RegisterExportDialog();                  // once: the template
//   ExportDialog dialog(frame, config);
//   if (dialog.Execute() == IDOK) ...        // the export reads the settings
#pragma once

#include <cstdint>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_output.h"

inline constexpr int kExportResource = 21400;

class ExportDialog : public TTDialog {
 public:
  ExportDialog(TWindow* parent, TConfig* config, TResId resId = kExportResource, TModule* module = nullptr);
  ~ExportDialog() override;

  void SetupWindow() override;
  bool CanClose() override;
  void CloseWindow(int result = IDCANCEL) override;

 protected:
  void EvCheckBox();
  void EvExportFile();

  ExportStruct Export{};
  bool BuildFailed = false;

  // In the order the controls are made.
  struct ExportDialogXfer {
    char ExportFileName[260];
    std::uint16_t ExportPlot;
    std::uint16_t ExportData;
    char StartFrame[8];
    char NumberFrames[8];
    std::uint16_t BMP;
    std::uint16_t AsciiComma;
    std::uint16_t AsciiSpace;
  } ExportDialogData{};

  DECLARE_RESPONSE_TABLE(ExportDialog);
};

// Registers template 21400 with the program's module.
void RegisterExportDialog();
