// TMsgForm: the small stay-on-top progress window that every long motor
// operation shows: two lines of large text and a Cancel button. Cancel hides
// the form; waiting code takes a form that is no longer visible as cancelled
// by the user. The operation that made it frees it.
//
//   auto form = std::make_unique<TMsgForm>(owner);   // visible at once
//   form->CancelButton->SetVisible(false);
//   form->SetCaption("Search UsbMotor1...");
//   while (busy && form->Visible()) Application->ProcessMessages();
#pragma once

#include <string>

#include "platform/gdi/text.h"

#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/forms.h"

namespace tablix {

class TMsgForm : public vcl::TForm {
 public:
  explicit TMsgForm(vcl::TComponent* AOwner);
  ~TMsgForm() override;

  std::string ClassName() const override { return "TMsgForm"; }

  vcl::TBitBtn* CancelButton;
  vcl::TMemo* FMsg;

  // Replaces line `index` of the text.
  void SetMsg(int index, const std::string& text);
  void CancelButtonClick(vcl::TObject* Sender);

 private:
  // The memo's window: borderless, without scroll bar, in the memo's font.
  void StyleMemo();

  HFONT font_ = nullptr;
};

}  // namespace tablix
