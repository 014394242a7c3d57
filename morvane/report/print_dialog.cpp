/*
 * Lets the user edit the stored print settings. They travel from the configuration into PrintData,
 * from there into the transfer record and then the controls, and back the same way when the dialog
 * closes. SetupWindow makes the first trip and CloseWindow the second. In between, EvCurrent greys
 * out the frame range while only the current frame is to be printed.
 */
#include "morvane/report/print_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/records/ranges_output.h"
#include "platform/owl/check_box.h"
#include "platform/owl/printer.h"
#include "platform/owl/static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win/window_state.h"

// clang-format off
DEFINE_RESPONSE_TABLE1(PrintDialog, TTDialog)
  EV_COMMAND(kPrintCurrentOnly, EvCurrent),
  EV_COMMAND(kPrintSetupButton, EvBnPrintSetup),
END_RESPONSE_TABLE;
// clang-format on

namespace {

// A frame count field: the edit with its range and its spin beside it.
void MakeFrameField(TWindow* dialog, int editId, int spinId, int min, int max) {
  // The text size of 8 matches the char[8] fields of PrintDialogXfer, so 7 characters and a
  // terminator fit; a longer text here would need a larger record.
  auto* edit = new TIntEdit(dialog, editId, spinId, 8);
  edit->SetFocus(true);
  edit->SetValidator(new TIntValidator(min, max));
  new TIntSpin(dialog, spinId, 1, min, max, edit, false);
}

}  // namespace

PrintDialog::PrintDialog(TWindow* parent, TPrinter* printer, TConfig* config, TResId resId, TModule* module)
    : TTDialog(parent, config, resId, module), Printer(printer) {
  // The order of creation has to follow PrintDialogXfer: these five boxes match its first five
  // 16-bit fields, 10 bytes in all, which is why StartFrame sits at offset 10. The dark background
  // box comes last, like its field.
  for (const int id : {kPrintM2Plot, kPrintM2Results, kPrintResults, kPrintBeamImage, kPrintCurrentOnly})
    new TCheckBox(this, id);
  MakeFrameField(this, kPrintStartFrame, kPrintStartSpin, PrintRange.StartFrame.MIN, PrintRange.StartFrame.MAX);
  MakeFrameField(this, kPrintNumberFrames, kPrintNumberSpin, PrintRange.NumberFrames.MIN, PrintRange.NumberFrames.MAX);
  new TStatic(this, kPrintStartLabel);
  new TStatic(this, kPrintNumberLabel);
  new TCheckBox(this, kPrintDarkBackground);
  PrintDialogData = {};
  SetTransferBuffer(&PrintDialogData);
}

void PrintDialog::SetupWindow() {
  TDialog::SetupWindow();
  PrintData = Config->GetPrintData();
  PrintDialogXfer& x = PrintDialogData;
  x.PrintM2Plot = PrintData.PrintM2Plot ? 1 : 0;
  x.PrintM2Results = PrintData.PrintM2Results ? 1 : 0;
  x.PrintResults = PrintData.PrintResults ? 1 : 0;
  x.PrintBeamImage = PrintData.PrintBeamImage ? 1 : 0;
  x.CurrentOnly = PrintData.CurrentOnly ? 1 : 0;
  std::snprintf(x.StartFrame, sizeof x.StartFrame, "%d", static_cast<int>(PrintData.StartFrame));
  std::snprintf(x.NumberFrames, sizeof x.NumberFrames, "%d", static_cast<int>(PrintData.NumberFrames));
  x.DarkBackground = PrintData.DarkBackground ? 1 : 0;
  // The record has only now been filled, so it is sent to the controls explicitly. EvCurrent must
  // follow, because it reads the box's state from the window and not from the record.
  TransferData(tdSetData);
  EvCurrent();
}

void PrintDialog::EvCurrent() {
  // The handler also serves as the initial set-up, so it looks at the box itself and not at what
  // was clicked.
  const bool enable = IsDlgButtonChecked(HWindow, kPrintCurrentOnly) == BST_UNCHECKED;
  for (const int id :
       {kPrintStartLabel, kPrintNumberLabel, kPrintStartFrame, kPrintNumberFrames, kPrintStartSpin, kPrintNumberSpin})
    ::EnableWindow(GetDlgItem(id), enable ? TRUE : FALSE);
}

void PrintDialog::EvBnPrintSetup() {
  if (Printer) {
    Printer->Setup(this);
  } else {
    ::MessageBox(HWindow, "No default printer is defined.", "Printer Setup", MB_OK | MB_ICONSTOP);
  }
}

void PrintDialog::CloseWindow(int retValue) {
  // A refused close returns before anything is stored, so the configuration stays as it was.
  if (!CanClose()) return;
  TDialog::CloseWindow(retValue);
  // PrintData still holds the copy read in SetupWindow, so a setting without a control here goes
  // back unchanged. The record is copied whatever retValue is.
  const PrintDialogXfer& x = PrintDialogData;
  PrintData.PrintM2Plot = x.PrintM2Plot != 0;
  PrintData.PrintM2Results = x.PrintM2Results != 0;
  PrintData.PrintResults = x.PrintResults != 0;
  PrintData.PrintBeamImage = x.PrintBeamImage != 0;
  PrintData.CurrentOnly = x.CurrentOnly != 0;
  // Text without a leading number gives 0, which for NumberFrames means the whole ring.
  PrintData.StartFrame = static_cast<std::int32_t>(std::strtol(x.StartFrame, nullptr, 10));
  PrintData.NumberFrames = static_cast<std::int32_t>(std::strtol(x.NumberFrames, nullptr, 10));
  PrintData.DarkBackground = x.DarkBackground != 0;
  Config->SetPrintData(PrintData);
}
