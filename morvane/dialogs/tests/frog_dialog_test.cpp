/*
 * Runs the FROG dialog with scripted answers against a config and a fake frame store. The fixture
 * loads a frame, makes it the current one and stores known settings; the dialog takes the point
 * counts from the frame and the other values from the settings. Each test queues its answers
 * before Run and then checks the messages shown and the settings left in the config. Much of it
 * concerns the file name, which is checked under the .frg extension even where another one was
 * typed.
 */
#include "morvane/dialogs/frog_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

// These ids have to match the dialog's template. The spin ids are listed because each spin control
// is enabled and disabled along with its edit.
constexpr int kFrogFile = 21001, kUseHeader = 11501, kDelayPoints = 11502, kWavelengthPoints = 11504;
constexpr int kDelay = 11506, kDelaySpin = 11507, kWavelength = 11508, kWavelengthSpin = 11509;
constexpr int kCenter = 11510, kCenterSpin = 11511;

class FROGDialogTest : public morvane_test::ConfigTest {
 protected:
  // Frame 2 is loaded and the status bar names it as current, so the dialog has a 640 by 480 frame
  // to describe. The wavelength increment is negative to cover the sign on the way through the
  // dialog and back.
  FROGDialogTest() {
    RegisterFROGDialog();
    config_ = MakeConfig();
    frames_ = std::make_unique<testing_kit::FakeFrameStore>(config_.get());
    config_->SetFrameBuffer(frames_.get());
    frames_->Load(2, testing_kit::TestFrame(640, 480, 0));
    status_bar_.current_frame = 2;
    FROGStruct frog{};
    std::snprintf(frog.FROGFileName, sizeof frog.FROGFileName, "%s", Path("pulse.frg").c_str());
    frog.UseHeaderInfo = true;
    frog.DelayIncrement = 2.5;
    frog.WavelengthIncrement = -0.5;
    frog.CenterWavelength = 800.0;
    config_->SetFROG(frog);
    stored_ = frog;
  }

