/*
 * Keeps the stage settings in the dialog's own fields and moves them between those fields, an ini
 * file and the registry entry that names the file. The constructor fills the fields with built-in
 * values; FindSettings or the Load button then puts a file's values over them through
 * LoadSettings, which ends by rebuilding the filter combination table. Table positions are shown
 * in millimetres but stored as whole steps, and densities are stored as whole hundredths, so
 * loading and saving both convert. Execute runs one dialog session: FormShow takes a backup before
 * the user can change anything, and FormClose either rebuilds the table or loads that backup
 * again.
 */
#include "tablix/forms/setup_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/streams.h"
#include "platform/win/kernel/layer_home.h"
#include "tablix/trackbars/nd_table.h"

namespace tablix {
namespace {

// Start densities, indexed by slot, which stand until a settings file replaces them. They have to
// lie within the 0 to 100 that Density allows; slots 8 and 9 start at the upper limit.
constexpr std::array<double, 10> kWheelA = {100, 0, 0, 0.15, 0.3, 0.5, 0.7, 1, 100, 100};
constexpr std::array<double, 10> kWheelB = {0, 4.3, 4, 3.3, 3, 2.3, 2, 1.3, 100, 100};

// SFiltersPerWheel's items, and the counts the settings file names them by.
constexpr int kEightFilters = 0;  // "8"
constexpr int kTenFilters = 1;    // "10": slots 8 and 9 take densities too
constexpr int kTenFiltersCount = 10;

// The format must hold exactly two floating-point conversions, because both limits arrive as
// doubles; an integer conversion such as %d would be undefined behaviour. Text beyond 95
// characters is cut off by snprintf.
std::string RangeHint(const char* format, double min, double max) {
  char text[96];
  std::snprintf(text, sizeof text, format, min, max);
  return text;
}

// The form owns the edit and frees it, while `parent` is the panel it is drawn on, so x and y
// count from the panel's corner.
components::shared::TDSpinEdit* Density(TSetupForm* form, vcl::TWinControl* parent, int x, int y, double value) {
  auto* edit = new components::shared::TDSpinEdit(form);
  edit->SetParent(parent);
  edit->SetBounds(x, y, 64, 22);
  edit->SetDisplayFormat("0.00");
  edit->Increment = 1;
  edit->SetMinValue(0);
  edit->SetMaxValue(100);
  edit->SetValue(value);
  edit->Hint = RangeHint("Min:   %.2f\nMax:  %.2f", 0, 100);
  return edit;
}

// The minimum may be negative, as it is for the lens position, so code that turns these fields
// into steps has to cope with values below zero.
components::shared::TDSpinEdit* Millimetres(TSetupForm* form, vcl::TWinControl* parent, int y, double min, double max,
                                            double value) {
  auto* edit = new components::shared::TDSpinEdit(form);
  edit->SetParent(parent);
  edit->SetBounds(110, y, 80, 22);
  edit->SetDisplayFormat("0.00");
  edit->Increment = 1;
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetValue(value);
  edit->Hint = RangeHint("Min:   %.2f\nMax:  %.2f", min, max);
  return edit;
}

// The integer limits become doubles in the call to RangeHint, which is why the hint uses %.0f:
// limits 10 and 50 show as "10" and "50".
components::shared::TISpinEdit* Whole(TSetupForm* form, vcl::TWinControl* parent, int x, int y, int min, int max,
                                      int value) {
  auto* edit = new components::shared::TISpinEdit(form);
  edit->SetParent(parent);
  edit->SetBounds(x, y, 80, 22);
  edit->SetDisplayFormat("0");
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  edit->SetValue(value);
  edit->Hint = RangeHint("Min:   %.0f\nMax:  %.0f", min, max);
  return edit;
}

// Callers pass the same y as for the edit beside it. The 3 pixels centre the 16-pixel label on a
// 22-pixel edit: with y = 30 the edit spans 30 to 52 and the label 33 to 49, both centred on 41.
vcl::TLabel* Label(TSetupForm* form, vcl::TWinControl* parent, int x, int y, const std::string& text) {
  auto* label = new vcl::TLabel(form);
  label->SetParent(parent);
  label->SetBounds(x, y + 3, 100, 16);
  label->SetCaption(text);
  return label;
}

// The parent is the form and not one of the group panels, so disabling a panel does not take the
// buttons with it.
vcl::TBitBtn* Button(TSetupForm* form, int x, int y, const std::string& text) {
  auto* button = new vcl::TBitBtn(form);
  button->SetParent(form);
  button->SetBounds(x, y, 90, 28);
  button->SetCaption(text);
  return button;
}

// Hundredths from a comma list; an item that is no number is none.
std::vector<std::optional<int>> Hundredths(const std::string& text) {
  std::vector<std::optional<int>> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    char* end = nullptr;
    const long value = std::strtol(item.c_str(), &end, 10);
    // strtol leaves `end` at the start when it finds no digits. An empty optional is stored then,
    // not skipped, so later items keep their slot: "15,,30" gives 15, none, 30.
    if (end == item.c_str()) {
      values.emplace_back();
    } else {
      values.emplace_back(static_cast<int>(value));
    }
  }
  return values;
}

// Millimetres to whole steps: the nearest step, an exact half going down
// (165.01 mm at 50 steps/mm is 8250 steps). The shown millimetres have two
// decimals, so the step they came from comes back and a save, a load and a
// save again keep the calibration.
int WholeSteps(double mm, int per_mm) {
  // For 165.01 mm at 50 steps/mm this is about 8250.5 and `below` is 8250, so the half test
  // returns 8250. Below zero a half also goes down: -0.01 mm is -0.5 steps and becomes -1.
  const double steps = mm * per_mm;
  const double below = std::floor(steps);
  // A half up to the product's rounding counts as a half.
  if (std::fabs(steps - below - 0.5) < 1e-6) return static_cast<int>(below);
  // lround takes exact halves away from zero, which would make 8250.5 into 8251, so halves must
  // have been dealt with before this point.
  return static_cast<int>(std::lround(steps));
}

std::string WithDefaultName(std::string name) {
  if (name.find('.') == std::string::npos) name += TSetupForm::kDefaultName;
  return name;
}

}  // namespace

