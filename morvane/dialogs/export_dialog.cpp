/*
 * Lets the user edit the stored export settings and hands them back on an accepted close. Values
 * travel from Config into the Export copy, then as text and check states into the transfer record,
 * and on to the controls; closing runs the path backwards. The handlers refresh the record from
 * the controls before reading it.
 */
#include "morvane/dialogs/export_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/dialogs/browse.h"
#include "morvane/dialogs/file_paths.h"
#include "morvane/frame_files/data_file.h"
#include "platform/owl/check_box.h"
#include "platform/owl/edit.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr int kBrowse = 21401, kFileName = 21402, kPlot = 21403, kData = 21404;
constexpr int kStart = 21006, kStartSpin = 21007, kCount = 21405, kCountSpin = 21406;
constexpr int kBMP = 21407, kComma = 21408, kSpace = 21409;

constexpr char kFilter[] = "Export Image|*.bmp;*.cma;*.spc;*.cur|All Files (*.*)|*.*|";
constexpr char kOutOfMemory[] = "Not enough memory for the dialog.";

std::uint16_t Check(bool on) { return on ? BF_CHECKED : BF_UNCHECKED; }

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(ExportDialog, TTDialog)
  EV_BN_CLICKED(kData, EvCheckBox),
  EV_BN_CLICKED(kBrowse, EvExportFile),
END_RESPONSE_TABLE;
// clang-format on

ExportDialog::ExportDialog(TWindow* parent, TConfig* config, TResId resId, TModule* module)
    : TTDialog(parent, config, resId, module) {
  const int ring = config->GetMaxNumberFrames();
  try {
    // The transfer walks the children in the order they were created, so this order must follow
    // the fields of ExportDialogXfer. The parent window owns the children and deletes them.
    new TEdit(this, kFileName, sizeof ExportDialogData.ExportFileName);
    new TCheckBox(this, kPlot);
    new TCheckBox(this, kData);
    auto* start = new TIntEdit(this, kStart, kStartSpin, sizeof ExportDialogData.StartFrame);
    // Start frames count from 1, while a frame count of 0 is allowed. Each spin repeats the limits
    // of its field's validator, so the two must be changed together.
    start->SetValidator(new TIntValidator(1, ring));
    new TIntSpin(this, kStartSpin, 1, 1, ring, start);
    auto* count = new TIntEdit(this, kCount, kCountSpin, sizeof ExportDialogData.NumberFrames);
    count->SetValidator(new TIntValidator(0, ring));
    new TIntSpin(this, kCountSpin, 1, 0, ring, count);
    new TCheckBox(this, kBMP);
    new TCheckBox(this, kComma);
    new TCheckBox(this, kSpace);
  } catch (const std::bad_alloc&) {
    // A constructor has no result to return, so this flag carries the failure to SetupWindow,
    // which then cancels the dialog.
    BuildFailed = true;
    ::MessageBox(nullptr, kOutOfMemory, "Export Image", MB_OK | MB_ICONSTOP);
  }
  SetTransferBuffer(&ExportDialogData);
}

ExportDialog::~ExportDialog() { Destroy(IDCANCEL); }

void ExportDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    // Posted rather than sent, so the cancel is handled only after this setup has returned.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  Export = Config->GetExport();
  ExportDialogXfer& x = ExportDialogData;
  std::snprintf(x.ExportFileName, sizeof x.ExportFileName, "%s", Export.ExportFileName);
  x.ExportPlot = Check(Export.ExportPlot);
  x.ExportData = Check(Export.ExportData);
  // The current frame, whatever start was stored last time.
  std::snprintf(x.StartFrame, sizeof x.StartFrame, "%d", Config->GetCurrentFrame());
  std::snprintf(x.NumberFrames, sizeof x.NumberFrames, "%d", +Export.NumberFrames);
  x.BMP = Check(Export.BMP);
  x.AsciiComma = Check(Export.AsciiComma);
  x.AsciiSpace = Check(Export.AsciiSpace);
  // The record must be complete before this call. EvCheckBox has to follow it, since it reads the
  // controls back and would otherwise overwrite the record with their initial state.
  TransferData(tdSetData);
  EvCheckBox();
}

void ExportDialog::EvCheckBox() {
  TransferData(tdGetData);
  // The file name and plot box are left out of the switching. Disabling a control keeps its
  // contents, so the values are still there when the data box is checked again.
  const bool on = ExportDialogData.ExportData == BF_CHECKED;
  for (const int id : {kStart, kStartSpin, kCount, kCountSpin, kBMP, kComma, kSpace})
    ::EnableWindow(GetDlgItem(id), on ? TRUE : FALSE);
}

void ExportDialog::EvExportFile() {
  TransferData(tdGetData);
  const std::string path = ExportDialogData.ExportFileName;
  morvane::dialogs::Browse request(OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, kFilter, path);
  request.title = "Select the Export File Name";
  request.caption = "Export Image";
  // The chosen path goes to the control alone; the record takes it up at the next tdGetData, in
  // CanClose at the latest.
  if (const auto chosen = morvane::dialogs::BrowseForFile(*this, request))
    ::SetDlgItemText(GetHandle(), kFileName, chosen->c_str());
}

bool ExportDialog::CanClose() {
  if (!TTDialog::CanClose()) return false;
  TransferData(tdGetData);
  const std::string path = ExportDialogData.ExportFileName;
  DWORD error = 0;
  const morvane::dialogs::PathCheck check = morvane::dialogs::CheckPath(path, &error);
  switch (check) {
    case morvane::dialogs::PathCheck::kExists:  // the export asks about it
    case morvane::dialogs::PathCheck::kNew:
      return true;
    case morvane::dialogs::PathCheck::kOther:
      // Only this case uses the error code that CheckPath was given room for; the other refusals
      // take their words from PathRefusal.
      Config->QuorveldMessageBox(morvane::SystemErrorText(error).c_str(), path.c_str(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    default:
      break;
  }
  MessageBox(morvane::dialogs::PathRefusal(check), path.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void ExportDialog::CloseWindow(int result) {
  if (!CanClose()) return;
  // CanClose has just refreshed the record, so the values below come from it and no longer need
  // the controls, which go away with the window. Config sees the edits only in the final
  // SetExport.
  Destroy(result);
  const ExportDialogXfer& x = ExportDialogData;
  std::snprintf(Export.ExportFileName, sizeof Export.ExportFileName, "%s", x.ExportFileName);
  Export.ExportPlot = x.ExportPlot == BF_CHECKED;
  Export.ExportData = x.ExportData == BF_CHECKED;
  Export.StartFrame = std::atoi(x.StartFrame);
  Export.NumberFrames = std::atoi(x.NumberFrames);
  Export.BMP = x.BMP == BF_CHECKED;
  Export.AsciiComma = x.AsciiComma == BF_CHECKED;
  Export.AsciiSpace = x.AsciiSpace == BF_CHECKED;
  Config->SetExport(Export);
}
