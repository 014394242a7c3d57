/*
 * Runs the one dialog class that serves both loading and saving, chosen by the resource number
 * given to Run. The fixture sets a frame grabber model and a stored file name, and a fake frame
 * store writes real data files for the tests that need records to count or a file to overwrite.
 * Scripted answers drive the dialog, and the results are read from its controls while it is open
 * and from the config after it closes.
 */
#include "morvane/dialogs/load_save_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/common_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

// The record count belongs to the load template only; the save dialog has no control with that id.
constexpr int kLoadSaveFile = 21001, kLoadSaveBrowse = 21008, kRecords = 21009;

class LoadSaveDialogTest : public morvane_test::ConfigTest {
 protected:
  LoadSaveDialogTest() {
    RegisterLoadSaveDialogs();
    config_ = MakeConfig();
    MiscStruct misc = config_->GetMisc();
    // The model is set before a dialog runs because it decides the extension a bare name gets.
    // With this one the tests expect .BP7.
    misc.FrameGrabberModel = 712;
    config_->SetMisc(misc);
    frames_ = std::make_unique<testing_kit::FakeFrameStore>(config_.get());
    Store(Path("before.BP7"));
  }

  // Opens the dialog of template `resource`.
  int Run(int resource) {
    LoadSaveDialog dialog(nullptr, config_.get(), resource);
    return dialog.Execute();
  }
  void Store(const std::string& name) {
    LoadSaveStruct settings = config_->GetLoadSave();
    std::snprintf(settings.FileName, sizeof settings.FileName, "%s", name.c_str());
    // A start record of 4 shows what happened to the settings: OK on the save dialog resets it to
    // 1, and a cancelled dialog leaves it at 4.
    settings.StartRecord = 4;
    config_->SetLoadSave(settings);
  }
  // A data file of `records` small frames.
  void DataFile(const std::string& path, int records) {
    TFrame<short>& frame = frames_->Load(1, testing_kit::TestFrame(16, 8, 0));
    // The second argument is false for the first record and true for the later ones, which are
    // added to the same file, so three calls leave three records. A failed ASSERT_EQ leaves only
    // this helper, and the calling test goes on.
    for (int i = 0; i < records; ++i) ASSERT_EQ(frame.Save(path.c_str(), i > 0), 0u);
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  static std::string Text(HWND d, int id) {
    // A text of 300 characters or more is cut to 299 by GetDlgItemText.
    char text[300] = "";
    GetDlgItemText(d, id, text, sizeof text);
    return text;
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  std::unique_ptr<testing_kit::FakeFrameStore> frames_;
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

// A bare "data" is stored as "data.BP7". OK also sets the start record, the number of records and
// the start frame to 1, replacing the stored start record of 4. No file of that name exists, so no
// question is asked.
TEST_F(LoadSaveDialogTest, OkGivesANameWithoutExtensionTheBoardsDataExtension) {
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kLoadSaveFile, Path("data").c_str()); });
  EXPECT_EQ(Run(kSaveResource), IDOK);
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Save Data to File");
  EXPECT_EQ(shown[0].texts_in.at(kLoadSaveFile), Path("before.BP7"));
  EXPECT_EQ(shown[0].texts_in.count(kRecords), 0u);
  const LoadSaveStruct now = config_->GetLoadSave();
  EXPECT_EQ(std::string(now.FileName), Path("data.BP7"));
  EXPECT_EQ(+now.StartRecord, 1);
  EXPECT_EQ(+now.NumberRecords, 1);
  EXPECT_EQ(+now.StartFrame, 1);
  EXPECT_TRUE(boxes_.shown().empty());
}