TSetupForm::TSetupForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  Name = "SetupForm";
  SetCaption("Settings");
  BorderStyle = vcl::bsDialog;
  Position = vcl::poScreenCenter;
  SetFormStyle(vcl::fsStayOnTop);
  SetClientWidth(560);
  SetClientHeight(350);

  // The groups come first because the calls at the end of the constructor read the combo box and
  // the slot fields made here.
  CreateTableGroup();
  CreateWheelGroup();
  CreateButtonsAndDialogs();
  CreateRegistries();

  FinishLoading();
  SFiltersPerWheelChange();
  // Gives NDTable() a table made from the built-in densities, so it can be used before a settings
  // file has been loaded.
  BuildNDTable();
}

void TSetupForm::CreateTableGroup() {
  TranslationTableGroup = new vcl::TPanel(this);
  TranslationTableGroup->SetParent(this);
  TranslationTableGroup->BevelOuter = vcl::bvLowered;
  TranslationTableGroup->SetBounds(8, 8, 200, 150);
  Label(this, TranslationTableGroup, 8, 4, "Translation Table");
  Label(this, TranslationTableGroup, 8, 30, "Z Fixture (mm)");
  SZFix = Millimetres(this, TranslationTableGroup, 30, 0, 1500, 165);
  Label(this, TranslationTableGroup, 8, 58, "Z Lens (mm)");
  SZLens = Millimetres(this, TranslationTableGroup, 58, -25, 2000, 0);
  Label(this, TranslationTableGroup, 8, 86, "Z Camera (mm)");
  SZCam = Millimetres(this, TranslationTableGroup, 86, 0, 100, 0);
  Label(this, TranslationTableGroup, 8, 114, "Steps / mm");
  // ShowSteps divides by this field's value, so the lower limit must stay above zero.
  SStepsMM = Whole(this, TranslationTableGroup, 110, 114, 10, 100, 50);
  // Locked by itself as well as through its panel, so enabling the panel alone would not open this
  // field.
  SStepsMM->SetEnabled(false);
  // In VCL a disabled parent keeps user input from its children. Code can still set the fields,
  // which is how a loaded file shows up here.
  TranslationTableGroup->SetEnabled(false);
}

