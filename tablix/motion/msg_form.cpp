#include "tablix/motion/msg_form.h"

namespace tablix {
namespace {

constexpr int kClientWidth = 420;
constexpr int kClientHeight = 150;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

}  // namespace

TMsgForm::TMsgForm(vcl::TComponent* AOwner)
    : vcl::TForm(AOwner), CancelButton(new vcl::TBitBtn(this)), FMsg(new vcl::TMemo(this)) {
  Name = "MsgForm";
  BorderStyle = vcl::bsDialog;
  BorderIcons = 0;
  Position = vcl::poScreenCenter;
  SetFormStyle(vcl::fsStayOnTop);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);

  FMsg->Name = "FMsg";
  FMsg->SetParent(this);
  FMsg->SetBounds(8, 8, kClientWidth - 16, kClientHeight - kButtonHeight - 24);
  FMsg->Font.Name = "Arial";
  FMsg->Font.SetHeight(-27);
  FMsg->Font.Style = vcl::fsBold;
  FMsg->Color = vcl::clBtnFace;
  FMsg->SetReadOnly(true);
  FMsg->Lines().Add("Initializing Motor Controller.");
  FMsg->Lines().Add("Please Wait.");

  CancelButton->Name = "CancelButton";
  CancelButton->SetParent(this);
  CancelButton->SetCaption("Cancel");
  CancelButton->Cancel = true;
  CancelButton->ModalResult = vcl::mrCancel;
  CancelButton->SetBounds((kClientWidth - kButtonWidth) / 2, kClientHeight - kButtonHeight - 8, kButtonWidth,
                          kButtonHeight);
  CancelButton->OnClick = [this](vcl::TObject* sender) { CancelButtonClick(sender); };

  FinishLoading();
  Show();
}

void TMsgForm::SetMsg(int index, const std::string& text) {
  vcl::TStringList& lines = FMsg->Lines();
  while (lines.Count() <= index) lines.Add("");
  lines.Put(index, text);
}

void TMsgForm::CancelButtonClick(vcl::TObject*) { Hide(); }

}  // namespace tablix