// The count follows the text without a button being pressed. "before.BP7" does not exist and gives
// 0, the unfinished "three.BP" gives 0, and the last character completes the name of a file with 3
// records.
TEST_F(LoadSaveDialogTest, EveryChangeOfTheNameCountsTheRecordsOfTheLoadFile) {
  DataFile(Path("three.BP7"), 3);
  std::vector<std::string> counts;
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    counts.push_back(Text(d, kRecords));
    SetDlgItemText(d, kLoadSaveFile, Path("three.BP").c_str());
    counts.push_back(Text(d, kRecords));
    // A position past the end of the text is taken as its end, so the "7" is inserted after
    // "three.BP" as if typed there.
    SendDlgItemMessage(d, kLoadSaveFile, EM_SETSEL, 255, 255);
    SendDlgItemMessage(d, kLoadSaveFile, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("7"));
    counts.push_back(Text(d, kRecords));
  });
  Run(kLoadResource);
  EXPECT_EQ(counts, (std::vector<std::string>{"0 Records", "0 Records", "3 Records"}));
  EXPECT_EQ(dialogs_.shown()[0].caption, "Load Data from File");
}

// The missing file is refused before anything is stored, so both the old name and its start record
// survive the Cancel.
TEST_F(LoadSaveDialogTest, OkOnAMissingFileToLoadKeepsTheDialogOpen) {
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kLoadSaveFile, Path("gone.BP7").c_str()); });
  dialogs_.Cancel();
  EXPECT_EQ(Run(kLoadResource), IDCANCEL);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "File does not exist.");
  EXPECT_EQ(std::string(config_->GetLoadSave().FileName), Path("before.BP7"));
  EXPECT_EQ(+config_->GetLoadSave().StartRecord, 4);
}

// The extension is added before the file is looked for: "old" is typed, and the question names
// "old.BP7". Yes means overwrite, so the Append stored beforehand has to come back switched off.
TEST_F(LoadSaveDialogTest, SavingOverAnExistingFileAnsweredYesStoresAppendOff) {
  DataFile(Path("old.BP7"), 2);
  LoadSaveStruct settings = config_->GetLoadSave();
  settings.Append = true;
  config_->SetLoadSave(settings);
  boxes_.Answer(IDYES);
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, kLoadSaveFile, Path("old").c_str()); });
  EXPECT_EQ(Run(kSaveResource), IDOK);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, Path("old.BP7"));
  // Only the MB_YESNO bits are compared, which leaves the icon open.
  EXPECT_EQ(boxes_.shown()[0].flags & MB_YESNO, static_cast<UINT>(MB_YESNO));
  const LoadSaveStruct now = config_->GetLoadSave();
  EXPECT_EQ(std::string(now.FileName), Path("old.BP7"));
  EXPECT_FALSE(now.Append);
}

// The template decides the chooser's title, and the extension of the stored name decides the
// filter it starts with. Both .ZEV and .zew start with all files, while .bp5 starts with the data
// filter although the model's own extension is .BP7.
TEST_F(LoadSaveDialogTest, BrowseStartsWithAllFilesForOtherDataExtensionsAndAddsTheExtension) {
  const struct {
    const char* stored;
    int resource;
    const char* title;
    const char* filter;
  } kCases[] = {
      {"old.ZEV", kLoadResource, "Load Data", "All Files (*.*)"},
      {"old.zew", kSaveResource, "Save Data As", "All Files (*.*)"},
      {"old.bp5", kSaveResource, "Save Data As", "Zentra"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stored);
    // The open dialog takes only an existing file.
    testing_kit::WriteBytes(Path("picked"), "");
    Store(Path(c.stored));
    std::string inEdit;
    dialogs_.Answer(kLoadSaveBrowse);
    dialogs_.AnswerFileName(Path("picked"));
    dialogs_.Answer(IDCANCEL, [&](HWND d) { inEdit = Text(d, kLoadSaveFile); });
    Run(c.resource);
    const auto shown = dialogs_.shown();
    // Keeps the index below from wrapping around when fewer than two dialogs were recorded.
    ASSERT_GE(shown.size(), 2u);
    // The chooser ends just before the dialog that opened it, so it is the last but one, however
    // many earlier cases were recorded.
    const auto& chooser = shown[shown.size() - 2];
    EXPECT_EQ(chooser.caption, c.title);
    EXPECT_EQ(chooser.texts_in.at(cmb1), c.filter);
    EXPECT_EQ(chooser.texts_in.at(edt1), c.stored);
    // The added extension comes from the model and not from the stored name: "picked" becomes
    // "picked.BP7" in all three cases.
    EXPECT_EQ(inEdit, Path("picked.BP7"));
  }
}

}  // namespace
