// TWhatsThis: what-is-this help for a form. Pressed, the button stays down,
// holds the mouse and shows the help cursor; the next click on the form opens
// the help of the control under it, by the control's Tag: a topic of the
// application's help file for a positive Tag, text pop-up -Tag of PopupFile
// for a negative one, nothing for 0. Then the button comes up again.
//
//   auto* help = new TWhatsThis(form);       // finds its form through the owners
//   help->SetParent(toolbar);
//   help->PopupFile = "popups.txt";
//   edit->Tag = 1234;                        // topic 1234
//
// Of several tagged controls under the pointer the smallest answers; a
// control on a hidden tab sheet or in a hidden panel does not.
#pragma once

#include <string>

#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"

namespace components::shared {

class TWhatsThis : public vcl::TSpeedButton {
 public:
  explicit TWhatsThis(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TWhatsThis"; }

  std::string PopupFile;
  bool HelpMode() const { return help_mode_; }
  vcl::TForm* Form() const { return form_; }

  void Click() override;
  // The tagged control of `form` under the screen point, or null.
  static vcl::TControl* ControlFromPoint(vcl::TForm* form, vcl::TPoint point);

 protected:
  void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;

 private:
  // The help of the control under the screen point.
  void ShowHelp(vcl::TPoint at);
  void EndHelpMode();

  vcl::TForm* form_ = nullptr;
  bool help_mode_ = false;
};

// Draws the "TWhatsThis" glyph: an arrow pointer and a question mark on light
// grey, 24 × 24 pixels.
void MakeWhatsThisGlyph(vcl::TBitmap& glyph);

}  // namespace components::shared
