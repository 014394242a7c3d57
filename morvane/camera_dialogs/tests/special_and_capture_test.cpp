/*
 * Runs the camera, special settings and capture dialogs without a user and checks what they leave
 * behind. A test first queues its answers: each holds an optional function that works the open
 * dialog's controls and the button that then closes it. Answers are used in the order queued, so
 * they must be in place before Execute. The special settings are judged by the record handed to
 * the dialog, the capture settings by what the configuration holds afterwards. Message boxes are
 * scripted the same way.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "morvane/camera_dialogs/camera_dialog.h"
#include "morvane/camera_dialogs/camera_special_dialog.h"
#include "morvane/camera_dialogs/capture_dialog.h"
#include "morvane/camera_dialogs/install.h"
#include "morvane/controls/validators.h"
#include "platform/ui/ui.h"
#include "platform/win/shell.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/scripted_shell.h"

namespace {

// Setting a combo box's selection from code sends no CBN_SELCHANGE, so the notice is sent by hand;
// without it the dialog would not react to the choice.
void ChooseEntry(HWND dialog, int list, int index) {
  const HWND combo = GetDlgItem(dialog, list);
  SendMessage(combo, CB_SETCURSEL, index, 0);
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Types into an editable combo box's field, as the keyboard would.
void Type(HWND dialog, int combo, const char* text) {
  // The first child of an editable combo box is its edit field, which takes the text without
  // touching the list's entries.
  SetWindowText(GetWindow(GetDlgItem(dialog, combo), GW_CHILD), text);
}

void ClickButton(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Blank entries are kept as empty strings, so a list of eight blanks gives eight elements and not
// an empty vector.
std::vector<std::string> ComboEntries(HWND dialog, int id) {
  std::vector<std::string> entries;
  const HWND combo = GetDlgItem(dialog, id);
  const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[300] = {};
    SendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

// Gives -1 (CB_ERR) when no entry is selected.
int Selected(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0)); }

std::vector<std::string> Labels(const CameraSpecialStruct& special) {
  std::vector<std::string> labels;
  for (const auto& label : special.ShutterLabels) labels.emplace_back(label);
  return labels;
}

class Dialogs : public morvane_test::ConfigTest {
 protected:
  Dialogs() {
    RegisterCameraDialogs();
    winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
    config_ = MakeConfig();
    record_ = morvane::DefaultCameraSpecialStruct();
    record_.Shutter = true;
    // The PLL value and the integration flag have no control in the dialog; they are set to show
    // that OK carries them through.
    record_.PLL[3] = 4321;
    record_.Integration = true;
  }

  // The dialog works on record_ through the pointer, so the test reads the outcome there; the
  // result is the id of the button that closed it.
  int RunSpecial() {
    CameraSpecialDialog dialog(nullptr, config_.get(), &record_);
    return dialog.Execute();
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  CameraSpecialStruct record_{};
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// Help in the special settings, opened from the camera dialog as a user
// opens it: the help at the dialog's own topic, the dialog left open.
TEST_F(Dialogs, HelpOpensTheSpecialSettingsTopicAndTheDialogStaysOpen) {
  config_->SetHelpFileName("help/m2_help.hlp");
  testing_kit::RecordedShell shell;
  bool open_after_help = false;
  // The click opens the special settings from inside this first answer, so the second answer is
  // used while the camera dialog is still waiting.
  dialogs_.Answer(IDCANCEL, [](HWND camera) { ClickButton(camera, 12082); });  // Advanced...
  dialogs_.Answer(IDCANCEL, [&](HWND special) {
    ClickButton(special, kHelpButton);
    open_after_help = IsWindow(special) != FALSE;
  });
  CameraDialog dialog(nullptr, config_.get(), nullptr, kCameraResource, nullptr);
  dialog.Execute();
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[0].caption, "Special Camera Settings");  // the inner one went first
  EXPECT_TRUE(open_after_help);
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].kind, winlayer::ShellRequest::Kind::kWinHelp);
  EXPECT_EQ(shell.calls()[0].file, "help/m2_help.hlp");
  EXPECT_EQ(shell.calls()[0].command, HELP_CONTEXT);
  EXPECT_EQ(shell.calls()[0].data, static_cast<ULONG_PTR>(kCameraSpecialResource));
}

TEST_F(Dialogs, ALabelTypedKeepsItsPlaceAndTheLastStaysLast) {
  const std::vector<std::string> before = Labels(record_);
  dialogs_.Answer(IDOK, [](HWND d) {
    ChooseEntry(d, 12054, 2);
    Type(d, 12054, "1/300");
    ChooseEntry(d, 12054, 7);  // leaves label 2 for label 7
    Type(d, 12054, "bulb");
    // Moving on to label 0 leaves label 7 in the same way, so both typed texts have been followed
    // by another choice before OK.
    ChooseEntry(d, 12054, 0);
  });
  EXPECT_EQ(RunSpecial(), IDOK);
  std::vector<std::string> expected = before;
  expected[2] = "1/300";
  expected[7] = "bulb";
  EXPECT_EQ(Labels(record_), expected);
  // What the dialog does not show survives it.
  EXPECT_EQ(+record_.PLL[3], 4321);
  EXPECT_TRUE(record_.Integration);
}

TEST_F(Dialogs, CancelLeavesTheSpecialRecordAsItWas) {
  // The whole record is compared byte for byte, so a change to a field this test does not touch
  // would fail it too.
  const CameraSpecialStruct before = record_;
  dialogs_.Answer(IDCANCEL, [](HWND d) {
    ChooseEntry(d, 12054, 1);
    Type(d, 12054, "changed");
    ChooseEntry(d, 12054, 3);
    ChooseEntry(d, 12011, 1);
    SetDlgItemText(d, 12040, "640");
  });
  EXPECT_EQ(RunSpecial(), IDCANCEL);
  EXPECT_EQ(std::memcmp(&before, &record_, sizeof before), 0);
}

TEST_F(Dialogs, TheCameraWindowIsHeldToItsRange) {
  // The values just outside the range, 1 and 2049, are refused: OK brings up a message box and the
  // dialog stays open. Each round therefore needs three scripts, an answer for the box, the OK
  // that fails and a cancel that ends the dialog.
  for (const char* refused : {"1", "2049"}) {
    SCOPED_TRACE(refused);
    boxes_.Answer(IDOK);
    dialogs_.Answer(IDOK, [refused](HWND d) { SetDlgItemText(d, 12040, refused); });
    dialogs_.Cancel();
    EXPECT_EQ(RunSpecial(), IDCANCEL);
  }
  EXPECT_EQ(boxes_.shown().size(), 2u);
  // The ends of the range, 2 and 2048, are themselves accepted and reach the record.
  for (const int accepted : {2, 2048}) {
    dialogs_.Answer(IDOK, [accepted](HWND d) {
      SetDlgItemText(d, 12040, std::to_string(accepted).c_str());
      ChooseEntry(d, 12011, 1);
      ChooseEntry(d, 12010, 1);
    });
    EXPECT_EQ(RunSpecial(), IDOK);
    EXPECT_EQ(+record_.HorizontalSize, accepted);
    EXPECT_EQ(+record_.TransferMode, 1);  // "Frame"
    EXPECT_TRUE(record_.SyncPolarity);
  }
}

// ---- Capture -----------------------------------------------------------------

class Capture : public Dialogs {
 protected:
  Capture() {
    MiscStruct misc = config_->GetMisc();
    misc.IntGain = true;  // the setter keeps the board value the dialog computed
    config_->SetMisc(misc);
  }
  // The capture dialog fits its choices to these two settings, so they are stored before it is
  // built. In the tests below mode 0 is a line camera, mode 1 a frame transfer camera, and mode 2
  // comes with trigger input.
  void Special(int transferMode, bool shutter) {
    CameraSpecialStruct special = config_->GetCameraSpecial();
    special.TransferMode = transferMode;
    special.Shutter = shutter;
    config_->SetCameraSpecial(special);
  }
  void Store(int triggerType) {
    CaptureStruct capture = config_->GetCapture();
    capture.TriggerType = triggerType;
    // A shutter choice other than the first, so that a test can tell whether OK kept it.
    capture.CameraShutter[0] = 5;
    config_->SetCapture(capture);
  }
  int Run() {
    CaptureDialog dialog(nullptr, config_.get());
    return dialog.Execute();
  }
};

TEST_F(Capture, TheGainFactorGivesTheBoardValue) {
  const struct {
    const char* factor;
    int gain1, gain4, expected;
  } kCases[] = {{"1.00", 50, 350, 50}, {"2.20", 50, 350, 170}, {"4.50", 10, 310, 359}, {"5.00", 0, 511, 511}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.factor);
    MiscStruct misc = config_->GetMisc();
    misc.CameraGain1 = c.gain1;
    misc.CameraGain4 = c.gain4;
    config_->SetMisc(misc);
    dialogs_.Answer(IDOK, [&c](HWND d) { SetDlgItemText(d, 13097, c.factor); });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(+config_->GetCapture().CameraGain[0], c.expected);
    EXPECT_DOUBLE_EQ(+config_->GetCapture().CameraGainEffect[0], std::strtod(c.factor, nullptr));
  }
}

TEST_F(Capture, ALineCameraOffersNoTriggerInputAndStoresCW) {
  Special(0, false);
  // Type 3 is trigger input, which this camera's list of three entries lacks; the selection falls
  // back to entry 0, and OK stores that in place of the 3.
  Store(3);
  std::vector<std::string> types, shutters;
  int type = -1;
  bool shutter_enabled = true;
  dialogs_.Answer(IDOK, [&](HWND d) {
    types = ComboEntries(d, 13007);
    type = Selected(d, 13007);
    shutters = ComboEntries(d, 13020);
    shutter_enabled = IsWindowEnabled(GetDlgItem(d, 13020));
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(types, (std::vector<std::string>{"CW", "Trigger Out", "Video Trigger"}));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(shutters, std::vector<std::string>(8, ""));
  EXPECT_FALSE(shutter_enabled);
  EXPECT_EQ(+config_->GetCapture().TriggerType, 0);
  // The disabled shutter list shows only blanks, yet the stored choice of 5 survives OK.
  EXPECT_EQ(+config_->GetCapture().CameraShutter[0], 5);
}

TEST_F(Capture, TriggerOutputIsPositiveAndTriggerInputChoosesThePolarity) {
  Special(2, true);
  Store(0);
  int polarity_out = -1;
  bool enabled_out = true, enabled_in = false, interval_out = false;
  std::string shutter;
  // The state of the controls changes with each trigger type, so it is read between the choices
  // and kept in locals for the checks after the dialog has closed.
  dialogs_.Answer(IDOK, [&](HWND d) {
    shutter = ComboEntries(d, 13020).at(1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 13008)));  // CW: no interval
    ChooseEntry(d, 13007, 1);
    polarity_out = Selected(d, 13011);
    enabled_out = IsWindowEnabled(GetDlgItem(d, 13011));
    interval_out = IsWindowEnabled(GetDlgItem(d, 13008));
    ChooseEntry(d, 13007, 3);
    enabled_in = IsWindowEnabled(GetDlgItem(d, 13011));
    ChooseEntry(d, 13011, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 13014)));
    // The click sent next only notifies the dialog and does not turn the check mark, so the mark
    // is set first.
    CheckDlgButton(d, 13013, BST_CHECKED);  // frame averaging on
    ClickButton(d, 13013);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 13014)));
    SetDlgItemText(d, 13014, "16");
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(shutter, "1/125 ");
  EXPECT_EQ(polarity_out, 1);
  EXPECT_FALSE(enabled_out);
  EXPECT_TRUE(interval_out);
  EXPECT_TRUE(enabled_in);
  const CaptureStruct stored = config_->GetCapture();
  EXPECT_EQ(+stored.TriggerType, 3);
  EXPECT_FALSE(stored.TriggerPolarity);
  EXPECT_TRUE(stored.Average);
  EXPECT_EQ(+stored.AverageFrames, 16);
}

TEST_F(Capture, AFrameTransferCameraAtFullResolutionRefusesTriggers) {
  Special(1, false);
  Store(0);
  CameraStruct camera = config_->GetCamera();
  // Resolution 0 is the X1 buffer the message speaks of. The refusal comes as soon as the type is
  // chosen, not at OK: the box appears and the selection is back at CW when ChooseEntry returns.
  camera.Resolution = 0;
  config_->SetCamera(camera, false);
  boxes_.Answer(IDOK);
  int after = -1;
  dialogs_.Answer(IDOK, [&](HWND d) {
    ChooseEntry(d, 13007, 2);
    after = Selected(d, 13007);
  });
  EXPECT_EQ(Run(), IDOK);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text,
            "Trigger In/Out and Video Trigger are not allowed with this style camera in X1 Camera Buffer Resolution.");
  EXPECT_EQ(after, 0);
  EXPECT_EQ(+config_->GetCapture().TriggerType, 0);
}

TEST_F(Capture, DuringARunOkStoresNothing) {
  Special(2, true);
  Store(0);
  config_->SetRunning(true);
  bool gain_enabled = true;
  dialogs_.Answer(IDOK, [&](HWND d) {
    gain_enabled = IsWindowEnabled(GetDlgItem(d, 13097));
    // Text can be set from code even in a disabled field, so the factor of 3.00 does get into the
    // dialog and the test shows that OK drops it.
    SetDlgItemText(d, 13097, "3.00");
    ChooseEntry(d, 13007, 1);
  });
  EXPECT_EQ(Run(), IDOK);
  config_->SetRunning(false);
  EXPECT_FALSE(gain_enabled);
  EXPECT_EQ(+config_->GetCapture().TriggerType, 0);
  EXPECT_DOUBLE_EQ(+config_->GetCapture().CameraGainEffect[0], 1.0);
}

TEST_F(Capture, TheMakerBuildsBothDialogsAndHandsOnTheRest) {
  const morvane::DialogMaker maker = morvane::camera_dialogs::TCameraDialogsMaker();
  // One cancel for each of the two dialogs; both are built before either is executed.
  dialogs_.Cancel();
  dialogs_.Cancel();
  auto camera = maker({morvane::kCameraDialogResource, nullptr, config_.get(), units_});
  auto capture = maker({morvane::kCaptureDialogResource, nullptr, config_.get(), nullptr});
  EXPECT_EQ(camera->Execute(), IDCANCEL);
  EXPECT_EQ(capture->Execute(), IDCANCEL);
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[0].caption, "Camera");
  EXPECT_EQ(dialogs_.shown()[1].caption, "Capture");
  auto other = maker({morvane::kM2DialogResource, nullptr, config_.get(), nullptr});
  // Both scripts are used up by now, so this IDCANCEL comes from the object the maker returns for
  // a resource it does not build.
  EXPECT_EQ(other->Execute(), IDCANCEL);  // not available here
}

}  // namespace
