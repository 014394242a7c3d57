// TDialog: a dialog box made from a dialog template of its module (see
// platform/ui/dialog_template.h), modal (Execute) or modeless (Create).
//
// The template's controls become the dialog's children; a control object
// made with the dialog as parent and a control's resource id (TEdit(this,
// 101)) is bound to that control when the dialog is set up, and takes part
// in the transfer: with a transfer buffer (SetTransferBuffer) the controls
// are filled from it when the dialog opens and read back into it when it
// closes with OK. OK (CmOk) closes only when CanClose agrees (every child's
// CanClose: an edit's validator must accept its text, reporting when not);
// Cancel, Escape and the close box end it with IDCANCEL. Execute returns
// the id the dialog ended with, -1 when it could not be made.
//
//   struct TData { uint16_t check; char name[32]; TComboBoxData units; } data{};
//   TDialog dialog(frame, 20000);
//   new TCheckBox(&dialog, 101);
//   new TEdit(&dialog, 102, sizeof data.name);
//   new TComboBox(&dialog, 103);
//   dialog.SetTransferBuffer(&data);
//   if (dialog.Execute() == IDOK) use(data);
#pragma once

#include "platform/owl/window.h"
#include "platform/ui/dialog.h"

class TDialog : virtual public TWindow {
 public:
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  // A dialog made from a template of the caller's (which must outlive it).
  TDialog(TWindow* parent, const ui::DialogTemplate& dialogTemplate, TModule* module = nullptr);
  ~TDialog() override;

  int Execute() override;
  bool Create() override;
  void Destroy(int retVal = IDCANCEL) override;
  void CloseWindow(int retVal = IDCANCEL) override;
  bool PreProcessMsg(MSG& msg) override;
  void SetupWindow() override;
  LPCSTR GetClassName() override { return WC_DIALOG; }

  TResId GetResId() const { return ResId; }
  bool IsModal() const { return modal_; }
  // The dialog's initialisation: set-up and the transfer in; TRUE lets the
  // dialog manager give the focus to its first control.
  virtual bool EvInitDialog(HWND hWndFocus);

  virtual void CmOk();
  virtual void CmCancel();

 protected:
  TDialog() = default;
  void Init(TResId resId);
  void EvClose();
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  TResId ResId;
  const ui::DialogTemplate* Template = nullptr;

 private:
  static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool modal_ = false;
  bool dialog_initialised_ = false;

  DECLARE_RESPONSE_TABLE(TDialog);
};