void TSetupForm::CreateWheelGroup() {
  FilterWheelGroup = new vcl::TPanel(this);
  FilterWheelGroup->SetParent(this);
  FilterWheelGroup->BevelOuter = vcl::bvLowered;
  FilterWheelGroup->SetBounds(216, 8, 336, 334);
  Label(this, FilterWheelGroup, 8, 4, "Filter Wheel");
  Label(this, FilterWheelGroup, 8, 26, "Steps / Index");
  SStepsIndex = Whole(this, FilterWheelGroup, 120, 26, 10, 50, 25);
  SStepsIndex->SetEnabled(false);
  Label(this, FilterWheelGroup, 8, 52, "Home Offset");
  SHomeOffset = Whole(this, FilterWheelGroup, 120, 52, 0, 400, 0);
  Label(this, FilterWheelGroup, 8, 78, "Filters Per Wheel");
  SFiltersPerWheel = new vcl::TComboBox(this);
  SFiltersPerWheel->SetParent(FilterWheelGroup);
  SFiltersPerWheel->SetBounds(120, 78, 80, 22);
  // The order of the items must match kEightFilters (0) and kTenFilters (1), since the code
  // compares item indexes and not the texts.
  SFiltersPerWheel->Items().Add("8");
  SFiltersPerWheel->Items().Add("10");
  SFiltersPerWheel->SetItemIndex(kEightFilters);
  // Attached after the first SetItemIndex, so the initial choice does not pass through the
  // handler; the constructor calls SFiltersPerWheelChange itself.
  SFiltersPerWheel->OnChange = [this](vcl::TObject*) { SFiltersPerWheelChange(); };
  Label(this, FilterWheelGroup, 120, 104, "Wheel A");
  Label(this, FilterWheelGroup, 200, 104, "Wheel B");
  // Rows for all ten slots are made whatever the wheel size, so the slot arrays hold no null
  // pointers afterwards. Slot 9 lands at y = 304 and its edit ends at 326, inside the panel's
  // height of 334.
  for (int slot = 0; slot < 10; ++slot) {
    const int y = 124 + slot * 20;
    SlotLabels[slot] = Label(this, FilterWheelGroup, 8, y - 2, "Slot " + std::to_string(slot));
    SWheelA[slot] = Density(this, FilterWheelGroup, 120, y, kWheelA[slot]);
    SWheelB[slot] = Density(this, FilterWheelGroup, 200, y, kWheelB[slot]);
  }
  FilterWheelGroup->SetEnabled(false);
}

void TSetupForm::CreateButtonsAndDialogs() {
  // OK and Cancel need no click handlers: their ModalResult ends ShowModal, and Execute hands that
  // result to FormClose. Default and Cancel tie them to the Enter and Escape keys.
  OKButton = Button(this, 8, 174, "&OK");
  OKButton->Default = true;
  OKButton->ModalResult = vcl::mrOk;
  CancelButton = Button(this, 110, 174, "&Cancel");
  CancelButton->Cancel = true;
  CancelButton->ModalResult = vcl::mrCancel;
  LoadButton = Button(this, 8, 212, "&Load...");
  LoadButton->OnClick = [this](vcl::TObject*) { LoadButtonClick(); };
  SaveButton = Button(this, 110, 212, "&Save...");
  SaveButton->OnClick = [this](vcl::TObject*) { SaveButtonClick(); };

  OpenDialog = new vcl::TOpenDialog(this);
  OpenDialog->DefaultExt = "M2+ZEV";
  OpenDialog->Filter = "Zentra|*.cfg|Zentra-FW-QUIL|*.m2-quil-cfg|All Files|*.*";
  OpenDialog->Options |= vcl::ofFileMustExist | vcl::ofPathMustExist;
  SaveDialog = new vcl::TSaveDialog(this);
  SaveDialog->DefaultExt = "M2+ZEV";
  SaveDialog->Filter = "Zentra|*.cfg|All Files|*.*";
  SaveDialog->Options |= vcl::ofOverwritePrompt | vcl::ofPathMustExist;
}

