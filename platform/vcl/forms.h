// TForm: a top-level window of the program. Left/Top/Width/Height are its
// outer rectangle on the screen.
//
//   TForm* dialog = new TForm(Application);
//   dialog->SetCaption("Settings");
//   if (dialog->ShowModal() == mrOk) ...
//
// ShowModal shows the form, disables the thread's other visible windows and
// runs the application's loop until ModalResult is set (a button with a
// ModalResult sets it; closing sets mrCancel), then hides the form. Close
// asks OnCloseQuery and OnClose: caHide hides, caFree frees the form later,
// caNone keeps it; closing the main form ends the application.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"

namespace vcl {

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TCustomControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  std::string ClassName() const override { return "TForm"; }

  TFormBorderStyle BorderStyle = bsSizeable;
  unsigned BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition Position = poDesigned;

  TFormStyle FormStyle() const { return form_style_; }
  // fsStayOnTop keeps the window above the others (and back).
  void SetFormStyle(TFormStyle style);

  // The outer size for a client area of that size.
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  void Show();
  void Hide() { SetVisible(false); }
  int ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult = mrNone;
  void Close();
  // Frees the form once the messages waiting now have been handled.
  void Release();

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void HandleCreated() override;
  void Paint() override { Fire(OnPaint, this); }
  virtual bool CloseQuery();

 private:
  TFormStyle form_style_ = fsNormal;
  bool modal_ = false;
};

}  // namespace vcl
