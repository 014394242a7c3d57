/*
 * Runs the export dialog with scripted answers in place of a user and compares the config before
 * and after. The fixture stores known settings, a test queues its answers and message box replies,
 * and Run shows the dialog until one of them ends it. Replies have to be queued before Run,
 * because it returns only once the dialog has closed. What the controls held on opening is read
 * from the script's record, and what OK stored is read back from the config.
 */
#include "morvane/dialogs/export_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

// The tests reach the controls by these numbers, so they have to match the ids in the dialog's
// template.
constexpr int kExportBrowse = 21401, kExportFile = 21402, kPlot = 21403, kData = 21404;
constexpr int kStart = 21006, kStartSpin = 21007, kCount = 21405, kCountSpin = 21406;
constexpr int kBMP = 21407, kComma = 21408, kSpace = 21409;

class ExportDialogTest : public morvane_test::ConfigTest {
 protected:
  // The stored start frame, 5, differs from the status bar's current frame, 3, so a test can tell
  // which of the two the dialog shows. The ring holds 10 frames, which sets the upper limit the
  // range test probes.
  ExportDialogTest() {
    RegisterExportDialog();
    config_ = MakeConfig();
    config_->SetMaxNumberFrames(10);
    ExportStruct settings{};
    std::snprintf(settings.ExportFileName, sizeof settings.ExportFileName, "%s", Path("run.bmp").c_str());
    settings.ExportPlot = true;
    settings.ExportData = true;
    settings.StartFrame = 5;
    settings.NumberFrames = 4;
    settings.BMP = true;
    settings.FROG = true;
    settings.AsciiSpace = true;
    settings.ColumnRowSum = true;
    config_->SetExport(settings);
    stored_ = settings;
    status_bar_.current_frame = 3;
  }