// Where settings are kept: our own key, the measurement programs' keys and
// the installer's list.
void TSetupForm::CreateRegistries() {
  TablixUtility = new components::shared::TRegUtil(this);
  TablixUtility->BaseKey = "SOFTWARE\\Quorveld\\TablixUtility";
  ZevM2Registry = new components::shared::TRegUtil(this);
  ZevM2Registry->BaseKey = "SOFTWARE\\Quorveld\\ZevM2";
  ZevM2FWRegistry = new components::shared::TRegUtil(this);
  ZevM2FWRegistry->BaseKey = "SOFTWARE\\Quorveld\\Zentra-FW-QUIL";
  UninstallRegistry = new components::shared::TRegUtil(this);
  // The installer's list is read from the machine-wide hive, so this is the one helper here whose
  // root key is set explicitly.
  UninstallRegistry->SetRootKey(components::shared::hkHKEY_LOCAL_MACHINE);
  UninstallRegistry->BaseKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
}

// The copy for Cancel lies where the user may write: an installed program's
// folder may not be writable.
std::string TSetupForm::BackupPath() const { return (winlayer::LayerDir("Tablix") / "SaveSetupM2+ZEV").string(); }

void TSetupForm::StoreConfig(const std::string& path) { TablixUtility->WriteString("Config", path); }

// Returns true once a file has been loaded. When the user cancels the file dialog it returns
// false, with the registry and the fields as they were.
bool TSetupForm::FindSettings() {
  const std::string own = TablixUtility->ReadString("Config", "");
  const std::string zev = ZevM2Registry->ReadString("Config", "");
  const std::string fw = ZevM2FWRegistry->ReadString("Config", "");
  // The order is the priority: the first path that is not empty and exists wins. It is stored
  // under our own key, so the next start finds it at the first try even if it came from another
  // program's key.
  for (const std::string& path : {own, zev, fw}) {
    if (!path.empty() && vcl::FileExists(path)) {
      StoreConfig(path);
      LoadSettings(path);
      return true;
    }
  }
  std::string text;
  // From here on only the wording of the message is chosen. The installed product decides first;
  // without one, ValueExists tells a "Config" that was never written from one whose file is gone.
  if (UninstallRegistry->KeyExists(kZentraProductCode)) {
    text = "Cannot find the current Zentra CFG file - '" + zev + "'" +
           "\nPlease load the Zentra or M\xB2+ZEV Utility configuration file for your Zentra Optical Train";
  } else if (UninstallRegistry->KeyExists(kZentraFWProductCode)) {
    text = "Cannot find the current Zentra-FW CFG file - '" + fw + "'" +
           "\nPlease load the Zentra-FW or M\xB2+ZEV Utility configuration file for your Zentra Optical Train";
  } else if (!TablixUtility->ValueExists("Config")) {
    text =
        "Zentra or Zentra-FW-QUIL is not installed.\nPlease load the Zentra, Zentra-FW or M\xB2+ZEV Utility "
        "configuration file for your Zentra Optical Train";
  } else {
    text = "Cannot find the current M\xB2+ZEV settings file - '" + own + "'" +
           "\nPlease load the M\xB2+ZEV Utility settings file for your Zentra Optical Train";
  }
  vcl::MessageDlg(text, vcl::mtError, {vcl::mbOK}, 0);
  OpenDialog->Title = "Restore Settings from File";
  OpenDialog->InitialDir = winlayer::ProgramDir().string();
  OpenDialog->FileName.clear();
  // The dialog opens on the missing file's name and folder, so a file that was moved nearby is
  // quickly found. With neither path known it stays at the program's folder.
  const std::string proposal = !own.empty() ? own : zev;
  if (!proposal.empty()) {
    OpenDialog->FileName = proposal;
    OpenDialog->InitialDir = std::filesystem::path(proposal).parent_path().string();
  }
  if (!OpenDialog->Execute()) return false;
  const std::string chosen = WithDefaultName(OpenDialog->FileName);
  StoreConfig(chosen);
  LoadSettings(chosen);
  return true;
}

