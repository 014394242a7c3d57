/*
 * Edits the FROG settings through a transfer buffer. The constructor makes the controls in the
 * order of the buffer's fields, SetupWindow fills the buffer from the configuration and the
 * current frame and sends it to the window, and the button handlers read it back before they act.
 * CanClose checks the name the export will write and then stores the settings, so a refusal or a
 * "No" leaves the configuration as it was.
 */
#include "morvane/dialogs/frog_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/dialogs/browse.h"
#include "morvane/dialogs/file_paths.h"
#include "morvane/lib/number_text.h"
#include "morvane/output/file_names.h"
#include "morvane/records/ranges_output.h"
#include "platform/owl/check_box.h"
#include "platform/owl/edit.h"
#include "platform/owl/open_save_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

// These ids must match the items of the FROG template in templates.cpp. The spin ids have no item
// there.
constexpr int kFrogFileName = 21001, kFrogBrowse = 21008, kUseHeader = 11501;
constexpr int kDelayPoints = 11502, kDelayPointsSpin = 11503;
constexpr int kWavelengthPoints = 11504, kWavelengthPointsSpin = 11505;
constexpr int kDelay = 11506, kDelaySpin = 11507;
constexpr int kWavelength = 11508, kWavelengthSpin = 11509;
constexpr int kCenter = 11510, kCenterSpin = 11511;

constexpr char kFrogFilter[] = "FROG|*.frg|All Files (*.*)|*.*|";
constexpr char kFrogOutOfMemory[] = "Not enough memory for the dialog.";

// A value edit with its validator and spin, bounds from the FROG ranges.
void ValueField(TWindow* dialog, int id, int spinId, const Range<double>& range) {
  // The limit of 16 matches the char[16] fields of the buffer. The edit and the spin get the same
  // bounds, so typing and stepping cannot reach different ranges. Neither pointer is kept, as the
  // parent window owns its child controls.
  auto* edit = new TDblEdit(dialog, id, spinId, 16, 0);
  edit->SetValidator(new TDoubleValidator(range.MIN, range.MAX));
  new TDblSpin(dialog, spinId, 1.0, range.MIN, range.MAX, edit, true);
}

// "pulse" becomes "pulse.FRG", while "pulse.dat" keeps its own extension.
std::string WithFROGExtension(std::string path) {
  if (!morvane::dialogs::HasExtension(path)) path += ".FRG";
  return path;
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(FROGDialog, TTDialog)
  EV_BN_CLICKED(kFrogBrowse, EvFROGFile),
  EV_BN_CLICKED(kUseHeader, EvUseHeaderInfo),
END_RESPONSE_TABLE;
// clang-format on

FROGDialog::FROGDialog(TWindow* parent, TConfig* config, TResId resId, TModule* module)
    : TTDialog(parent, config, resId, module) {
  // The transfer runs through the controls in creation order, so a control added or moved here
  // needs the same change in FROGDialogXfer, or the later fields are read from the wrong place.
  try {
    new TEdit(this, kFrogFileName, sizeof FROGDialogData.FROGFileName);
    new TCheckBox(this, kUseHeader);
    // Shown only: no spin is made for them.
    new TIntEdit(this, kDelayPoints, kDelayPointsSpin, 16);
    new TIntEdit(this, kWavelengthPoints, kWavelengthPointsSpin, 16);
    ValueField(this, kDelay, kDelaySpin, FROGRange.DelayIncrement);
    ValueField(this, kWavelength, kWavelengthSpin, FROGRange.WavelengthIncrement);
    ValueField(this, kCenter, kCenterSpin, FROGRange.CenterWavelength);
  } catch (const std::bad_alloc&) {
    BuildFailed = true;
    ::MessageBox(nullptr, kFrogOutOfMemory, "Save FROG As...", MB_OK | MB_ICONSTOP);
  }
  SetTransferBuffer(&FROGDialogData);
}

// The window goes while the transfer buffer still exists; by the time the base destructor runs,
// the members of this class are gone.
FROGDialog::~FROGDialog() { Destroy(IDCANCEL); }

void FROGDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    // Posted rather than called, so that the setup returns before the dialog is cancelled.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // A working copy: the handlers leave it alone, and CanClose writes to it after its checks.
  FROG = Config->GetFROG();
  FROGDialogXfer& x = FROGDialogData;
  std::snprintf(x.FROGFileName, sizeof x.FROGFileName, "%s", FROG.FROGFileName);
  x.UseHeaderInfo = FROG.UseHeaderInfo ? BF_CHECKED : BF_UNCHECKED;
  // Without a frame buffer or a header for the current frame the size stays 0 by 0, and both point
  // counts show 0.
  POINT size{0, 0};
  if (morvane::FrameBufferServices* frames = Config->GetFrameBuffer()) {
    // The header is packed: the size is copied, not bound.
    if (const ZEVHeader* header = frames->GetInfo(Config->GetCurrentFrame()))
      std::memcpy(&size, &header->Capture.CaptureSize, sizeof size);
  }
  std::snprintf(x.DelayPoints, sizeof x.DelayPoints, "%ld", static_cast<long>(size.x));
  std::snprintf(x.WavelengthPoints, sizeof x.WavelengthPoints, "%ld", static_cast<long>(size.y));
  EngNotation(FROG.DelayIncrement, x.DelayIncrement);
  EngNotation(FROG.WavelengthIncrement, x.WavelengthIncrement);
  EngNotation(FROG.CenterWavelength, x.CenterWavelength);
  TransferData(tdSetData);
  ::EnableWindow(GetDlgItem(kDelayPoints), FALSE);
  ::EnableWindow(GetDlgItem(kWavelengthPoints), FALSE);
  // Sets the first enabled state from the check box that was just filled.
  EvUseHeaderInfo();
}

