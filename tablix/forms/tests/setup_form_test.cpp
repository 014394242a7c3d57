// The settings form's file: save and load, the keys it never writes, other
// keys of a shared section kept, and the slot lists in their order.
#include "tablix/forms/setup_form.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/ini_file.h"
#include "testing/ui_input.h"

namespace tablix {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SetupFormTest : public ::testing::Test {
 protected:
  SetupFormTest() : dir_(std::filesystem::temp_directory_path() / ("tablix_setup_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~SetupFormTest() override {
    delete form_;
    std::filesystem::remove_all(dir_);
  }
  std::string File(const char* name) { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  vcl::TApplication app_;
  TSetupForm* form_ = new TSetupForm(nullptr);
};

TEST_F(SetupFormTest, SaveThenLoadGivesTheSameValuesInWholeSteps) {
  form_->SZFix->SetValue(165.01);
  form_->SZLens->SetValue(-12.5);
  form_->SZCam->SetValue(30);
  form_->SStepsIndex->SetValue(30);
  form_->SHomeOffset->SetValue(40);
  form_->SWheelA[3]->SetValue(0.123);  // kept to hundredths
  form_->SWheelB[7]->SetValue(1.37);
  const std::string file = File("round.Setup");
  form_->SaveSettings(file);
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("ZFix=8250"), std::string::npos);
  for (const char* key : {"NDFiltersPerWheel", "ANDTable", "BNDTable"})
    EXPECT_EQ(text.find(key), std::string::npos) << key;

  TSetupForm other(nullptr);
  other.LoadSettings(file);
  EXPECT_DOUBLE_EQ(other.SZFix->Value(), 165.00);
  EXPECT_DOUBLE_EQ(other.SZLens->Value(), -12.5);
  EXPECT_DOUBLE_EQ(other.SZCam->Value(), 30);
  EXPECT_EQ(other.SStepsIndex->Value(), 30);
  EXPECT_EQ(other.SHomeOffset->Value(), 40);
  EXPECT_NEAR(other.SWheelA[3]->Value(), 0.12, 1e-9);
  EXPECT_NEAR(other.SWheelB[7]->Value(), 1.37, 1e-9);
}

// Every table position a file can hold, at two step sizes, through a
// field as a load shows it and a save reads it: loaded, saved, loaded and
// saved again, the same steps each time.
TEST_F(SetupFormTest, EveryStepValueComesBackThroughSaveAndLoad) {
  for (const int per_mm : {50, 40}) {
    int lost = 0;
    for (int steps = 0; steps <= 75000; ++steps) {
      TSetupForm::ShowSteps(form_->SZLens, steps, per_mm);
      const int saved = TSetupForm::ShownSteps(form_->SZLens, per_mm);
      TSetupForm::ShowSteps(form_->SZLens, saved, per_mm);
      const int again = TSetupForm::ShownSteps(form_->SZLens, per_mm);
      if ((saved != steps || again != steps) && ++lost <= 5)
        ADD_FAILURE() << per_mm << " steps/mm: " << steps << " steps came back as " << saved << ", " << again;
    }
    EXPECT_EQ(lost, 0) << per_mm << " steps/mm";
  }

  // The same through files, where whole steps were lost before.
  const std::string in = File("in.cfg"), out = File("out.cfg"), again = File("again.cfg");
  const struct {
    int per_mm, fix, lens, cam;
  } kFiles[] = {{50, 29, -1020, 4999}, {40, 59999, 79999, 3997}, {50, 25603, 1, 4586}};
  for (const auto& f : kFiles) {
    std::ofstream(in, std::ios::binary | std::ios::trunc) << "[M\xB2]\r\nStepsMM=" << f.per_mm << "\r\nZFix=" << f.fix
                                                          << "\r\nZLens=" << f.lens << "\r\nZCam=" << f.cam << "\r\n";
    form_->LoadSettings(in);
    form_->SaveSettings(out);
    form_->LoadSettings(out);
    form_->SaveSettings(again);
    for (const std::string* file : {&out, &again}) {
      const vcl::TIniFile ini(*file);
      EXPECT_EQ(ini.ReadInteger("M\xB2", "ZFix", -1), f.fix);
      EXPECT_EQ(ini.ReadInteger("M\xB2", "ZLens", -1), f.lens);
      EXPECT_EQ(ini.ReadInteger("M\xB2", "ZCam", -1), f.cam);
    }
  }

  // A file without the three keys leaves the fields as they are.
  form_->SZFix->SetValue(512.06);
  std::ofstream(in, std::ios::binary | std::ios::trunc) << "[M\xB2]\r\nStepsMM=40\r\n";
  form_->LoadSettings(in);
  EXPECT_EQ(form_->SZFix->Text(), "512.06");
}

// An installed program's folder that nobody may write to: the settings open
// all the same, and Cancel brings the values back.
TEST_F(SetupFormTest, SettingsOpenAndCancelWithAReadOnlyProgramFolder) {
  std::filesystem::path program = dir_ / "program";
  std::filesystem::create_directories(program);
  std::filesystem::permissions(program, std::filesystem::perms(0555));
  // Whom the mode does not stop (the super-user), a folder of the process
  // file system stops: nothing can be made there.
  if (std::ofstream(program / "probe").is_open()) {
    std::filesystem::remove(program / "probe");
    program = "/proc/self/fdinfo";
  }
  ASSERT_FALSE(std::ofstream(program / "probe").is_open());
  ::setenv("WIN_LAYER_PROGRAM_DIR", program.c_str(), 1);

  form_->SZFix->SetValue(200.02);
  form_->SHomeOffset->SetValue(40);
  EXPECT_NO_THROW(form_->FormShow());
  form_->SZFix->SetValue(300);
  form_->SHomeOffset->SetValue(60);
  form_->FormClose(vcl::mrCancel);
  EXPECT_EQ(form_->SZFix->Text(), "200.02");
  EXPECT_EQ(form_->SHomeOffset->Value(), 40);
  EXPECT_FALSE(std::filesystem::exists(program / "SaveSetupM2+ZEV"));
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  std::filesystem::permissions(dir_ / "program", std::filesystem::perms(0755));
}

// Tab and Shift+Tab go round the controls that take the focus (the two
// groups of fields are shown but disabled).
TEST_F(SetupFormTest, TabMovesBetweenTheFormsControls) {
  form_->Show();
  app_.ProcessMessages();
  form_->OKButton->SetFocus();
  const struct {
    bool back;
    vcl::TWinControl* focused;
  } kSteps[] = {{false, form_->CancelButton}, {false, form_->LoadButton}, {false, form_->SaveButton},
                {false, form_->OKButton},     {true, form_->SaveButton},  {true, form_->LoadButton}};
  for (const auto& step : kSteps) {
    if (step.back) {
      testing_kit::Press(VK_TAB, {VK_SHIFT});
    } else {
      testing_kit::Press(VK_TAB);
    }
    app_.ProcessMessages();
    EXPECT_TRUE(step.focused->Focused()) << step.focused->Name;
  }
  form_->Hide();
}

// The fields of the two disabled groups take neither a click nor typing,
// whether enabled themselves or not (the steps per millimetre and per index).
TEST_F(SetupFormTest, TheDisabledGroupsFieldsTakeNoClickAndNoTyping) {
  form_->Show();
  app_.ProcessMessages();
  form_->OKButton->SetFocus();
  EXPECT_FALSE(form_->SStepsMM->Enabled());
  EXPECT_FALSE(form_->SStepsIndex->Enabled());
  vcl::TWinControl* const kFields[] = {form_->SZFix, form_->SStepsMM, form_->SStepsIndex, form_->SHomeOffset,
                                       form_->SWheelA[3]};
  for (vcl::TWinControl* field : kFields) {
    SCOPED_TRACE(field->Name);
    const std::string before = field->Text();
    testing_kit::Click(field->Handle(), POINT{10, 8});
    app_.ProcessMessages();
    testing_kit::Type("77");
    app_.ProcessMessages();
    EXPECT_FALSE(field->Focused());
    EXPECT_EQ(field->Text(), before);
  }
  EXPECT_EQ(form_->SStepsMM->Value(), 50);
  form_->Hide();
}

TEST_F(SetupFormTest, SavingIntoAConfigurationKeepsItsOtherKeysAndSections) {
  const std::string file = File("zevm2.cfg");
  std::ofstream(file, std::ios::binary) << "[Misc]\r\nYorl=1\r\n\r\n[M\xB2]\r\nZStart=300\r\nStepsMM=80\r\n";
  form_->SaveSettings(file);
  const std::string text = ReadAll(file);
  EXPECT_NE(text.find("Yorl=1"), std::string::npos);
  EXPECT_NE(text.find("ZStart=300"), std::string::npos);
  EXPECT_NE(text.find("StepsMM=50"), std::string::npos);
  EXPECT_EQ(text.find("StepsMM=80"), std::string::npos);
}

TEST_F(SetupFormTest, LaterSlotListsOverrideEarlierOnes) {
  const std::string file = File("lists.cfg");
  std::ofstream(file, std::ios::binary)
      << "[M\xB2]\r\nNDTable=1,2,3,4,5,6,7,8,11,12,13,14,15,16,17,18\r\n"
      << "ANDTable=101,102,103,104,105,106,107,108,109,110,\r\nNDFiltersPerWheel=10\r\n";
  form_->SWheelB[8]->SetValue(9);
  form_->LoadSettings(file);
  EXPECT_DOUBLE_EQ(form_->SWheelA[0]->Value(), 1.01);  // ANDTable over NDTable
  EXPECT_DOUBLE_EQ(form_->SWheelA[9]->Value(), 1.10);
  EXPECT_DOUBLE_EQ(form_->SWheelB[0]->Value(), 0.11);
  EXPECT_DOUBLE_EQ(form_->SWheelB[8]->Value(), 9);  // no key gave it
  EXPECT_EQ(form_->SFiltersPerWheel->ItemIndex(), 1);
  EXPECT_TRUE(form_->SWheelA[9]->Enabled());
}

TEST_F(SetupFormTest, TheDefaultTableStartsWithTheShutter) {
  const auto& table = form_->NDTable();
  EXPECT_EQ(table[0].WheelA, 0);
  EXPECT_EQ(table[0].WheelB, 7);
  EXPECT_EQ(table[62].WheelA, 2);
  EXPECT_EQ(table[63].WheelA, 1);
}

}  // namespace
}  // namespace tablix