// Each field's present value serves as the default, so a key missing from the file leaves that
// field alone. A file with only some of the keys therefore changes only those settings.
void TSetupForm::LoadSettings(const std::string& file) {
  const vcl::TIniFile ini(file);
  const int steps = ini.ReadInteger(kSettingsSection, "StepsMM", SStepsMM->Value());
  SStepsMM->SetValue(steps);
  // Must be known before the positions are read, because the file holds them in steps: ZFix=8250
  // at 50 steps/mm shows as 165.00 mm. It is read back from the field so that the conversion uses
  // the value the field really holds.
  const int per_mm = SStepsMM->Value();
  for (auto [key, edit] : {std::pair{"ZFix", SZFix}, std::pair{"ZLens", SZLens}, std::pair{"ZCam", SZCam}}) {
    // A missing key leaves the field as it is, not cut to a step.
    if (!ini.ValueExists(kSettingsSection, key)) continue;
    ShowSteps(edit, ini.ReadInteger(kSettingsSection, key, ShownSteps(edit, per_mm)), per_mm);
  }
  SStepsIndex->SetValue(ini.ReadInteger(kSettingsSection, "StepsIndex", SStepsIndex->Value()));
  SHomeOffset->SetValue(ini.ReadInteger(kSettingsSection, "HomeOffset", SHomeOffset->Value()));
  // The file holds the count itself, not the item index: 10 selects the second item and any other
  // number the first.
  if (ini.ValueExists(kSettingsSection, "NDFiltersPerWheel"))
    SFiltersPerWheel->SetItemIndex(
        ini.ReadInteger(kSettingsSection, "NDFiltersPerWheel", 8) == kTenFiltersCount ? kTenFilters : kEightFilters);

  // Copies up to `count` values, starting at list item `first`, into the slots from `slot0` on. A
  // short list simply ends early and an unreadable item leaves its slot unchanged. Values are
  // hundredths, so 430 becomes 4.30.
  auto apply = [](const std::vector<std::optional<int>>& values, std::size_t first, std::size_t count,
                  const std::array<components::shared::TDSpinEdit*, 10>& slots, std::size_t slot0) {
    for (std::size_t i = 0; i < count && first + i < values.size(); ++i) {
      if (values[first + i]) slots[slot0 + i]->SetValue(*values[first + i] / 100.0);
    }
  };
  const std::string nd = ini.ReadString(kSettingsSection, "NDTable", "");
  if (!nd.empty()) {
    // One list serves both wheels: items 0 to 7 belong to wheel A and items 8 to 15 to wheel B.
    const auto values = Hundredths(nd);
    apply(values, 0, 8, SWheelA, 0);
    apply(values, 8, 8, SWheelB, 0);
  }
  // The lists for single wheels are applied after NDTable, so where both are present these win.
  // They can also reach slots 8 and 9, which NDTable does not cover.
  const std::string a = ini.ReadString(kSettingsSection, "ANDTable", "");
  if (!a.empty()) apply(Hundredths(a), 0, 10, SWheelA, 0);
  const std::string b = ini.ReadString(kSettingsSection, "BNDTable", "");
  if (!b.empty()) apply(Hundredths(b), 0, 10, SWheelB, 0);
  // Has to come last, as it reads the slot fields filled above. It also refreshes which slots are
  // enabled for the filter count just selected.
  BuildNDTable();
}

void TSetupForm::ShowSteps(components::shared::TDSpinEdit* field, int steps, int per_mm) {
  // Without the cast this would be an integer division, and 8251 steps at 50 steps/mm would show
  // 165.00 instead of 165.02.
  field->SetValue(static_cast<double>(steps) / per_mm);
}

int TSetupForm::ShownSteps(components::shared::TDSpinEdit* field, int per_mm) {
  return WholeSteps(field->Value(), per_mm);
}

void TSetupForm::SaveSettings(const std::string& file) {
  vcl::TIniFile ini(file);
  // The same factor is written to the file and used for all three positions, so the stored steps
  // can be turned back into millimetres on loading.
  const int per_mm = SStepsMM->Value();
  ini.WriteInteger(kSettingsSection, "StepsMM", per_mm);
  ini.WriteInteger(kSettingsSection, "ZFix", ShownSteps(SZFix, per_mm));
  ini.WriteInteger(kSettingsSection, "ZLens", ShownSteps(SZLens, per_mm));
  ini.WriteInteger(kSettingsSection, "ZCam", ShownSteps(SZCam, per_mm));
  ini.WriteInteger(kSettingsSection, "StepsIndex", SStepsIndex->Value());
  ini.WriteInteger(kSettingsSection, "HomeOffset", SHomeOffset->Value());
  std::string table;
  // Wheel A's eight slots go before wheel B's; LoadSettings relies on this order when it takes
  // wheel B from item 8 on.
  for (const auto* wheel : {&SWheelA, &SWheelB}) {
    for (int slot = 0; slot < 8; ++slot) {
      if (!table.empty()) table += ',';
      // Rounded, not truncated: 0.29 * 100 comes out just below 29 in binary floating point and
      // would otherwise be saved as 28.
      table += std::to_string(std::lround((*wheel)[slot]->Value() * 100));
    }
  }
  ini.WriteString(kSettingsSection, "NDTable", table);
}

