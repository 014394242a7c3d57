/*
 * Drives the position dialog by script: Open queues a button and an action, runs the dialog
 * modally and returns its answer, while the location comes back through the caller's step count.
 * Actions work on the live window, so window state is read inside them. What is checked afterwards
 * comes from the recorded texts, the configuration or the registry. The fixture sets 100 steps to
 * the millimetre, so 1000 steps show as 10.00.
 */
#include "morvane/m2/manual/manual_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "morvane/config/config.h"
#include "morvane/controls/validators.h"
#include "morvane/m2/manual/manual_plan.h"
#include "morvane/records/app_settings.h"
#include "platform/win/kernel/registry.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"

namespace {

class ManualDialog : public morvane_test::ConfigTest {
 protected:
  // The strings and the dialog are registered before a test can open one. StepsMM is fixed because
  // the expected numbers depend on it: a typed 12.34 must come back as 1234.
  ManualDialog() {
    winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
    RegisterManualDialog();
    config_ = MakeConfig();
    M2Struct m2 = config_->GetM2();
    m2.StepsMM = 100;
    config_->SetM2(m2);
  }

  // Opens the dialog on `steps`, lets `act` work on it, presses `button`;
  // returns the answer and leaves the location in `steps`.
  int Open(int& steps, int button, std::function<void(HWND)> act = {}) {
    // The answer has to be queued before Execute, which does not return until the dialog has
    // ended.
    dialogs_.Answer(button, std::move(act));
    TManualDialog dialog(nullptr, config_.get(), "Step 1.  Position the camera", &steps);
    return dialog.Execute();
  }