  int Run() {
    ExportDialog dialog(nullptr, config_.get());
    return dialog.Execute();
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  // Compares the whole struct byte by byte, so a change to a setting the dialog does not show is
  // noticed too.
  bool Unchanged() const {
    const ExportStruct now = config_->GetExport();
    return std::memcmp(&now, &stored_, sizeof now) == 0;
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  ExportStruct stored_{};
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// The start edit shows 3, the current frame, and not the stored 5, and OK then stores that 3. A
// count of 0 is accepted. Ticking the comma box leaves the space box ticked, so both formats are
// stored together.
TEST_F(ExportDialogTest, OpensAtTheCurrentFrameAndOkStoresWhatItShows) {
  dialogs_.Answer(IDOK, [](HWND d) {
    CheckDlgButton(d, kPlot, BST_UNCHECKED);
    CheckDlgButton(d, kComma, BST_CHECKED);
    SetDlgItemText(d, kCount, "0");
  });
  EXPECT_EQ(Run(), IDOK);
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Export Image");
  EXPECT_EQ(shown[0].texts_in.at(kExportFile), Path("run.bmp"));
  EXPECT_EQ(shown[0].texts_in.at(kStart), "3");
  EXPECT_EQ(shown[0].texts_in.at(kCount), "4");
  EXPECT_EQ(shown[0].checks_in.at(kBMP), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(shown[0].checks_in.at(kComma), static_cast<UINT>(BST_UNCHECKED));
  const ExportStruct now = config_->GetExport();
  EXPECT_FALSE(now.ExportPlot);
  EXPECT_TRUE(now.ExportData && now.BMP && now.AsciiComma && now.AsciiSpace);
  // The unary plus passes a value, so the macro binds no reference to the struct's field.
  EXPECT_EQ(+now.StartFrame, 3);
  EXPECT_EQ(+now.NumberFrames, 0);
  // Not shown: kept as stored.
  EXPECT_TRUE(now.FROG && now.ColumnRowSum && !now.CursorData);
}

// The values of the disabled controls are still stored on OK: BMP, the space format and the count
// of 4 survive although data frames are switched off.
TEST_F(ExportDialogTest, UntickingDataFramesDisablesItsSevenControlsAndKeepsTheirValues) {
  bool enabled[7] = {};
  bool pathEnabled = false;
  // CheckDlgButton changes the tick without telling the dialog. Answering with the box's own id
  // delivers the command that makes the dialog update its controls, and the next answer sees the
  // result.
  dialogs_.Answer(kData, [](HWND d) { CheckDlgButton(d, kData, BST_UNCHECKED); });
  dialogs_.Answer(IDOK, [&](HWND d) {
    int i = 0;
    // The list has to keep as many ids as the array has places, seven, since the index is not
    // checked.
    for (const int id : {kStart, kStartSpin, kCount, kCountSpin, kBMP, kComma, kSpace})
      enabled[i++] = IsWindowEnabled(GetDlgItem(d, id)) != FALSE;
    pathEnabled = IsWindowEnabled(GetDlgItem(d, kExportFile)) && IsWindowEnabled(GetDlgItem(d, kPlot));
  });
  EXPECT_EQ(Run(), IDOK);
  for (const bool on : enabled) EXPECT_FALSE(on);
  EXPECT_TRUE(pathEnabled);
  const ExportStruct now = config_->GetExport();
  EXPECT_FALSE(now.ExportData);
  EXPECT_TRUE(now.BMP && now.AsciiSpace);
  EXPECT_EQ(+now.NumberFrames, 4);
}

// An accepted path ends the dialog at the first OK. A refused one raises one message and leaves
// the dialog open, so that case needs a message box reply and a Cancel to finish. The name needs
// something before its extension: ".bmp" alone is refused, while ".beam.bmp" passes.
TEST_F(ExportDialogTest, ThePathIsCheckedBeforeTheDialogCloses) {
  std::filesystem::create_directories(folder_.path() / "sub");
  testing_kit::WriteBytes(Path("sub/old.bmp"), "x");
  const struct {
    std::string path;
    const char* refusal;  // null: accepted
  } kCases[] = {
      {Path("sub/new.bmp"), nullptr},
      {Path("sub/old.bmp"), nullptr},  // the export asks about it
      {Path("missing/run.bmp"), "Directory path does not exist."},
      {Path("sub/ru*n.bmp"), "File name contains illegal characters."},
      {Path("sub/o?d.bmp"), "File name contains illegal characters."},
      {"", "Error in directory path or file name."},
      {Path("sub/"), "Error in directory path or file name."},
      {Path("sub/.bmp"), "Error in directory path or file name."},
      {Path("sub/.beam.bmp"), nullptr},  // a hidden file the user named
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const std::size_t before = boxes_.shown().size();
    // An accepted case changes the config, so the reference is read again for each case. Otherwise
    // a refusal after "sub/new.bmp" would be compared with the settings of the constructor.
    stored_ = config_->GetExport();
    dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kExportFile, c.path.c_str()); });
    if (c.refusal) {
      boxes_.Answer(IDOK);
      dialogs_.Cancel();  // still open after the message
      EXPECT_EQ(Run(), IDCANCEL);
      ASSERT_EQ(boxes_.shown().size(), before + 1);
      EXPECT_EQ(boxes_.shown().back().text, c.refusal);
      // The message box carries the path as typed in its caption and the reason in its text.
      EXPECT_EQ(boxes_.shown().back().caption, c.path);
      EXPECT_EQ(boxes_.shown().back().flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
      EXPECT_TRUE(Unchanged());
    } else {
      EXPECT_EQ(Run(), IDOK);
      EXPECT_EQ(boxes_.shown().size(), before);
      EXPECT_EQ(std::string(config_->GetExport().ExportFileName), c.path);
    }
  }
}

// Frames count from 1 in a ring of 10, so 0 and 11 are the nearest start frames outside it. A
// count of 11 is refused as well, but a count of 0 is not tried here because the dialog accepts
// it.
TEST_F(ExportDialogTest, FramesOutsideTheRingAreRefusedAndCancelStoresNothing) {
  for (const auto& entry : {std::pair{kStart, "0"}, std::pair{kStart, "11"}, std::pair{kCount, "11"}}) {
    SCOPED_TRACE(entry.second);
    boxes_.Answer(IDOK);
    dialogs_.Answer(IDOK, [entry](HWND d) { SetDlgItemText(d, entry.first, entry.second); });
    dialogs_.Cancel();
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(Unchanged());
  }
  // One message for each of the three cases, added up over the loop.
  EXPECT_EQ(boxes_.shown().size(), 3u);
}

// The count is edited before Browse is pressed and read again afterwards, which shows that
// choosing a file leaves the other edits alone. Cancel then keeps both the path and the count out
// of the config.
TEST_F(ExportDialogTest, BrowsePutsTheChosenPathIntoTheEdit) {
  std::string inEdit;
  dialogs_.Answer(kExportBrowse, [](HWND d) { SetDlgItemText(d, kCount, "2"); });
  dialogs_.AnswerFileName(Path("chosen.cma"));
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    char text[300] = "";
    GetDlgItemText(d, kExportFile, text, sizeof text);
    inEdit = text;
    GetDlgItemText(d, kCount, text, sizeof text);
    EXPECT_STREQ(text, "2");
  });
  Run();
  const auto shown = dialogs_.shown();
  // The chooser ends before the dialog that opened it, so it is recorded first.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Select the Export File Name");
  EXPECT_EQ(inEdit, Path("chosen.cma"));
  EXPECT_TRUE(Unchanged());
}

}  // namespace
