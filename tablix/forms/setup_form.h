// TSetupForm: Tablix's stage settings (table geometry, filter-wheel steps
// and slot densities) and the settings file they come from. The file's
// section "M²" has the keys of the same section of Morvane's configuration
// file, so either file serves. At start (FindSettings) it takes Tablix's own
// registry "Config", else Morvane's, else the filter-wheel edition's, else
// asks; OK keeps the shown values, Cancel returns to the backup written when
// the form was shown.
#pragma once

#include <array>
#include <string>

#include "platform/vcl/buttons.h"
#include "platform/vcl/file_dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "components/shared/registry/reg_util.h"
#include "components/shared/spin_edits/d_spin_edit.h"
#include "components/shared/spin_edits/i_spin_edit.h"
#include "tablix/trackbars/nd_track_bar.h"

namespace tablix {

inline constexpr char kSettingsSection[] = "M\xB2";

class TSetupForm : public vcl::TForm {
 public:
  explicit TSetupForm(vcl::TComponent* AOwner);
  std::string ClassName() const override { return "TSetupForm"; }

  vcl::TBitBtn* OKButton;
  vcl::TBitBtn* CancelButton;
  vcl::TBitBtn* LoadButton;
  vcl::TBitBtn* SaveButton;
  vcl::TPanel* TranslationTableGroup;
  vcl::TPanel* FilterWheelGroup;
  components::shared::TDSpinEdit* SZFix;
  components::shared::TDSpinEdit* SZLens;
  components::shared::TDSpinEdit* SZCam;
  components::shared::TISpinEdit* SStepsMM;
  components::shared::TISpinEdit* SStepsIndex;
  components::shared::TISpinEdit* SHomeOffset;
  std::array<components::shared::TDSpinEdit*, 10> SWheelA{};
  std::array<components::shared::TDSpinEdit*, 10> SWheelB{};
  std::array<vcl::TLabel*, 10> SlotLabels{};
  vcl::TComboBox* SFiltersPerWheel;
  vcl::TOpenDialog* OpenDialog;
  vcl::TSaveDialog* SaveDialog;
  components::shared::TRegUtil* TablixUtility;
  components::shared::TRegUtil* ZevM2Registry;
  components::shared::TRegUtil* ZevM2FWRegistry;
  components::shared::TRegUtil* UninstallRegistry;

  // The installer product codes the uninstall-list test looks for.
  static constexpr char kZentraProductCode[] = "{5B1D2C6E-0A4F-4E58-9C3B-7D21A0E4F001}";
  static constexpr char kZentraFWProductCode[] = "{5B1D2C6E-0A4F-4E58-9C3B-7D21A0E4F002}";
  static constexpr char kDefaultName[] = "TablixControl.Setup";

  // Finds and loads the settings file; false when the user gave none (the
  // program then ends).
  bool FindSettings();
  void LoadSettings(const std::string& file);
  void SaveSettings(const std::string& file);
  void BuildNDTable();
  // What a load and a save do with ZFix, ZLens and ZCam: a position in
  // steps shown in a millimetre field, and the whole steps a field shows.
  static void ShowSteps(components::shared::TDSpinEdit* field, int steps, int per_mm);
  static int ShownSteps(components::shared::TDSpinEdit* field, int per_mm);
  // FormShow, the modal loop, FormClose; the modal result.
  int Execute();
  void FormShow();
  void FormClose(int modal_result);
  void LoadButtonClick();
  void SaveButtonClick();
  void SFiltersPerWheelChange();
  // The path becomes Tablix's registry "Config".
  void StoreConfig(const std::string& path);
  std::string BackupPath() const;

  int StepsMM() { return SStepsMM->Value(); }
  double ZFixSteps() { return SZFix->Value() * StepsMM(); }
  double ZLensSteps() { return SZLens->Value() * StepsMM(); }
  double ZCamSteps() { return SZCam->Value() * StepsMM(); }
  double ZCalMM() { return SZFix->Value() + SZLens->Value() + SZCam->Value(); }
  int StepsIndex() { return SStepsIndex->Value(); }
  int HomeOffset() { return SHomeOffset->Value(); }
  const TNDTrackBar::NDList& NDTable() const { return FNDTable; }

 private:
  // The constructor's parts, in the order the controls are made.
  void CreateTableGroup();
  void CreateWheelGroup();
  void CreateButtonsAndDialogs();
  void CreateRegistries();

  std::string shown_path_;
  TNDTrackBar::NDList FNDTable{};
};

}  // namespace tablix
