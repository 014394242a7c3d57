/*
 * Runs the settings dialog against a real configuration, with scripted users and a fake motor
 * toolbar. The fixture stores known values, a test queues what the user does in each window, and
 * Run builds and executes a new dialog. The checks then compare the texts on screen, the message
 * boxes and the records left in the configuration. Answers are used in the order they were queued,
 * so a refused OK needs a further answer that leaves the dialog.
 */
#include "morvane/m2/dialogs/m2_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "morvane/controls/install.h"
#include "morvane/m2/dialogs/advanced.h"
#include "morvane/m2/dialogs/install.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/child_process.h"
#include "testing/scripted_message_boxes.h"
#include "testing/ui_input.h"

namespace {

// CB_SETCURSEL sends no notification, so the one a user's choice would cause is sent by hand;
// without it the dialog's handlers would not run.
void Choose(HWND dialog, int list, int index) {
  const HWND combo = GetDlgItem(dialog, list);
  SendMessage(combo, CB_SETCURSEL, index, 0);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

constexpr int kFocalLengthField = 17006;

std::string Text(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

class Setup : public morvane_test::ConfigTest {
 protected:
  // The steps are chosen for easy figures: at 50 steps/mm one step is 0.02 mm.
  Setup() {
    RegisterM2Dialogs();
    config_ = MakeConfig();
    M2Struct m2 = config_->GetM2();
    m2.StepsMM = 50;
    m2.M2Mode = 0;
    m2.NumberOfRuns = 4;
    m2.ZStart = 1000;  // 20 mm
    m2.ZStop = 20000;  // 400 mm
    m2.ZStep = 500;
    m2.FocalLength = 10000;
    m2.ZFix = 40000;
    m2.ZLens = 5000;
    m2.ZCam = 500;
    // The sum of ZFix, ZLens and ZCam, which makes 910 mm the end of the table's travel.
    m2.ZCal = 45500;
    m2.ZMin = 100;  // the table's travel starts at 2 mm
    m2.StepRate = 1000;
    config_->SetM2(m2);
    ComputationsStruct computations = config_->GetComputations();
    // Index 2 is "Knife Edge", the one method whose clip fields can be edited.
    computations.BeamWidthMethod = 2;
    computations.ClipLow = 20.0;
    computations.ClipHigh = 80.0;
    computations.Multiplier = 2.0;
    config_->SetComputations(computations);
    config_->SetM2Toolbar(&toolbar_);
  }
  // toolbar_ is declared after config_ and goes first, so the configuration must let go of it
  // here.
  ~Setup() override { config_->SetM2Toolbar(nullptr); }

  int Run() {
    M2Dialog dialog(nullptr, config_.get());
    return dialog.Execute();
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  testing_kit::FakeM2Toolbar toolbar_;
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(Setup, OkStoresMillimetresAsStepsAndTheLensOnAnEvenStep) {
  const struct {
    const char* focal;
    // 100.02 mm is step 5001 and goes up to 5002, 100.00 mm is already even at 5000, and 100.05 mm
    // is 5002.5, which becomes 5003 and then 5004.
    int steps;
  } kCases[] = {{"100.02", 5002}, {"100.00", 5000}, {"100.05", 5004}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.focal);
    dialogs_.Answer(IDOK, [&](HWND d) {
      SetDlgItemText(d, 17006, c.focal);
      SetDlgItemText(d, 17010, "100.00");
      SetDlgItemText(d, 17012, "300.50");
      SetDlgItemText(d, 17014, "2.5");
      SetDlgItemText(d, 17003, "second run");
    });
    EXPECT_EQ(Run(), IDOK);
    const M2Struct m2 = config_->GetM2();
    EXPECT_EQ(+m2.FocalLength, c.steps);
    EXPECT_EQ(+m2.ZStart, 5000);
    EXPECT_EQ(+m2.ZStop, 15025);
    EXPECT_EQ(+m2.ZStep, 125);
    EXPECT_STREQ(m2.Comment, "second run");
  }
  // The texts from the first opening, before anything was typed: 10000 steps read 200.00 mm.
  const auto in = dialogs_.shown().at(0).texts_in;
  EXPECT_EQ(in.at(17006), "200.00");
  EXPECT_EQ(in.at(17010), "20.00");
  EXPECT_EQ(in.at(17012), "400.00");
  EXPECT_EQ(in.at(17017), "4");
}

TEST_F(Setup, NinetyTenFixesTheClipsAndGreysThem) {
  bool enabled_ninety = true, enabled_knife = false;
  std::string low, high, multiplier;
  dialogs_.Answer(IDOK, [&](HWND d) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 15003)));  // Knife Edge stored
    // Index 1 is "90/10 Knife Edge". The fields are read straight afterwards because the handler
    // has finished when Choose returns.
    Choose(d, 15002, 1);
    low = Text(d, 15003);
    high = Text(d, 15005);
    multiplier = Text(d, 15007);
    enabled_ninety = IsWindowEnabled(GetDlgItem(d, 15003)) || IsWindowEnabled(GetDlgItem(d, 15005)) ||
                     IsWindowEnabled(GetDlgItem(d, 15007)) || IsWindowEnabled(GetDlgItem(d, 15029)) ||
                     IsWindowEnabled(GetDlgItem(d, 15008));
    // Goes through Knife Edge to see the fields enabled again, then back to 90/10 so that this
    // method is the one stored.
    Choose(d, 15002, 2);
    enabled_knife = IsWindowEnabled(GetDlgItem(d, 15003)) && IsWindowEnabled(GetDlgItem(d, 15030));
    Choose(d, 15002, 1);
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_DOUBLE_EQ(std::strtod(low.c_str(), nullptr), 10.0);
  EXPECT_DOUBLE_EQ(std::strtod(high.c_str(), nullptr), 90.0);
  EXPECT_EQ(multiplier, "1.561e+00");  // four digits on screen
  EXPECT_FALSE(enabled_ninety);
  EXPECT_TRUE(enabled_knife);
  const ComputationsStruct stored = config_->GetComputations();
  EXPECT_EQ(+stored.BeamWidthMethod, 1);
  EXPECT_DOUBLE_EQ(+stored.ClipLow, 10.0);
  EXPECT_DOUBLE_EQ(+stored.ClipHigh, 90.0);
  // The method's own multiplier is stored, not the four digits shown.
  EXPECT_DOUBLE_EQ(+stored.Multiplier, 1.5608);
}

TEST_F(Setup, ZStartAboveZStopIsRefused) {
  const M2Struct before = config_->GetM2();
  // The box has a single button; after it the dialog stays open, and the queued Cancel ends it.
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [](HWND d) {
    SetDlgItemText(d, 17010, "500");
    SetDlgItemText(d, 17012, "400");
  });
  dialogs_.Cancel();
  EXPECT_EQ(Run(), IDCANCEL);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Z Start cannot be greater than Z Stop");
  EXPECT_EQ(boxes_.shown()[0].caption, "Invalid Z Start");
  // Nothing was stored, although OK was pressed once.
  EXPECT_EQ(+config_->GetM2().ZStart, +before.ZStart);
}

TEST_F(Setup, ANewResolutionIsAskedAboutAndCancelKeepsTheDialog) {
  const int stored = config_->GetCamera().Resolution;
  boxes_.Answer(IDCANCEL);
  // Resolution is 0 or 1, so 1 - stored is always the other entry.
  dialogs_.Answer(IDOK, [stored](HWND d) { Choose(d, 12046, 1 - stored); });
  dialogs_.Cancel();
  EXPECT_EQ(Run(), IDCANCEL);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "Resolution Changed");
  EXPECT_EQ(boxes_.shown()[0].text,
            "You have changed the Resolution.  All frame data will be lost.  \nPress OK to continue.");
  EXPECT_EQ(config_->GetCamera().Resolution, stored);
}

