/*
 * Ties a TDialog object to the window that the dialog manager makes. Execute and Create both send
 * the object's address through the creation call; DialogProc takes it out of WM_INITDIALOG, binds
 * the object to the handle and runs EvInitDialog. modal_ is set before that call, because it later
 * decides how Destroy ends the window and whether PreProcessMsg handles the dialog keys. OK leaves
 * through CloseWindow, which may refuse, while Cancel goes straight to Destroy.
 */
#include "platform/owl/dialog.h"

#include "platform/ui/subclass.h"

// TWindow is a virtual base, so a derived class's constructor would ignore an initialiser for it
// given here; calling Init in the body works in both cases.
TDialog::TDialog(TWindow* parent, TResId resId, TModule* module) {
  TWindow::Init(parent, nullptr, module);
  Init(resId);
}

TDialog::TDialog(TWindow* parent, const ui::DialogTemplate& dialogTemplate, TModule* module) {
  TWindow::Init(parent, nullptr, module);
  Init(TResId());
  // Only the address is kept, and once it is set Execute and Create no longer look at ResId.
  Template = &dialogTemplate;
}

void TDialog::Init(TResId resId) {
  // The first call wins: a later one returns before it can change the resource id or the style.
  if (dialog_initialised_) return;
  dialog_initialised_ = true;
  ResId = resId;
  Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  ClearFlag(wfAutoCreate);  // made by Execute or Create, never with its parent
}

TDialog::~TDialog() = default;

// clang-format off
DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
  EV_COMMAND(IDOK, CmOk),
  EV_COMMAND(IDCANCEL, CmCancel),
  EV_WM_CLOSE,
END_RESPONSE_TABLE;
// clang-format on

INT_PTR TDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_INITDIALOG) return FALSE;  // the bound object has seen everything else already
  auto* dialog = reinterpret_cast<TDialog*>(lParam);
  if (!dialog || GetWindowPtr(hwnd)) return FALSE;
  dialog->Bind(hwnd, true);
  return dialog->EvInitDialog(reinterpret_cast<HWND>(wParam)) ? TRUE : FALSE;
}

bool TDialog::EvInitDialog(HWND) {
  // An empty title leaves the caption that the template gave.
  if (!Title.empty()) ::SetWindowText(HWindow, Title.c_str());
  PerformSetupAndTransfer();
  return true;
}

void TDialog::SetupWindow() { TWindow::SetupWindow(); }

int TDialog::Execute() {
  // Must come before the call below, which returns only after the dialog has ended: Destroy reads
  // the flag while that call is still running.
  modal_ = true;
  const HWND owner = Parent ? Parent->GetHandle() : nullptr;
  const HINSTANCE instance = Module ? Module->GetHandle() : nullptr;
  // LPARAM carries no type, so the pointer must go in as exactly the TDialog* that DialogProc
  // casts back to; a pointer to a virtual base can have another address.
  const auto param = reinterpret_cast<LPARAM>(static_cast<TDialog*>(this));
  const INT_PTR result = Template ? DialogBoxIndirectParam(instance, Template, owner, &TDialog::DialogProc, param)
                                  : DialogBoxParam(instance, ResId, owner, &TDialog::DialogProc, param);
  modal_ = false;
  return static_cast<int>(result);
}

bool TDialog::Create() {
  if (HWindow) return true;
  modal_ = false;
  const HWND owner = Parent ? Parent->GetHandle() : nullptr;
  const HINSTANCE instance = Module ? Module->GetHandle() : nullptr;
  const auto param = reinterpret_cast<LPARAM>(static_cast<TDialog*>(this));
  const HWND hwnd = Template ? CreateDialogIndirectParam(instance, Template, owner, &TDialog::DialogProc, param)
                             : CreateDialogParam(instance, ResId, owner, &TDialog::DialogProc, param);
  return hwnd != nullptr;
}

void TDialog::Destroy(int retVal) {
  if (!HWindow) return;
  if (modal_) {
    EndDialog(HWindow, retVal);  // the modal loop ends and destroys the window
    return;
  }
  TWindow::Destroy(retVal);
}

// The order matters: a refusal leaves both window and buffer as they were, and the controls are
// read while they still exist. The transfer happens whatever retVal is, so closing without keeping
// the edits means calling Destroy instead.
void TDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  TransferData(tdGetData);
  Destroy(retVal);
}

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() { Destroy(IDCANCEL); }

// The dialog manager turns the close box into IDCANCEL.
void TDialog::EvClose() { DefaultProcessing(); }

bool TDialog::PreProcessMsg(MSG& msg) {
  if (TWindow::PreProcessMsg(msg)) return true;
  // A modal dialog's own loop already handles Tab, Enter and Escape; a modeless one relies on the
  // application's loop, so IsDialogMessage is called for it here.
  return !modal_ && HWindow && IsDialogMessage(HWindow, &msg);
}

LRESULT TDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return TWindow::DefWindowProc(msg, wParam, lParam);
}