// Changes only whether slots 8 and 9 accept input; their values stay in the fields and come back
// into use when ten filters are chosen again.
void TSetupForm::SFiltersPerWheelChange() {
  const bool ten = SFiltersPerWheel->ItemIndex() == kTenFilters;
  for (int slot = 8; slot < 10; ++slot) {
    SlotLabels[slot]->SetEnabled(ten);
    SWheelA[slot]->SetEnabled(ten);
    SWheelB[slot]->SetEnabled(ten);
  }
}

// The only place that assigns FNDTable. Densities changed in the fields do not reach NDTable()
// until this runs, which happens on a load and on OK.
void TSetupForm::BuildNDTable() {
  SFiltersPerWheelChange();
  std::array<double, 8> a{};
  std::array<double, 8> b{};
  for (int slot = 0; slot < 8; ++slot) {
    a[slot] = SWheelA[slot]->Value();
    b[slot] = SWheelB[slot]->Value();
  }
  FNDTable = BuildNDCombinations(a, b);
}

// FormShow has to run before the modal loop, so that the backup holds the values from before the
// user's edits.
int TSetupForm::Execute() {
  FormShow();
  const int result = ShowModal();
  FormClose(result);
  return result;
}

void TSetupForm::FormShow() {
  // Remembered because the Load and Save buttons may point "Config" at another file while the
  // dialog is open. Writing the backup does not touch that entry.
  shown_path_ = TablixUtility->ReadString("Config", "");
  SaveSettings(BackupPath());
}

void TSetupForm::FormClose(int modal_result) {
  // OK writes no file; the values live in the fields until the Save button stores them. Any result
  // other than mrOk, not just the Cancel button's, takes the other branch.
  if (modal_result == vcl::mrOk) {
    BuildNDTable();
  } else {
    // A file written with Save during the session stays on disk, but "Config" again names the file
    // from before. No BuildNDTable is needed here, since LoadSettings ends with it.
    StoreConfig(shown_path_);
    LoadSettings(BackupPath());
  }
  Hide();
}

void TSetupForm::LoadButtonClick() {
  OpenDialog->Title = "Restore Setup from File";
  const std::string own = TablixUtility->ReadString("Config", "");
  OpenDialog->FileName = own;
  // With no stored path the dialog keeps whatever folder it had.
  if (!own.empty()) OpenDialog->InitialDir = std::filesystem::path(own).parent_path().string();
  if (!OpenDialog->Execute()) return;
  const std::string chosen = WithDefaultName(OpenDialog->FileName);
  try {
    // The path is stored only after the load went through. If LoadSettings throws, "Config" still
    // names the previous file and the user sees the error text.
    LoadSettings(chosen);
    StoreConfig(chosen);
  } catch (const std::exception& error) {
    vcl::ShowMessage(error.what());
  }
}

void TSetupForm::SaveButtonClick() {
  SaveDialog->Title = "Save Setup to File";
  const std::string own = TablixUtility->ReadString("Config", "");
  SaveDialog->FileName = own;
  if (!own.empty()) SaveDialog->InitialDir = std::filesystem::path(own).parent_path().string();
  if (!SaveDialog->Execute()) return;
  const std::string chosen = WithDefaultName(SaveDialog->FileName);
  try {
    // As with loading, "Config" moves to the new file only once it has been written, so a failed
    // save does not leave the entry pointing at it.
    SaveSettings(chosen);
    StoreConfig(chosen);
  } catch (const std::exception& error) {
    vcl::ShowMessage(error.what());
  }
}

}  // namespace tablix
