/*
 * Moves printer choices between a lasting record and the global memory blocks of the platform's
 * print dialog. Run fills the blocks with Give, shows the dialog or asks for the default printer,
 * reads the answer with Take and then frees the blocks. A cancelled or failed call changes only
 * the record's Error.
 */
#include "platform/owl/print_dialog.h"

#include <cstring>

#include "platform/ui/command_ids.h"
#include "platform/win/global_memory.h"

TPrintDialog::TData::TData() = default;

void TPrintDialog::TData::Take(const PRINTDLG& pd) {
  Flags = pd.Flags;
  FromPage = pd.nFromPage;
  ToPage = pd.nToPage;
  Copies = pd.nCopies;
  // A missing or too small block leaves the earlier settings in place.
  if (pd.hDevMode && GlobalSize(pd.hDevMode) >= sizeof(DEVMODE)) {
    DevMode.assign(1, *static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode)));
    GlobalUnlock(pd.hDevMode);
  }
  if (pd.hDevNames && GlobalSize(pd.hDevNames) >= sizeof(DEVNAMES)) {
    const std::size_t size = GlobalSize(pd.hDevNames);
    const auto* block = static_cast<const char*>(GlobalLock(pd.hDevNames));
    DEVNAMES names{};
    std::memcpy(&names, block, sizeof names);
    // The offsets count characters from the start of the block. An offset past the end gives an
    // empty string, and the length is bounded by what remains, so a missing terminator cannot lead
    // the read outside.
    const auto text = [&](WORD offset) {
      return offset < size ? std::string(block + offset, strnlen(block + offset, size - offset)) : std::string();
    };
    Driver = text(names.wDriverOffset);
    Device = text(names.wDeviceOffset);
    Output = text(names.wOutputOffset);
    GlobalUnlock(pd.hDevNames);
  }
}

void TPrintDialog::TData::Give(PRINTDLG& pd) const {
  pd.nFromPage = static_cast<WORD>(FromPage);
  pd.nToPage = static_cast<WORD>(ToPage);
  pd.nMinPage = static_cast<WORD>(MinPage);
  pd.nMaxPage = static_cast<WORD>(MaxPage);
  pd.nCopies = static_cast<WORD>(Copies > 0 ? Copies : 1);
  if (!DevMode.empty()) {
    pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
    if (pd.hDevMode) {
      std::memcpy(GlobalLock(pd.hDevMode), &DevMode.front(), sizeof(DEVMODE));
      GlobalUnlock(pd.hDevMode);
    }
  }
}

TPrintDialog::TPrintDialog(TWindow* parent, TData& data, TModule*) : Parent(parent), Data(data) {}

int TPrintDialog::Run(DWORD extraFlags) {
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = Parent ? Parent->GetHandle() : nullptr;
  Data.Give(pd);
  // The mode bits come from extraFlags alone, so a mode left in the record cannot turn a plain
  // print request into a set-up or default query. No device context is requested either, as the
  // caller makes its own.
  pd.Flags = (Data.Flags & ~(PD_RETURNDC | PD_RETURNIC | PD_RETURNDEFAULT | PD_PRINTSETUP)) | extraFlags;
  const BOOL chosen = PrintDlg(&pd);
  if (chosen) {
    // Take overwrites Flags, so the caller's set-up bit must be saved before it and put back
    // after.
    const DWORD keep = Data.Flags & PD_PRINTSETUP;
    Data.Take(pd);
    Data.Flags = (Data.Flags & ~(PD_RETURNDEFAULT | PD_PRINTSETUP)) | keep;
    Data.Error = 0;
  } else {
    Data.Error = CommDlgExtendedError();
  }
  // The dialog may replace or allocate either block, so the handles are freed from the structure
  // as it stands after the call, on success and failure alike.
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  return chosen ? IDOK : IDCANCEL;
}

int TPrintDialog::Execute() { return Run(Data.Flags & PD_PRINTSETUP); }

bool TPrintDialog::GetDefaultPrinter() { return Run(PD_RETURNDEFAULT) == IDOK; }