  int Run() {
    FROGDialog dialog(nullptr, config_.get());
    return dialog.Execute();
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  bool Unchanged() const {
    // The comparison covers every byte of the struct, not just the fields a test edited.
    const FROGStruct now = config_->GetFROG();
    return std::memcmp(&now, &stored_, sizeof now) == 0;
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  std::unique_ptr<testing_kit::FakeFrameStore> frames_;
  FROGStruct stored_{};
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// 640 and 480 come from the loaded frame, not from the stored settings. The wavelength increment
// is not typed over, so its -0.5 also has to survive being shown as text and read back. The stored
// name gets an upper-case .FRG, while the messages in the tests below show a lower-case .frg.
TEST_F(FROGDialogTest, ShowsTheCurrentFramesSizeDisabledAndStoresANameWithoutExtensionWithFrg) {
  bool pointsEnabled = true;
  dialogs_.Answer(IDOK, [&](HWND d) {
    // Whether a control is enabled can be asked only while the dialog is up, so it is recorded
    // here and checked after Run.
    pointsEnabled = IsWindowEnabled(GetDlgItem(d, kDelayPoints)) || IsWindowEnabled(GetDlgItem(d, kWavelengthPoints));
    SetDlgItemText(d, kFrogFile, Path("shot").c_str());
    SetDlgItemText(d, kDelay, "-10000");
    SetDlgItemText(d, kCenter, "1030");
  });
  EXPECT_EQ(Run(), IDOK);
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Save FROG As...");
  EXPECT_EQ(shown[0].texts_in.at(kDelayPoints), "640");
  EXPECT_EQ(shown[0].texts_in.at(kWavelengthPoints), "480");
  // The stored 800 is shown in scientific notation, yet a plain "1030" is accepted when typed.
  EXPECT_EQ(shown[0].texts_in.at(kCenter), "8.000e+02");
  EXPECT_FALSE(pointsEnabled);
  const FROGStruct now = config_->GetFROG();
  EXPECT_EQ(std::string(now.FROGFileName), Path("shot.FRG"));
  EXPECT_TRUE(now.UseHeaderInfo);
  EXPECT_EQ(+now.DelayIncrement, -10000.0);
  EXPECT_EQ(+now.WavelengthIncrement, -0.5);
  EXPECT_EQ(+now.CenterWavelength, 1030.0);
  EXPECT_TRUE(boxes_.shown().empty());
}

// The refusal leaves the dialog open, so the queued Cancel is what ends it, and the stored 800
// stays.
TEST_F(FROGDialogTest, ACentreWavelengthOfZeroIsRefused) {
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [](HWND d) { SetDlgItemText(d, kCenter, "0"); });
  dialogs_.Cancel();
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_EQ(boxes_.shown().size(), 1u);
  EXPECT_TRUE(Unchanged());
}

// Switching the header off greys the values but does not drop them: the 800 is still there after
// OK.
TEST_F(FROGDialogTest, UntickingTheHeaderDisablesTheValuesAndOkStillStoresThem) {
  // It starts as true, so the test fails if the second answer never runs. Inside that answer it is
  // cleared and becomes true again if one of the six controls is enabled.
  bool enabled = true;
  // Setting the tick sends no notification, so the answer with the box's id is what makes the
  // dialog react.
  dialogs_.Answer(kUseHeader, [](HWND d) { CheckDlgButton(d, kUseHeader, BST_UNCHECKED); });
  dialogs_.Answer(IDOK, [&](HWND d) {
    enabled = false;
    for (const int id : {kDelay, kDelaySpin, kWavelength, kWavelengthSpin, kCenter, kCenterSpin})
      enabled = enabled || IsWindowEnabled(GetDlgItem(d, id));
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_FALSE(enabled);
  const FROGStruct now = config_->GetFROG();
  EXPECT_FALSE(now.UseHeaderInfo);
  EXPECT_EQ(+now.CenterWavelength, 800.0);
}

// The question is about the file the export writes, whose extension is .frg.
TEST_F(FROGDialogTest, AnExistingFileIsAskedAboutOnceUnderTheNameTheExportWrites) {
  testing_kit::WriteBytes(Path("shot.frg"), "old");
  testing_kit::WriteBytes(Path("other.txt"), "old");
  // No: the dialog stays open; Yes: stored.
  boxes_.Answer(IDNO);
  // The replies are used in order: No for the first OK, Yes for the second.
  boxes_.Answer(IDYES);
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kFrogFile, Path("shot.txt").c_str()); });
  // This OK edits nothing, because the name typed before the No is still in the edit.
  dialogs_.Answer(IDOK);
  EXPECT_EQ(Run(), IDOK);
  ASSERT_EQ(boxes_.shown().size(), 2u);
  EXPECT_EQ(boxes_.shown()[0].text, "The file already exists.  Do you want to overwrite?");
  EXPECT_EQ(boxes_.shown()[0].caption, Path("shot.frg"));
  EXPECT_EQ(boxes_.shown()[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // The setting keeps "shot.txt" as typed, although the question was about "shot.frg".
  EXPECT_EQ(std::string(config_->GetFROG().FROGFileName), Path("shot.txt"));

  // "other.txt" exists, but "other.frg", which is written, does not.
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kFrogFile, Path("other.txt").c_str()); });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(boxes_.shown().size(), 2u);
}

// The caption shows the name after the extension is added: "missing/shot" is reported as
// "missing/shot.frg", while "sh*t.frg" stays as typed.
TEST_F(FROGDialogTest, BadPathsKeepTheDialogOpenAndAHiddenNameIsAName) {
  const struct {
    std::string typed;
    std::string caption;
    const char* text;
  } kCases[] = {
      {Path("missing/shot"), Path("missing/shot.frg"), "Directory path does not exist."},
      {Path("sh*t.frg"), Path("sh*t.frg"), "File name contains illegal characters."},
      // No name: not a hidden ".frg" in the working folder.
      {"", ".frg", "Error in directory path or file name."},
      {Path(".frg"), Path(".frg"), "Error in directory path or file name."},
  };
  // None of these cases stores anything, so the settings kept by the constructor serve as the
  // reference throughout.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    boxes_.Answer(IDOK);
    dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kFrogFile, c.typed.c_str()); });
    dialogs_.Cancel();
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(boxes_.shown().back().text, c.text);
    EXPECT_EQ(boxes_.shown().back().caption, c.caption);
    EXPECT_EQ(boxes_.shown().back().flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_TRUE(Unchanged());
  }
  // A hidden file the user named is a name like any other.
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kFrogFile, Path(".beam.frg").c_str()); });
  // The name already ends in .frg, so it is stored without a second extension.
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(std::string(config_->GetFROG().FROGFileName), Path(".beam.frg"));
}

}  // namespace
