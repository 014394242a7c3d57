/*
 * Maps a form's settings to window styles and carries the form from showing through closing to
 * deletion. WM_CLOSE reaches Close by way of Dispatch; Close then either sets ModalResult for a
 * running ShowModal loop or asks the events and hides or releases the form. ShowModal handles
 * messages itself, so ModalResult and modal_ are shared between its loop and the handlers run from
 * it. BorderStyle and BorderIcons are read in CreateParams, so set them before the window is
 * created.
 */
#include "platform/vcl/forms.h"

#include <optional>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/win/windows.h"

namespace vcl {

namespace {

constexpr UINT kReleaseMessage = CM_BASE + 0x100;

}  // namespace

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetBounds(100, 100, 320, 240);
  // The first form owned by Application itself becomes the main form; one with another owner does
  // not.
  if (Application && !Application->MainForm() && AOwner == Application) Application->SetMainForm(this);
}

TForm::~TForm() {
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  DestroyComponents();  // the controls go while the form's own part still exists
}

void TForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style &= ~(WS_CHILD | WS_VISIBLE);
  switch (BorderStyle) {
    case bsNone:
      Params.Style |= WS_POPUP;
      break;
    case bsDialog:
      // Without biSystemMenu a dialog has no close box either.
      Params.Style |= WS_POPUP | WS_CAPTION | ((BorderIcons & biSystemMenu) ? WS_SYSMENU : 0);
      Params.ExStyle |= WS_EX_DLGMODALFRAME;
      break;
    case bsSingle:
    case bsToolWindow:
      Params.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
  }
  if (BorderStyle != bsNone && BorderStyle != bsDialog) {
    if (BorderIcons & biSystemMenu) Params.Style |= WS_SYSMENU;
    if (BorderIcons & biMinimize) Params.Style |= WS_MINIMIZEBOX;
    if (BorderIcons & biMaximize) Params.Style |= WS_MAXIMIZEBOX;
  }
  if (BorderStyle == bsToolWindow || BorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (form_style_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
}

void TForm::HandleCreated() {
  if (Position == poScreenCenter) {
    // On a 1920 by 1080 screen a 320 by 240 form lands at 800, 420.
    SetBounds((GetSystemMetrics(SM_CXSCREEN) - Width()) / 2, (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2, Width(),
              Height());
  }
}

void TForm::SetFormStyle(TFormStyle style) {
  form_style_ = style;
  if (HandleAllocated()) {
    SetWindowPos(Handle(), style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// The frame is outer minus client size: 320 outer with 304 client is 16, so asking for 400 sets
// 416.
void TForm::SetClientWidth(int width) { SetWidth(Width() - ClientWidth() + width); }
void TForm::SetClientHeight(int height) { SetHeight(Height() - ClientHeight() + height); }

void TForm::Show() {
  HandleNeeded();
  SetVisible(true);
  BringWindowToTop(Handle());
  Fire(OnShow, this);
}

int TForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  // Taken while this form is still hidden, since visible windows are the ones disabled.
  std::optional<TTaskWindowsDisabled> others(std::in_place);
  ModalResult = mrNone;
  modal_ = true;
  Show();
  SetFocus();
  while (ModalResult == mrNone) {
    if (!Application) break;
    Application->HandleMessage();
    if (Application->Terminated()) {
      ModalResult = mrCancel;
      PostQuitMessage(0);  // for the loop outside
    }
    // Any result is put to CloseQuery, and a refusal goes back to mrNone and keeps the loop
    // running; that is why Close does not ask when modal.
    if (ModalResult != mrNone && !CloseQuery()) ModalResult = mrNone;
  }
  // Enabled again before Hide, or there may be no enabled window here to activate and the focus
  // can pass to another program.
  others.reset();
  modal_ = false;
  Hide();
  Fire(OnHide, this);
  return ModalResult;
}

bool TForm::CloseQuery() {
  bool can_close = true;
  Fire(OnCloseQuery, this, can_close);
  return can_close;
}

void TForm::Close() {
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  Fire(OnClose, this, action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  }
  if (action == caHide) {
    Hide();
    Fire(OnHide, this);
  } else if (action == caFree) {
    Release();
  }
}

void TForm::Release() {
  // Posted, because a handler of this form may still be on the stack.
  if (HandleAllocated()) PostMessage(Handle(), kReleaseMessage, 0, 0);
}

void TForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
      // Not passed on: the default handling of WM_CLOSE destroys the window whatever Close
      // decided.
      Message.Result = 0;
      return;
    case kReleaseMessage:
      delete this;
      return;
    case WM_DESTROY:
      // A form unhooks its window before it destroys it, so this one was
      // destroyed by another program: a main form gone ends the application,
      // as closing it does.
      if (Application && Application->MainForm() == this) Application->Terminate();
      TCustomControl::Dispatch(Message);
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

}  // namespace vcl
