/*
 * Runs the results logging dialog with scripted answers and checks which settings it changes and
 * which message it posts. The dialog shows three fields of a much larger struct, so the fixture
 * fills many of the others with values of their own and the tests compare the rest byte by byte
 * after OK. Browsing is covered through the chooser's recorded texts and the edit it fills in. The
 * last test builds the dialog through the maker used by the menu commands.
 */
#include "morvane/dialogs/logging_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "morvane/dialogs/install.h"
#include "morvane/records/messages.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_recorder.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

// These numbers have to agree with the dialog's template, since the answers and the recorded texts
// are looked up by them.
constexpr int kCheck = 20003, kLoggingFile = 20004, kFormat = 20005, kLoggingBrowse = 20009;

// The dialog has to be open when this is called, so the tests use it inside their answers. Texts
// longer than 299 characters are cut.
std::string Text(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

class LoggingDialogTest : public morvane_test::ConfigTest {
 protected:
  LoggingDialogTest() {
    // The dialog's strings are registered along with its template, before a dialog is built.
    winlayer::RegisterStringTable(nullptr, LoggingDialogStrings());
    RegisterLoggingDialog();
    config_ = MakeConfig();
    LoggingStruct logging = config_->GetLogging();
    logging.DataLogging = 1;
    std::snprintf(logging.DataFileName, sizeof logging.DataFileName, "%s", (folder_.path() / "frames.MB1").c_str());
    // The value -1 is neither of the two the dialog stores, 0 and 1. It lets a test see that OK
    // writes a 1 of its own rather than passing the old value on.
    logging.ResultsLogging = -1;
    std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName, "%s",
                  (folder_.path() / "results.RLG").c_str());
    logging.ResultsFormat = 1;
    logging.ExportLogging = 1;
    logging.BMP = true;
    logging.CursorData = true;
    logging.LoggingMethod = 2;
    logging.NumberFrames = 17;
    logging.Time = 600;
    logging.PassFailFilter = 2;
    config_->SetLogging(logging);
    // The reference is read back from the config, so later comparisons set one result of
    // GetLogging against another.
    stored_ = config_->GetLogging();
  }

  int Run() {
    LoggingDialog dialog(nullptr, config_.get());
    return dialog.Execute();
  }

  // The stored settings with the three shown fields put back as they were.
  LoggingStruct OthersOf(LoggingStruct logging) const {
    logging.ResultsLogging = stored_.ResultsLogging;
    // The whole buffer is copied, not just the string, because the bytes after the terminating
    // null count in the byte comparison too.
    std::memcpy(logging.ResultsFileName, stored_.ResultsFileName, sizeof logging.ResultsFileName);
    logging.ResultsFormat = stored_.ResultsFormat;
    return logging;
  }

  std::unique_ptr<morvane_test::TestConfig> config_;
  LoggingStruct stored_{};
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

bool SameBytes(const LoggingStruct& a, const LoggingStruct& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A switch of -1 shows as ticked, and OK without an edit stores it as 1. The stored layout 1
// appears as "Spreadsheet". With the three shown fields put back, the rest of the struct has to
// match what was stored.
TEST_F(LoggingDialogTest, TheRemoteChannelShowsTickedAndOkStoresOnAndTheOtherFieldsAsRead) {
  // The recorder is made before Run, so that it is there when OK posts its message.
  testing_kit::MessageRecorder recorder;
  dialogs_.Answer(IDOK);
  EXPECT_EQ(Run(), IDOK);
  const auto all = dialogs_.shown();
  ASSERT_EQ(all.size(), 1u);
  const auto& shown = all[0];
  EXPECT_EQ(shown.caption, "Results Logging");
  EXPECT_EQ(shown.checks_in.at(kCheck), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(shown.texts_in.at(kLoggingFile), stored_.ResultsFileName);
  EXPECT_EQ(shown.texts_in.at(kFormat), "Spreadsheet");
  const LoggingStruct now = config_->GetLogging();
  EXPECT_EQ(+now.ResultsLogging, 1);
  EXPECT_TRUE(SameBytes(OthersOf(now), stored_));
  // The main window gets exactly one message, posted rather than sent, with kLoggingChanged both
  // as the message and as its first parameter.
  EXPECT_EQ(recorder.For(window_.hwnd()), (std::vector<testing_kit::RecordedMessage>{testing_kit::Posted(
                                              window_.hwnd(), morvane::kLoggingChanged, morvane::kLoggingChanged, 0)}));
}

// Each of the three fields gets a value that differs from the stored one: the switch goes to 0,
// the file to "other.rlg" and the layout from 1 to 0.
TEST_F(LoggingDialogTest, OkStoresTheEditedSwitchFileAndLayout) {
  const std::string name = (folder_.path() / "other.rlg").string();
  dialogs_.Answer(IDOK, [&](HWND d) {
    CheckDlgButton(d, kCheck, BST_UNCHECKED);
    SetDlgItemText(d, kLoggingFile, name.c_str());
    // CB_SETCURSEL sends no selection notice to the dialog, so the new layout has to be read from
    // the list itself.
    SendDlgItemMessage(d, kFormat, CB_SETCURSEL, 0, 0);
  });
  EXPECT_EQ(Run(), IDOK);
  const LoggingStruct now = config_->GetLogging();
  EXPECT_EQ(+now.ResultsLogging, 0);
  EXPECT_EQ(std::string(now.ResultsFileName), name);
  EXPECT_EQ(+now.ResultsFormat, 0);
  EXPECT_TRUE(SameBytes(OthersOf(now), stored_));
}

// All three controls are edited first, so an edit that reached the config before OK would show up
// here.
TEST_F(LoggingDialogTest, CancelAfterEditingStoresNothingAndPostsNothing) {
  testing_kit::MessageRecorder recorder;
  dialogs_.Answer(IDCANCEL, [](HWND d) {
    CheckDlgButton(d, kCheck, BST_UNCHECKED);
    SetDlgItemText(d, kLoggingFile, "elsewhere.rlg");
    SendDlgItemMessage(d, kFormat, CB_SETCURSEL, 0, 0);
  });
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(SameBytes(config_->GetLogging(), stored_));
  EXPECT_TRUE(recorder.For(window_.hwnd()).empty());
}

// Only a name without an extension is completed: "run" becomes "run.RLG". An extension already
// there is kept even when it is a different one, as in "run.txt", and its case is not changed.
TEST_F(LoggingDialogTest, ABrowsedNameWithoutExtensionGetsRlgAndOtherNamesStayAsChosen) {
  const std::string folder = folder_.path().string();
  const struct {
    std::string chosen;
    std::string shown;
  } kCases[] = {
      {folder + "/run", folder + "/run.RLG"},
      {folder + "/run.txt", folder + "/run.txt"},
      {folder + "/run.rlg", folder + "/run.rlg"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.chosen);
    std::string inEdit;
    dialogs_.Answer(kLoggingBrowse);
    dialogs_.AnswerFileName(c.chosen);
    dialogs_.Answer(IDCANCEL, [&](HWND d) { inEdit = Text(d, kLoggingFile); });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(inEdit, c.shown);
    // Only OK stores the browsed name.
    EXPECT_TRUE(SameBytes(config_->GetLogging(), stored_));
  }
}

// The stored name lies in "kept" and the edit is changed to a name in "typed" before Browse is
// pressed. The chooser opens in "kept", and the relative answer "run" therefore becomes
// "kept/run.RLG".
TEST_F(LoggingDialogTest, BrowseOpensInTheFolderOfTheNameReadAtSetUpNotOfTheEditedText) {
  const std::filesystem::path kept = folder_.path() / "kept";
  std::filesystem::create_directories(kept);
  std::filesystem::create_directories(folder_.path() / "typed");
  LoggingStruct logging = config_->GetLogging();
  std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName, "%s", (kept / "results.RLG").c_str());
  // This comes before Run because the dialog takes the name for the chooser's folder while it is
  // being set up.
  config_->SetLogging(logging);
  std::string inEdit;
  dialogs_.Answer(kLoggingBrowse,
                  [&](HWND d) { SetDlgItemText(d, kLoggingFile, (folder_.path() / "typed/x.rlg").c_str()); });
  dialogs_.AnswerFileName("run");
  dialogs_.Answer(IDCANCEL, [&](HWND d) { inEdit = Text(d, kLoggingFile); });
  Run();
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 2u);
  // The file dialog ended first.
  ASSERT_EQ(shown[0].texts_in.count(stc1), 1u) << shown[0].caption;
  EXPECT_EQ(shown[0].texts_in.at(stc1), kept.string());
  EXPECT_EQ(inEdit, (kept / "run.RLG").string());
}

// The Cancel here ends the chooser, not the dialog, which goes on to the OK. The name typed before
// browsing is still in the edit and is stored as it stands, without a folder and without a
// message.
TEST_F(LoggingDialogTest, ACancelledBrowseLeavesTheEditAsItWas) {
  std::string inEdit;
  dialogs_.Answer(kLoggingBrowse, [](HWND d) { SetDlgItemText(d, kLoggingFile, "typed.rlg"); });
  dialogs_.Cancel();
  dialogs_.Answer(IDOK, [&](HWND d) { inEdit = Text(d, kLoggingFile); });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_EQ(inEdit, "typed.rlg");
  EXPECT_EQ(std::string(config_->GetLogging().ResultsFileName), "typed.rlg");
  EXPECT_EQ(boxes_.shown().size(), 0u);
}

// The maker handles the logging request itself and hands a request it does not know to the
// function it was given. That function notes the resource number, which shows who dealt with each
// request.
TEST_F(LoggingDialogTest, TheMenuCommandsMakerBuildsTheDialogAndPassesTheRest) {
  morvane::Neighbours neighbours;
  int passed = 0;
  neighbours.make_dialog = morvane::dialogs::TFileDialogsMaker([&](const morvane::DialogRequest& request) {
    passed = request.resource;
    return morvane::MakeUnavailableDialog(request.resource);
  });
  // The neighbours are moved into the scope and used through MakeDialog from here on. The scope
  // has to last until the second request below.
  morvane::ScopedNeighbours scope(std::move(neighbours));
  dialogs_.Answer(IDOK, [](HWND d) { CheckDlgButton(d, kCheck, BST_UNCHECKED); });
  auto dialog = morvane::MakeDialog({morvane::kLoggingDialogResource, nullptr, config_.get(), nullptr});
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->Execute(), IDOK);
  EXPECT_EQ(+config_->GetLogging().ResultsLogging, 0);
  // Still the starting 0, so the logging request did not reach the fallback.
  EXPECT_EQ(passed, 0);
  // The returned dialog is dropped at once, because only the number passed on is of interest.
  morvane::MakeDialog({morvane::kPrintDialogResource, nullptr, config_.get(), nullptr});
  EXPECT_EQ(passed, morvane::kPrintDialogResource);
}

}  // namespace