  // Reads the control's own style bit. IsWindowVisible would also be false for a lit lamp whose
  // parent is hidden.
  static bool Shown(HWND dialog, int id) {
    return (GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }

  // "(none)" marks an absent value, which keeps it apart from a stored empty text.
  std::string Stored() {
    char text[64] = "";
    return config_->GetKey("ManualDialog", text, sizeof text) ? text : "(none)";
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  testing_kit::ScriptedDialogs dialogs_;
};

TEST_F(ManualDialog, EveryButtonGivesBackTheLocationLeftInTheField) {
  const struct {
    int button;
    const char* typed;  // null: as proposed
    int answer, steps;
  } kCases[] = {
      {kManualContinue, "12.34", 1, 1234},
      {kManualContinue, nullptr, 1, 1000},
      {kManualSkip, "55.5", 5, 5550},
      {kManualAbort, nullptr, 3, 1000},
      {kManualEnd, "0", 8, 0},
      {kManualContinue, "abc", 1, 1000},  // a text the field refuses: the proposal stands
      {IDCANCEL, nullptr, IDCANCEL, 1000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.button);
    SCOPED_TRACE(c.typed ? c.typed : "");
    int steps = 1000;
    EXPECT_EQ(Open(steps, c.button,
                   [&](HWND d) {
                     if (c.typed) SetDlgItemText(d, kManualZLocation, c.typed);
                   }),
              c.answer);
    EXPECT_EQ(steps, c.steps);
    // The newest record holds the texts as the dialog opened: the field is 10.00 even in the case
    // that then types 12.34.
    const auto shown = dialogs_.shown().back();
    EXPECT_EQ(shown.caption, "Manual Capture Control");
    EXPECT_EQ(shown.texts_in.at(kManualZLocation), "10.00");
    EXPECT_EQ(shown.texts_in.at(kManualMessage), "Step 1.  Position the camera");
  }
}

TEST_F(ManualDialog, TheRemoteLowerLimitIsATablePositionInSteps) {
  // The limit is set by a free function, not through config_. At 100 steps per millimetre, "3" is
  // 300 steps, below 500, so the proposed 1000 stands; "5" lies exactly on the limit and is
  // accepted.
  morvane::SetRemoteZMin(500.0);  // 5 mm
  const struct {
    const char* typed;
    int steps;
  } kCases[] = {{"6", 600}, {"3", 1000}, {"5", 500}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    int steps = 1000;
    Open(steps, kManualContinue, [&](HWND d) { SetDlgItemText(d, kManualZLocation, c.typed); });
    EXPECT_EQ(steps, c.steps);
  }
  // Cleared so that the limit does not carry over into later tests of the same process.
  morvane::SetRemoteZMin(0.0);
}

TEST_F(ManualDialog, TheLampsShowTheBitsPostedToIt) {
  int steps = 0;
  Open(steps, kManualContinue, [](HWND d) {
    for (const int id : {kManualLampDim, kManualLampBright, kManualLampMisaligned, kManualLampBig})
      EXPECT_FALSE(Shown(d, id)) << id;
    const struct {
      int bits;
      bool dim, bright, misaligned, big;
    } kCases[] = {
        {morvane::m2::kLampTooDim, true, false, false, false},
        {morvane::m2::kLampTooBright, false, true, false, false},
        {morvane::m2::kLampMisaligned | morvane::m2::kLampTooDim, true, false, true, false},
        {morvane::m2::kLampTooBig, false, false, false, true},
        {0, false, false, false, false},
    };
    // All cases go to the same open dialog, so each also proves that lamps of the case before go
    // out: after misaligned and dim, only the big lamp may show.
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.bits);
      // SendMessage returns once the dialog has handled the bits, so the lamps can be read at
      // once. The bits travel in the last parameter.
      SendMessage(d, kManualIndicators, kManualIndicators, c.bits);
      EXPECT_EQ(Shown(d, kManualLampDim), c.dim);
      EXPECT_EQ(Shown(d, kManualLampBright), c.bright);
      EXPECT_EQ(Shown(d, kManualLampMisaligned), c.misaligned);
      EXPECT_EQ(Shown(d, kManualLampBig), c.big);
    }
  });
}

TEST_F(ManualDialog, ItOpensWhereTheUserLastMovedIt) {
  int steps = 0;
  // No place kept yet: it opens centred and keeps nothing by being built.
  Open(steps, kManualContinue);
  EXPECT_EQ(Stored(), "(none)");

  // SWP_NOSIZE makes the two zeros after the position irrelevant; the dialog keeps its size.
  Open(steps, kManualContinue, [](HWND d) { SetWindowPos(d, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
  EXPECT_EQ(Stored(), "70,80");

  RECT at{};
  // The rectangle is taken while the dialog is open, since its window is gone after Open. This
  // opening moves nothing, and the stored place must stay as it was.
  Open(steps, kManualContinue, [&](HWND d) { GetWindowRect(d, &at); });
  EXPECT_EQ(at.left, 70);
  EXPECT_EQ(at.top, 80);
  EXPECT_EQ(Stored(), "70,80");

  // A value that is no place leaves the dialog where it was made.
  ASSERT_TRUE(config_->WriteKey("ManualDialog", "near the window"));
  RECT centred{};
  Open(steps, kManualContinue, [&](HWND d) { GetWindowRect(d, &centred); });
  // The centred position depends on the screen, so the test only rules out the earlier left edge
  // of 70.
  EXPECT_NE(centred.left, 70);
}

TEST_F(ManualDialog, WithTheConsoleCameraThePlaceIsTheConsoleCamerasOwn) {
  // This switch also lies outside the fixture and must be on while the dialog opens and is moved.
  // It is turned off again before the checks.
  morvane::SetHeliVex3(true);
  MiscStruct misc = config_->GetMisc();
  misc.FrameGrabberSerialNumber = 4321;
  config_->SetMisc(misc);
  int steps = 0;
  Open(steps, kManualContinue, [](HWND d) { SetWindowPos(d, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
  morvane::SetHeliVex3(false);

  // Goes to the registry directly to show which key holds the place. A key that cannot be opened
  // and a key without the value give different texts.
  const auto read = [](const char* path) -> std::string {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
    char text[64] = "";
    DWORD size = sizeof text;
    const LONG status = RegQueryValueEx(key, "ManualDialog", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? text : "(none)";
  };
  EXPECT_EQ(read("SOFTWARE\\Quorveld\\ZevM2\\4321"), "30,40");
  // Expecting "(none)" here means the parent key exists but was given no place of its own.
  EXPECT_EQ(read("SOFTWARE\\Quorveld\\ZevM2"), "(none)");
}

}  // namespace
