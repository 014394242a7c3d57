// TMainForm: Tablix's one window: the table slider with its mm edit, the
// filter-wheel slider with its density edit and slot displays, the motor
// controller component, Settings and "Always On Top". THomeForm is the
// splash shown while the stages initialise.
//
// Start: construct (finds the controller, else says so and the program
// ends), then Show runs FormShow: position, splash, InitMotors(true).
#pragma once

#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/panels.h"
#include "components/shared/debug_log/debug_log.h"
#include "tablix/forms/setup_form.h"
#include "tablix/motion/motor1.h"
#include "components/shared/registry/reg_util.h"
#include "tablix/trackbars/nd_track_bar.h"
#include "tablix/trackbars/z_track_bar.h"
#include "components/shared/version_info/version_info.h"

namespace tablix {

class THomeForm : public vcl::TForm {
 public:
  explicit THomeForm(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "THomeForm"; }
  vcl::TLabel* Title;
  vcl::TLabel* Line;

 protected:
  void Paint() override;
};

class TMainForm : public vcl::TForm {
 public:
  // `setup` and `home` are the forms the program made after this one.
  explicit TMainForm(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TMainForm"; }

  // False when no controller was found: the program ends.
  bool Found() const { return found_; }
  void SetForms(THomeForm* home, TSetupForm* setup) {
    home_ = home;
    setup_ = setup;
  }

  components::shared::TRegUtil* TablixUtility;
  vcl::TPanel* NDTrackBarGroupBox;
  TNDTrackBar* NDTrackBar;
  components::shared::TDSpinEdit* NDFilterValue;
  components::shared::TISpinEdit* NDWheelA;
  components::shared::TISpinEdit* NDWheelB;
  vcl::TPanel* ZTrackBarGroupBox;
  TZTrackBar* ZTrackBar;
  components::shared::TDSpinEdit* ZLocationValue;
  TMotor1* Motor1;
  vcl::TBitBtn* SettingsButton;
  vcl::TCheckBox* SAlwaysOnTop;
  components::shared::TVersionInfo* VersionInfo;
  components::shared::TDebugLog* DebugLog;

  void FormShow();
  void FormHide();
  void Motor1Error();
  void Motor1Restore();
  void NDTrackBarChange();
  void ZTrackBarChange();
  void SettingsButtonClick();
  void SAlwaysOnTopClick();
  void InitMotors(bool calibrate);

 private:
  // The constructor's parts: the filter and table groups, the buttons below
  // them, and the controller.
  void CreateNDGroup();
  void CreateZGroup();
  void CreateButtons();
  void OpenMotor();

  bool FInitializing = false;
  bool found_ = false;
  bool lost_ = false;  // the controller's loss was told and not yet undone
  THomeForm* home_ = nullptr;
  TSetupForm* setup_ = nullptr;
};

}  // namespace tablix
