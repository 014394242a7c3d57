// The sample form of the class library: a table position set with a track
// bar or typed into an edit, a beam picture of 8 bits painted by a paint
// box, a stay-on-top check box, a progress bar, and a settings dialog shown
// modally. The tests drive it headless; vcl_sample photographs it.
#pragma once

#include "platform/vcl/bars.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/spin_group.h"

namespace vcl_sample {

using namespace vcl;

class TSettingsDialog : public TForm {
 public:
  explicit TSettingsDialog(TComponent* owner);
  std::string ClassName() const override { return "TSettingsDialog"; }
  TComboBox* Palette;
  TCheckBox* Grid;
  TMemo* Notes;
  TButton* Ok;
  TButton* Cancel;
};

class TSampleForm : public TForm {
 public:
  explicit TSampleForm(TComponent* owner);
  std::string ClassName() const override { return "TSampleForm"; }

  TLabel* PositionLabel;
  TTrackBar* Track;
  TEdit* PositionEdit;
  TEdit* TargetEdit;
  TButton* Go;
  TCheckBox* OnTop;
  TPaintBox* Beam;
  TProgressBar* Progress;
  TBitBtn* Settings;
  TPanel* Status;
  TEdit* StepEdit;
  TUpDown* Step;
  TRadioGroup* Axis;

  TBitmap Picture;  // 8 bits with a false-colour palette
  TSettingsDialog* Dialog;
  // What the settings dialog's last OK chose.
  int PaletteChoice = 0;

  // The Settings button's work: the dialog, modally.
  void ShowSettings();

 private:
  void TrackChanged();
  void GoClicked();
  void PaintBeam();
  void BuildPicture();
};

}  // namespace vcl_sample