// Runs on each click and once from SetupWindow. It enables the three value edits with their spins
// only while the header is wanted; their values stay in the buffer either way.
void FROGDialog::EvUseHeaderInfo() {
  TransferData(tdGetData);
  const BOOL on = FROGDialogData.UseHeaderInfo == BF_CHECKED ? TRUE : FALSE;
  for (const int id : {kDelay, kDelaySpin, kWavelength, kWavelengthSpin, kCenter, kCenterSpin})
    ::EnableWindow(GetDlgItem(id), on);
}

// Reads the controls first because the closing transfer rewrites them all; without it, increments
// typed before browsing would be lost.
void FROGDialog::EvFROGFile() {
  TransferData(tdGetData);
  const std::string path = FROGDialogData.FROGFileName;
  morvane::dialogs::Browse request(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFrogFilter, path);
  request.title = "Select the FROG File Name";
  request.caption = "Save FROG As...";
  if (const auto chosen = morvane::dialogs::BrowseForFile(*this, request)) {
    std::snprintf(FROGDialogData.FROGFileName, sizeof FROGDialogData.FROGFileName, "%s",
                  WithFROGExtension(*chosen).c_str());
    TransferData(tdSetData);
  }
}

bool FROGDialog::CanClose() {
  if (!TTDialog::CanClose()) return false;
  TransferData(tdGetData);
  const std::string path = WithFROGExtension(FROGDialogData.FROGFileName);
  // The question is about the file the export writes: the export gives the
  // name its own extension.
  const std::string written = morvane::output::MakeFileName(path, morvane::output::kExportFROG, 0, false);
  // A new file, or an existing one the user agrees to replace, leaves `refusal` null and goes on
  // to the storing below.
  const morvane::dialogs::PathCheck check = morvane::dialogs::CheckPath(written);
  const char* refusal = morvane::dialogs::PathRefusal(check);
  if (check == morvane::dialogs::PathCheck::kOther) refusal = "File error.";
  if (check == morvane::dialogs::PathCheck::kExists && MessageBox("The file already exists.  Do you want to overwrite?",
                                                                  written.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (refusal) {
    MessageBox(refusal, written.c_str(), MB_OK | MB_ICONSTOP);
    return false;
  }
  // Stores the name as typed, plus any added extension, and not `written`, which the export
  // derives again.
  std::snprintf(FROG.FROGFileName, sizeof FROG.FROGFileName, "%s", path.c_str());
  FROG.UseHeaderInfo = FROGDialogData.UseHeaderInfo == BF_CHECKED;
  // atof reads the leading number and gives 0 for text that has none.
  FROG.DelayIncrement = std::atof(FROGDialogData.DelayIncrement);
  FROG.WavelengthIncrement = std::atof(FROGDialogData.WavelengthIncrement);
  FROG.CenterWavelength = std::atof(FROGDialogData.CenterWavelength);
  Config->SetFROG(FROG);
  return true;
}