TEST_F(Setup, DuringARunTheControlsAreGreyAndOkStoresNothing) {
  // Set before the dialog opens, because SetupWindow is where the controls are greyed.
  config_->SetRunning(true);
  const M2Struct before = config_->GetM2();
  std::vector<int> enabled;
  dialogs_.Answer(IDOK, [&](HWND d) {
    for (const int id : {17001, 17004, 17005, 17010, 17019, 12046, 15002, 17017, 17024, 17028})
      if (IsWindowEnabled(GetDlgItem(d, id))) enabled.push_back(id);
    // A program can still write into a greyed field, so the last check shows that storing is
    // skipped and not merely that typing is blocked.
    SetDlgItemText(d, 17003, "changed");
  });
  EXPECT_EQ(Run(), IDOK);
  config_->SetRunning(false);
  EXPECT_TRUE(enabled.empty());
  EXPECT_STREQ(config_->GetM2().Comment, before.Comment);
}

TEST_F(Setup, TheModeListOffersAutoOnlyWithATableMotorAndAutoKeepsZOnTheTable) {
  int count = 0;
  // The fake toolbar starts without a table motor, so "Manual" is the only entry.
  dialogs_.Answer(IDCANCEL, [&](HWND d) { count = static_cast<int>(SendDlgItemMessage(d, 17019, CB_GETCOUNT, 0, 0)); });
  Run();
  EXPECT_EQ(count, 1);

  toolbar_.motor_type = 1;
  std::string start, stop;
  dialogs_.Answer(IDOK, [&](HWND d) {
    SetDlgItemText(d, 17010, "0.00");
    SetDlgItemText(d, 17012, "2000.00");
    // Switching to Auto narrows the range to the table's travel, and both values move to its ends:
    // ZMin 100 / 50 = 2.00 and ZCal 45500 / 50 = 910.00.
    Choose(d, 17019, 1);
    start = Text(d, 17010);
    stop = Text(d, 17012);
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(start, "2.00");
  EXPECT_EQ(stop, "910.00");
  EXPECT_EQ(+config_->GetM2().M2Mode, 1);
  // 2.00 mm on screen goes back to 100 steps, the value of ZMin.
  EXPECT_EQ(+config_->GetM2().ZStart, 100);
}

// The same change is made in the advanced dialog twice, with the settings dialog cancelled the
// first time and accepted the second.
TEST_F(Setup, AdvancedChangesReachTheConfigurationOnlyWithOk) {
  toolbar_.motor_type = 1;
  for (const int closing : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(closing);
    boxes_.Answer(IDOK);  // recalibrate the table
    // The message is sent, not posted, so the advanced dialog opens and closes before this step
    // returns.
    dialogs_.Answer(closing, [](HWND d) {
      SendMessage(d, WM_COMMAND, MAKEWPARAM(17028, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 17028)));
    });
    // The advanced dialog runs inside the click, before the settings dialog is answered.
    dialogs_.Answer(IDOK, [](HWND d) { SetDlgItemText(d, 17104, "200.00"); });
  }
  // The order of the script: the settings dialog comes first, then its advanced one.
  EXPECT_EQ(Run(), IDCANCEL);
  // The advanced dialog was accepted, yet its change went no further than the settings dialog's
  // own copy.
  EXPECT_EQ(+config_->GetM2().ZLens, 5000);
  EXPECT_EQ(Run(), IDOK);
  // 200.00 mm times 50 is 10000 steps, and ZCal follows as 40000 + 10000 + 500.
  EXPECT_EQ(+config_->GetM2().ZLens, 10000);
  EXPECT_EQ(+config_->GetM2().ZCal, 50500);
}

// A user types a bad focal length and clicks OK: the field's check as the
// focus leaves it shows its range once, and the click that took the focus
// does not go on to press OK and check the field again.
TEST_F(Setup, ABadValueAndAClickOnOkShowOneRangeBox) {
  // Sets the fixture's scripted answers aside, so that the range box opens as a dialog of its own
  // and arrives at the handler below.
  ui::ScopedMessageBoxHandler real_boxes({});
  ui::SetInteractive(true);
  std::vector<std::string> boxes;
  HWND settings = nullptr;
  ui::ScopedDialogHandler script([&](const ui::DialogRequest& request) -> std::optional<INT_PTR> {
    // The first request is the settings dialog; later ones are message boxes. Returning no value
    // lets each window go on running by itself.
    if (settings == nullptr) {
      settings = request.dialog;
      ShowWindow(settings, SW_SHOWNORMAL);  // the clicks find it under the pointer
      // 5 mm lies below the smallest focal length, 20 mm. The click into the field gives it the
      // focus, so that the click on OK takes it away.
      SetDlgItemText(settings, kFocalLengthField, "5");
      testing_kit::Click(GetDlgItem(settings, kFocalLengthField));
      testing_kit::Click(GetDlgItem(settings, IDOK));
      return std::nullopt;
    }
    char text[128] = "";
    // 0xFFFF is the id of the message box's text.
    GetDlgItemText(request.dialog, 0xFFFF, text, sizeof text);
    boxes.push_back(request.caption + ": " + text);
    // Posted, so the box closes only after this handler has returned and its own loop runs.
    PostMessage(request.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The settings dialog is left once the box is gone.
    if (boxes.size() == 1) PostMessage(settings, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return std::nullopt;
  });
  const int ended = Run();
  ui::SetInteractive(false);
  EXPECT_EQ(ended, IDCANCEL);
  // The box has an empty caption, hence the leading colon. A second check of the field would add a
  // second entry.
  EXPECT_EQ(boxes, (std::vector<std::string>{": Value is not in the range 20.00 to 20000.00."}));
  EXPECT_EQ(+config_->GetM2().FocalLength, 10000);
}

// The settings a fresh build ships pass the dialog's checks as they are.
TEST_F(Setup, TheShippedSettingsCloseWithOkUnchanged) {
  // Another program writes the default configuration into the fixture's folder, where MakeConfig
  // then finds it.
  const testing_kit::ChildResult written = testing_kit::RunChild({MORVANE_DEFAULT_CONFIG, folder_.path().string()});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  // The old configuration is replaced on the next line, so the toolbar moves over to the new one.
  config_->SetM2Toolbar(nullptr);
  config_ = MakeConfig();
  config_->SetM2Toolbar(&toolbar_);
  const M2Struct before = config_->GetM2();
  ASSERT_EQ(before.FocalLength / before.StepsMM, 200);
  dialogs_.Answer(IDOK);
  EXPECT_EQ(Run(), IDOK);
  // No answer was queued for a box: the shipped values must raise neither a complaint nor a
  // question.
  EXPECT_TRUE(boxes_.shown().empty());
  const M2Struct after = config_->GetM2();
  // Equal only if the shipped focal length is already an even number of steps.
  EXPECT_EQ(+after.FocalLength, +before.FocalLength);
  EXPECT_EQ(+after.NumberOfRuns, +before.NumberOfRuns);
  EXPECT_EQ(+after.ZStart, +before.ZStart);
  EXPECT_EQ(+after.ZStop, +before.ZStop);
  EXPECT_EQ(+after.ZStep, +before.ZStep);
  EXPECT_DOUBLE_EQ(+after.WaveLength, +before.WaveLength);
}

// The M2 resource must give the settings dialog, and a different resource must reach the maker
// that was passed in.
TEST_F(Setup, TheMakerBuildsTheSettingsDialog) {
  const morvane::DialogMaker maker = morvane::m2_dialogs::TM2DialogMaker(morvane::controls::TAppendOverDialogMaker());
  dialogs_.Cancel();
  auto dialog = maker({morvane::kM2DialogResource, nullptr, config_.get(), nullptr});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Execute(), IDCANCEL);
  EXPECT_EQ(dialogs_.shown()[0].caption, "M\xB2 Setup");
  // The second request is for the append question, and its answer shows that the inner maker built
  // it.
  dialogs_.Answer(morvane::kNoAnswer);
  auto question = maker({morvane::kAppendOverDialogResource, nullptr, config_.get(), nullptr, "run.zev"});
  EXPECT_EQ(question->Execute(), morvane::kNoAnswer);
}

}  // namespace
