// PrintDialog ("PRINT", resource 22200): what a print holds (the M2 plot and
// results, the frames' results and beam images), which frames (the current
// one only, or a count from a start frame; 0 frames: the whole ring) and
// whether the 2-D image keeps its dark background. OK stores the print
// settings in the configuration; Print Setup... runs the printer's set-up.
//
//   PrintDialog dialog(frame, printer, config, kPrintDialogResource);
//   if (dialog.Execute() == IDOK) print(config->GetPrintData());
#pragma once

#include <cstddef>
#include <cstdint>

#include "morvane/controls/dialogs.h"
#include "morvane/records/settings_output.h"

class TPrinter;

inline constexpr int kPrintM2Plot = 22201;
inline constexpr int kPrintM2Results = 22202;
inline constexpr int kPrintResults = 22203;
inline constexpr int kPrintBeamImage = 22204;
inline constexpr int kPrintCurrentOnly = 22205;
inline constexpr int kPrintStartFrame = 22206;
inline constexpr int kPrintStartSpin = 22207;
inline constexpr int kPrintStartLabel = 22208;
inline constexpr int kPrintNumberFrames = 22209;
inline constexpr int kPrintNumberSpin = 22210;
inline constexpr int kPrintNumberLabel = 22211;
inline constexpr int kPrintDarkBackground = 22212;
inline constexpr int kPrintSetupButton = 22220;
inline constexpr int kPrintDialogResourceId = 22200;

// The controls' transfer record, in the order the controls are made.
struct PrintDialogXfer {
  std::uint16_t PrintM2Plot;
  std::uint16_t PrintM2Results;
  std::uint16_t PrintResults;
  std::uint16_t PrintBeamImage;
  std::uint16_t CurrentOnly;
  char StartFrame[8];
  char NumberFrames[8];
  std::uint16_t DarkBackground;
};
static_assert(sizeof(PrintDialogXfer) == 28);
static_assert(offsetof(PrintDialogXfer, StartFrame) == 10);
static_assert(offsetof(PrintDialogXfer, NumberFrames) == 18);
static_assert(offsetof(PrintDialogXfer, DarkBackground) == 26);

class PrintDialog : public TTDialog {
 public:
  PrintDialog(TWindow* parent, TPrinter* printer, TConfig* config, TResId resId, TModule* module = nullptr);

  void SetupWindow() override;
  void CloseWindow(int retValue = IDCANCEL) override;

 protected:
  void EvCurrent();
  void EvBnPrintSetup();

  TPrinter* Printer;
  PrintStruct PrintData{};
  PrintDialogXfer PrintDialogData{};

  DECLARE_RESPONSE_TABLE(PrintDialog);
};
