// The File commands of the MDI client on the program's own objects: the
// configuration file dialogs and their extension rule, the FROG export, the
// print loop, the printer set-up without a default printer, the reference and
// the save-on-exit mark.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "morvane/client/tests/commands_fixture.h"
#include "morvane/dialogs/install.h"
#include "morvane/dialogs/logging_dialog.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/output/export_image.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/status/status_bar.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/ui.h"
#include "platform/win/ini_profile.h"
#include "testing/file_bytes.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace client_test {
namespace {

using ::testing::ElementsAre;

// The extension rule looks at the last part of the path alone: "plain" becomes "plain.cfg",
// "other.ini" stays as typed, and "dotted.d/x" still gets ".cfg" because the dot belongs to the
// folder.
TEST_F(ClientTest, SaveConfigAddsTheExtensionOnlyToANameWithoutOne) {
  struct Case {
    const char* typed;
    const char* written;
  };
  for (const Case& c :
       {Case{"plain", "plain.cfg"}, Case{"other.ini", "other.ini"}, Case{"dotted.d/x", "dotted.d/x.cfg"}}) {
    SCOPED_TRACE(c.typed);
    // The third case writes into this folder, so it has to exist before the command runs; making
    // it again on a later pass does no harm.
    std::filesystem::create_directories(folder_.path() / "dotted.d");
    testing_kit::ScriptedDialogs dialogs;
    dialogs.AnswerFileName(Path(c.typed));
    Command(morvane::CM_FILESAVECONFIG);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Save Config As");
    EXPECT_TRUE(std::filesystem::exists(Path(c.written)));
    Pump();
  }
  // Finding the expected file does not rule out a second one, so these two checks show that the
  // bare name was not written as well and that a name with its own extension did not get another.
  EXPECT_FALSE(std::filesystem::exists(Path("plain")));
  EXPECT_FALSE(std::filesystem::exists(Path("other.ini.cfg")));
}

// The value goes out to the file as 1, is set to 0 in memory and must come back as 1, which it can
// do only by being read from the file.
TEST_F(ClientTest, RestoreConfigReadsTheChosenFile) {
  MiscStruct misc = config_->GetMisc();
  misc.ConfigLockOut = 1;
  config_->SetMisc(misc);
  {
    // The inner block ends this script before the next one is made, so the later count of one
    // dialog covers the restore alone.
    testing_kit::ScriptedDialogs dialogs;
    dialogs.AnswerFileName(Path("kept"));
    Command(morvane::CM_FILESAVECONFIG);
  }
  // Without this change the final check would pass even if the restore read nothing.
  misc.ConfigLockOut = 0;
  config_->SetMisc(misc);
  testing_kit::ScriptedDialogs dialogs;
  dialogs.AnswerFileName(Path("kept.cfg"));
  Command(morvane::CM_FILERESTORECONFIG);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Restore Config");
  // The unary plus hands the macro a plain value instead of a reference to the struct's member.
  EXPECT_EQ(+config_->GetMisc().ConfigLockOut, 1);
  Pump();
}

// An exception thrown while the dialog is up must not escape from any of the four commands; each
// turns it into one stop-icon message box without an owner.
TEST_F(ClientTest, AFailureInsideAConfigurationOrGainCommandIsReported) {
  // The caption expected below is this text, which shows that the box takes its title from the
  // client window.
  SetWindowText(client_->GetHandle(), "Camera serial # 12");
  for (UINT command : {morvane::CM_FILESAVECONFIG, morvane::CM_FILERESTORECONFIG, morvane::CM_FILELOADGAIN,
                       morvane::CM_FILESAVEGAINAS}) {
    SCOPED_TRACE(command);
    testing_kit::ScriptedDialogs dialogs;
    // The throw comes from the scripted action, so the failure happens in the middle of the
    // command, before any file name is returned to it.
    dialogs.Answer(IDOK, [](HWND) { throw std::runtime_error("the disk went away"); });
    testing_kit::ScriptedMessageBoxes boxes;
    boxes.Answer(IDOK);
    Command(command);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].owner, nullptr);
    EXPECT_EQ(boxes.shown()[0].text, "The file operation failed.");
    EXPECT_EQ(boxes.shown()[0].caption, "Camera serial # 12");
    // The flags also carry the button choice, so only the icon bits are compared.
    EXPECT_EQ(boxes.shown()[0].flags & MB_ICONMASK, MB_ICONSTOP);
  }
}

TEST_F(ClientTest, ACancelledFileDialogChangesNothing) {
  const MiscStruct before = config_->GetMisc();
  for (UINT command : {morvane::CM_FILESAVECONFIG, morvane::CM_FILERESTORECONFIG, morvane::CM_FILELOADGAIN,
                       morvane::CM_FILESAVEGAINAS}) {
    testing_kit::ScriptedDialogs dialogs;
    dialogs.Cancel();
    Command(command);
    // One dialog per command proves that the command got as far as asking; otherwise the unchanged
    // names below would say nothing about Cancel.
    EXPECT_EQ(dialogs.shown().size(), 1u) << command;
  }
  EXPECT_STREQ(config_->GetMisc().ConfigFileName, before.ConfigFileName);
  EXPECT_STREQ(config_->GetMisc().GainFileName, before.GainFileName);
}

TEST_F(ClientTest, SaveGainWritesTheGainFrameAloneAndLoadGainReadsItBack) {
  // Frames in the store do not go into the gain file.
  config_->SetMaxNumberFrames(3);
  Pump();
  {
    testing_kit::ScriptedDialogs dialogs;
    dialogs.AnswerFileName(Path("flat.gai"));
    Command(morvane::CM_FILESAVEGAINAS);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Save Gain As");
  }
  // Saving also makes the chosen path the current gain file name in the settings.
  EXPECT_EQ(config_->GetMisc().GainFileName, Path("flat.gai"));
  TFrameBuffer* store = client_->GetFrameBuffer();
  // One record is expected although the store has room for three frames, so the store's own frames
  // were left out.
  EXPECT_EQ(config_->RecordsInFile(Path("flat.gai").c_str()), 1);

  MiscStruct misc = config_->GetMisc();
  // The save has just stored this same name, so it is cleared to let the later comparison show
  // that the load sets it by itself.
  misc.GainFileName[0] = '\0';
  config_->SetMisc(misc);
  testing_kit::ScriptedDialogs dialogs;
  dialogs.AnswerFileName(Path("flat.gai"));
  Command(morvane::CM_FILELOADGAIN);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Load Gain File");
  EXPECT_EQ(config_->GetMisc().GainFileName, Path("flat.gai"));
  // The loaded gain is looked for in frame -1, outside the numbered frames that start at 1.
  EXPECT_TRUE(store->ValidFrame(-1));
}

// The FROG export borrows the general export settings for the length of one run. The logging
// object records what it sees during the run (one frame, the current one, into pulse.frg), and
// afterwards the user's own values (BMP, 7 frames from 3) must be back.
TEST_F(ClientTest, TheFROGExportLeavesTheExportSettingsAsTheyWere) {
  RecordingLogging logging(config_);
  config_->SetLoggingObj(&logging);
  // Value-initialised, so the members not set below have defined contents when the whole struct is
  // compared at the end.
  ExportStruct mine{};
  std::snprintf(mine.ExportFileName, sizeof mine.ExportFileName, "%s", "frames.bmp");
  mine.StartFrame = 3;
  mine.NumberFrames = 7;
  mine.BMP = true;
  mine.ExportData = true;
  config_->SetExport(mine);
  FROGStruct frog = config_->GetFROG();
  std::snprintf(frog.FROGFileName, sizeof frog.FROGFileName, "%s", "pulse.frg");
  config_->SetFROG(frog);

  // One answer serves one dialog. The second command below finds none left, and that counts as a
  // cancelled dialog.
  dialog_answers_ = {IDOK};
  Command(morvane::CM_FILESAVEFROG);
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].resource, morvane::kFROGDialogResource);
  // The recorded flag tells the two exports apart: true for FROG here, false for the image export
  // in the next test.
  ASSERT_THAT(logging.modes, ElementsAre(true));
  const ExportStruct& used = logging.seen[0];
  EXPECT_STREQ(used.ExportFileName, "pulse.frg");
  EXPECT_EQ(+used.StartFrame, config_->GetCurrentFrame());
  EXPECT_EQ(+used.NumberFrames, 1);
  EXPECT_TRUE(used.FROG && used.ExportData);
  EXPECT_FALSE(used.BMP || used.AsciiComma || used.ExportPlot);

  const ExportStruct after = config_->GetExport();
  // Comparing the whole struct also catches a borrowed member that was not put back and has no
  // check of its own.
  EXPECT_EQ(std::memcmp(&after, &mine, sizeof mine), 0);

  // Cancelled: no export at all.
  Command(morvane::CM_FILESAVEFROG);
  EXPECT_EQ(logging.modes.size(), 1u);
}

// Two commands open two dialogs, but only the one answered with OK leads to an export, so a single
// entry is recorded.
TEST_F(ClientTest, TheImageExportRunsOnlyAfterOK) {
  RecordingLogging logging(config_);
  config_->SetLoggingObj(&logging);
  Command(morvane::CM_FILEEXPORTIMAGE);  // cancelled
  dialog_answers_ = {IDOK};
  Command(morvane::CM_FILEEXPORTIMAGE);
  EXPECT_THAT(logging.modes, ElementsAre(false));
  ASSERT_EQ(dialogs_.size(), 2u);
  EXPECT_EQ(dialogs_[1].resource, morvane::kExportDialogResource);
  EXPECT_EQ(dialogs_[1].config, config_);
}

TEST_F(ClientTest, TheLoggingCommandRunsTheLoggingDialogAndItsOkReachesTheSettings) {
  // The dialog's strings are registered before the command needs them to build the window.
  morvane::shell::RegisterProgramResources({LoggingDialogStrings()});
  // The program's dialog maker is wrapped around the fixture's maker, which it takes over by move.
  // A request it passed on would appear in dialogs_, which is why the last check wants that list
  // empty.
  testing_kit::ChangedNeighbours real(
      [](morvane::Neighbours& n) { n.make_dialog = morvane::dialogs::TFileDialogsMaker(std::move(n.make_dialog)); });
  testing_kit::ScriptedDialogs dialogs;
  const std::string name = Path("results.RLG");
  // The action works on the live dialog before OK is applied, as a user would: tick the box, type
  // the name, choose the format.
  dialogs.Answer(IDOK, [&](HWND d) {
    CheckDlgButton(d, 20003, BST_CHECKED);
    SetDlgItemText(d, 20004, name.c_str());
    // CB_SETCURSEL counts from 0, so this picks the second entry, which is expected back as
    // ResultsFormat 1.
    SendDlgItemMessage(d, 20005, CB_SETCURSEL, 1, 0);
  });
  Command(morvane::CM_FILELOGGING);
  const auto shown = dialogs.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Results Logging");
  const LoggingStruct logging = config_->GetLogging();
  EXPECT_EQ(+logging.ResultsLogging, 1);
  EXPECT_EQ(std::string(logging.ResultsFileName), name);
  EXPECT_EQ(+logging.ResultsFormat, 1);
  EXPECT_TRUE(dialogs_.empty());  // the fixture's stand-in was not asked
}

// The File dialogs and the export progress window of the program, with frames
// 1..`count` of 8 x 6 pixels, each pixel holding its frame's number.
class ExportCommandTest : public ClientTest {
 protected:
  // Puts the program's own dialogs and export progress window in place of the fixture's makers, so
  // the commands in these tests run through to real files.
  ExportCommandTest()
      : real_([](morvane::Neighbours& n) {
          n.make_dialog = morvane::dialogs::TFileDialogsMaker(std::move(n.make_dialog));
          n.make_export_progress = morvane::output::TExportImageMaker();
        }) {}

  // Fills frames 1 to `count` with known contents. Since each pixel equals its frame's number, a
  // value found in a file tells which frame it came from.
  void Frames(int count) {
    config_->SetMaxNumberFrames(count);
    // The new store size is processed before frame pointers are fetched.
    Pump();
    TFrameBuffer* store = client_->GetFrameBuffer();
    for (int frame = 1; frame <= count; ++frame) {
      TFrame<short>* target = store->GetFramePtr(frame);
      // A fatal assertion needs a function returning void, and it leaves only this helper, not the
      // test that called it.
      ASSERT_NE(target, nullptr);
      // The header is copied, changed and handed back through SetFrameHeader, so the other header
      // members keep their values.
      ZEVHeader header = *store->GetInfo(frame);
      header.Capture.CaptureSize = POINT{8, 6};
      // With this at 0 a stored pixel of 2 is written as "2." by the exports below.
      header.PixelBitsFraction = 0;
      store->SetFrameHeader(frame, header);
      // The row index comes first: p[y][x], with y up to 5 and x up to 7.
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) target->p[y][x] = static_cast<short>(frame);
    }
  }

  // Every file and folder under the test's folder with its size, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      // A folder is listed by path only, a file by path and size, so a new, removed or resized
      // file changes the list.
      names.push_back(entry.path().string() +
                      (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : std::string()));
    }
    // Directory iteration has no fixed order, and two listings can be compared only once they are
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_kit::ChangedNeighbours real_;
  // Hides the fixture's member of the same name. There dialogs_ is the list of dialog requests; in
  // this class it is the script that answers the dialogs actually shown.
  testing_kit::ScriptedDialogs dialogs_;
  // Lives for the whole test, so its list grows with each box; an empty list at the end means the
  // user was asked nothing.
  testing_kit::ScriptedMessageBoxes boxes_;
};

// Five frames from current frame 2 go into files numbered from 0: run000000.cma holds frame 2 and
// run000004.cma holds frame 6. The typed ".txt" gives way to ".cma".
TEST_F(ExportCommandTest, TheImageExportWritesTheFramesOfTheDialogIntoFiles) {
  Frames(6);
  config_->SetCurrentFrame(2);
  Pump();
  dialogs_.Answer(IDOK, [&](HWND d) {
    SetDlgItemText(d, 21402, Path("run.txt").c_str());
    CheckDlgButton(d, 21404, BST_CHECKED);
    SetDlgItemText(d, 21405, "5");
    // The boxes that must be off are cleared explicitly, so the result does not depend on how the
    // dialog was ticked when it opened.
    CheckDlgButton(d, 21403, BST_UNCHECKED);
    CheckDlgButton(d, 21407, BST_UNCHECKED);
    CheckDlgButton(d, 21408, BST_CHECKED);
    CheckDlgButton(d, 21409, BST_UNCHECKED);
  });
  Command(morvane::CM_FILEEXPORTIMAGE);
  EXPECT_EQ(dialogs_.shown().size(), 1u);
  // Read back: frames 2..6, every value of each file its frame's number.
  for (int i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "run%06d.cma", i);
    std::string row;
    // File i holds frame i + 2, so each row of the first file is "2.," eight times over, with a
    // comma after the last value too.
    for (int x = 0; x < 8; ++x) row += std::to_string(i + 2) + ".,";
    std::string expected;
    for (int y = 0; y < 6; ++y) expected += row + "\n";
    EXPECT_EQ(testing_kit::ReadBytes(Path(name)), expected) << name;
  }
  // The sixth number would be the first one past the requested five frames.
  EXPECT_FALSE(std::filesystem::exists(Path("run000005.cma")));
  EXPECT_TRUE(boxes_.shown().empty());
}

// The FROG dialog asks about the file the export writes; the export then
// replaces it without a second question.
TEST_F(ExportCommandTest, TheFROGCommandReplacesTheFileTheDialogAskedAbout) {
  Frames(2);
  config_->SetCurrentFrame(2);
  Pump();
  // The old file has the name the export will use, not the "shot.txt" typed below, so the question
  // can come up only if the dialog checks the name after changing its extension.
  testing_kit::WriteBytes(Path("shot.frg"), "old");
  // A single Yes is scripted, and the count below shows that no second box followed it.
  boxes_.Answer(IDYES);
  dialogs_.Answer(IDOK, [&](HWND d) {
    SetDlgItemText(d, 21001, Path("shot.txt").c_str());
    CheckDlgButton(d, 11501, BST_UNCHECKED);
  });
  Command(morvane::CM_FILESAVEFROG);
  EXPECT_EQ(dialogs_.shown().size(), 1u);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, Path("shot.frg"));
  // Eight columns of six rows, transposed: one line per column.
  std::string line;
  // Each line is one column from top to bottom, so it has six values although the frame is eight
  // pixels wide. Lines here end in a carriage return and a line feed, unlike the image export's
  // bare line feed.
  for (int y = 0; y < 6; ++y) line += "2. ";
  std::string expected;
  for (int x = 0; x < 8; ++x) expected += line + "\r\n";
  EXPECT_EQ(testing_kit::ReadBytes(Path("shot.frg")), expected);
  EXPECT_FALSE(std::filesystem::exists(Path("shot.txt")));
}

// File > Save As writes the run's frames into the file its dialog names (the
// data extension added), and File > Load reads them back into the store, its
// dialog counting the file's records.
TEST_F(ExportCommandTest, SaveAsWritesTheFramesAndLoadBringsThemBack) {
  Frames(2);
  config_->SetCurrentFrame(1);
  Pump();
  dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, 21001, Path("run").c_str()); });
  Command(morvane::CM_FILESAVEAS);
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  const std::string file = Path("run.BP3");
  // Two records for two frames: the file holds the numbered frames and nothing more.
  EXPECT_EQ(config_->RecordsInFile(file.c_str()), 2);

  TFrameBuffer* store = client_->GetFrameBuffer();
  // The store still holds the frames that were saved, so one pixel of each is spoiled. The 9
  // matches neither frame number, and only a real load can remove it.
  for (int f = 1; f <= 2; ++f) store->GetFramePtr(f)->p[2][3] = 9;
  std::string records;
  dialogs_.Answer(IDOK, [&](HWND d) {
    // Naming the file comes first, because the record count read next is expected to describe that
    // file.
    SetDlgItemText(d, 21001, file.c_str());
    char text[32] = "";
    GetDlgItemText(d, 21009, text, sizeof text);
    // The text is copied out while the dialog exists, since its controls cannot be asked after the
    // command returns.
    records = text;
  });
  Command(morvane::CM_FILEOPEN);
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(records, "2 Records");
  for (int f = 1; f <= 2; ++f) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(store->ValidFrame(f));
    EXPECT_EQ(+store->GetInfo(f)->Capture.CaptureSize.x, 8);
    EXPECT_EQ(+store->GetInfo(f)->Capture.CaptureSize.y, 6);
    const TFrame<short>* frame = store->GetFramePtr(f);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(frame->p[y][x], f) << x << "," << y;
  }
  EXPECT_TRUE(boxes_.shown().empty());
}

// A name of nothing but the data extension, or a folder, names no file: Save
// As keeps its dialog open with the file check's bad-path message and writes
// no hidden ".BP3"; Load shares the check.
TEST_F(ExportCommandTest, SaveAsAndLoadRefuseAPathThatNamesNoFile) {
  Frames(2);
  config_->SetCurrentFrame(1);
  Pump();
  // Several of the typed names are relative, so the test's folder becomes the working folder and
  // "sub/" means the folder made next.
  const testing_kit::InWorkingFolder here(folder_.path());
  std::filesystem::create_directories(Path("sub"));
  // The command's dialog with `typed` in its file field: OK is refused with
  // the bad-path message captioned `checked`, and the dialog stays open.
  const auto refused = [&](UINT command, const std::string& typed, const std::string& checked) {
    SCOPED_TRACE(typed);
    // The box list carries over from call to call, so each call checks for exactly one more than
    // before.
    const std::size_t shown = boxes_.shown().size();
    boxes_.Answer(IDOK);
    dialogs_.Answer(IDOK, [&](HWND d) { SetDlgItemText(d, 21001, typed.c_str()); });
    // The refused OK leaves the dialog open, so a second answer is needed to close it and let the
    // command return.
    dialogs_.Cancel();
    Command(command);
    ASSERT_EQ(boxes_.shown().size(), shown + 1);
    EXPECT_EQ(boxes_.shown().back().text, "Error in directory path or file name.");
    EXPECT_EQ(boxes_.shown().back().caption, checked);
  };
  // Taken after "sub" is made and before the first save, so any difference later comes from the
  // refused commands.
  const std::vector<std::string> before = Listing();
  // The message is captioned with the name after the extension rule: an empty entry becomes ".BP3"
  // and "sub/" becomes "sub/.BP3", while a name that is already ".BP3" is not extended again.
  const struct {
    std::string typed;
    std::string checked;  // with the data extension
  } kSaves[] = {
      {"", ".BP3"},
      {".BP3", ".BP3"},
      {"sub/", "sub/.BP3"},
      {Path(".BP3"), Path(".BP3")},
  };
  for (const auto& c : kSaves) refused(morvane::CM_FILESAVEAS, c.typed, c.checked);
  EXPECT_EQ(Listing(), before) << "nothing written";

  testing_kit::WriteBytes(Path(".BP3"), "");  // there, and still no name to load
  refused(morvane::CM_FILEOPEN, ".BP3", ".BP3");
  EXPECT_EQ(std::string(config_->GetLoadSave().FileName), "") << "nothing stored";
}

// The starting state is read, not assumed. One command must flip both the setting and the menu
// mark, and a second must bring both back.
TEST_F(ClientTest, SaveConfigOnExitTwiceReturnsToTheFirstState) {
  const bool first = config_->GetMisc().SaveConfigOnExit;
  const UINT mark = GetMenuState(Menu(), morvane::CM_FILESAVECONFIGONEXIT, MF_BYCOMMAND) & MF_CHECKED;
  Command(morvane::CM_FILESAVECONFIGONEXIT);
  EXPECT_NE(config_->GetMisc().SaveConfigOnExit, first);
  EXPECT_NE(GetMenuState(Menu(), morvane::CM_FILESAVECONFIGONEXIT, MF_BYCOMMAND) & MF_CHECKED, mark);
  Command(morvane::CM_FILESAVECONFIGONEXIT);
  EXPECT_EQ(config_->GetMisc().SaveConfigOnExit, first);
  EXPECT_EQ(GetMenuState(Menu(), morvane::CM_FILESAVECONFIGONEXIT, MF_BYCOMMAND) & MF_CHECKED, mark);
}

// Sources 2, 7 and -1 leave frame 0 without data. Source 0 then fills it from the same prepared
// frame, so the source alone explains the earlier refusals.
TEST_F(ClientTest, TheReferenceIsSetOnlyFromSourceZeroOrOne) {
  TFrameBuffer* store = client_->GetFrameBuffer();
  config_->SetMaxNumberFrames(2);
  Pump();
  ZEVHeader header = *store->GetInfo(1);
  // Gives the current frame a definite size before it is used as the reference.
  header.Capture.CaptureSize = POINT{8, 6};
  store->SetFrameHeader(1, header);
  config_->SetCurrentFrame(1);
  for (int source : {2, 7, -1}) {
    CaptureStruct capture = config_->GetCapture();
    capture.ReferenceSource = source;
    config_->SetCapture(capture);
    Command(morvane::CM_FILESETREFERENCE);
    EXPECT_FALSE(store->ValidFrame(0)) << source;
  }
  CaptureStruct capture = config_->GetCapture();
  capture.ReferenceSource = 0;
  config_->SetCapture(capture);
  Command(morvane::CM_FILESETREFERENCE);
  EXPECT_TRUE(store->ValidFrame(0));
  Pump();
}

// The frame store with 7 frames (after its six special ones) in 10 slots.
class PrintTest : public ClientTest {
 protected:
  // Seven frames in ten slots leave frames 8 to 10 empty, which the wrapping and nothing-to-print
  // tests rely on.
  PrintTest() : ClientTest(6 + 7) {
    config_->SetMaxNumberFrames(10);
    Pump();
    // The default printer is kept in the "windows" section as name, driver and port; the print
    // command needs this entry to go ahead.
    WriteProfileString("windows", "device", "PDF,pdf,FILE:");
  }

  // The command takes no arguments, so the settings must be stored before it is sent.
  void Print(PrintStruct print) {
    config_->SetPrintData(print);
    Command(morvane::CM_FILEPRINT);
  }
};

// A count of 0 means all ten slots. From 5 the loop visits 5 to 10 and then 1 to 4; slots 8, 9 and
// 10 are empty, which leaves seven pages.
TEST_F(PrintTest, AllSlotsFromTheStartFrameWrapOnceAndEmptySlotsAreSkipped) {
  ASSERT_EQ(client_->GetFrameBuffer()->GetMaxFrameArray(), 7);
  DisplayStruct display = config_->GetDisplay();
  // Set to the opposite of what the print asks for, so that both the pages and the state
  // afterwards show a change.
  display.LightBackground = true;
  config_->SetDisplay(display);
  PrintStruct print{};
  print.PrintBeamImage = true;
  print.StartFrame = 5;
  print.NumberFrames = 0;
  print.DarkBackground = true;
  Print(print);
  std::vector<std::string> titles;
  for (const Printed& p : printed_) {
    titles.push_back(p.title);
    EXPECT_TRUE(p.frame_page);
    EXPECT_FALSE(p.light_background);  // dark background asked for
  }
  EXPECT_THAT(titles, ElementsAre("Frame 5", "Frame 6", "Frame 7", "Frame 1", "Frame 2", "Frame 3", "Frame 4"));
  EXPECT_FALSE(config_->GetDisplay().LightBackground);
  // One completion message is expected for the whole job, not one per page.
  EXPECT_THAT(Take(morvane::kPrintingDone), ElementsAre(0));
}

// While printing, the light background is the opposite of DarkBackground, so it is on for this
// page; afterwards it is off, even though this print did not ask for a dark one.
TEST_F(PrintTest, LightBackgroundIsFalseAfterPrintingWhateverItWas) {
  PrintStruct print{};
  print.PrintResults = true;
  print.CurrentOnly = true;
  print.DarkBackground = false;
  config_->SetCurrentFrame(2);
  Print(print);
  ASSERT_EQ(printed_.size(), 1u);
  EXPECT_EQ(printed_[0].title, "Frame 2");
  EXPECT_TRUE(printed_[0].light_background);
  EXPECT_FALSE(config_->GetDisplay().LightBackground);
}

TEST_F(PrintTest, AFailedPrintEndsTheFrameLoopButNotTheM2Page) {
  // The first printout succeeds and the second fails. The failed one is still recorded, so "Frame
  // 2" is listed while frames 3 to 5 are not attempted.
  printouts_left_ = 1;
  PrintStruct print{};
  print.PrintBeamImage = true;
  print.PrintM2Plot = true;
  print.StartFrame = 1;
  print.NumberFrames = 5;
  Print(print);
  std::vector<std::string> titles;
  for (const Printed& p : printed_) titles.push_back(p.title);
  EXPECT_THAT(titles, ElementsAre("Frame 1", "Frame 2", "Zentra Plot and Results"));
  EXPECT_FALSE(printed_.back().frame_page);
}

// A full ring of 10 frames.
class RingPrintTest : public ClientTest {
 protected:
  RingPrintTest() : ClientTest(6 + 10) {
    config_->SetMaxNumberFrames(10);
    Pump();
    WriteProfileString("windows", "device", "PDF,pdf,FILE:");
  }
};

// With all ten slots filled nothing is skipped, so the count of five is used up by 8, 9, 10, 1 and
// 2.
TEST_F(RingPrintTest, FiveFramesFromFrame8WrapToFrames1And2) {
  ASSERT_EQ(client_->GetFrameBuffer()->GetMaxFrameArray(), 10);
  PrintStruct print{};
  print.PrintResults = true;
  print.StartFrame = 8;
  print.NumberFrames = 5;
  config_->SetPrintData(print);
  Command(morvane::CM_FILEPRINT);
  std::vector<std::string> titles;
  for (const Printed& p : printed_) titles.push_back(p.title);
  EXPECT_THAT(titles, ElementsAre("Frame 8", "Frame 9", "Frame 10", "Frame 1", "Frame 2"));
}

// With no printer installed the system profile names no default printer:
// the printer set-up is asked for (and finds none) instead of a print.
TEST_F(PrintTest, WithoutADefaultPrinterOnlyThePrinterSetUpRuns) {
  // Emptying the printer list also clears the default device the constructor wrote, as the next
  // check confirms.
  ui::SetPrinters({});
  char device[64] = "";
  GetProfileString("windows", "device", "", device, sizeof device);
  EXPECT_STREQ(device, "");
  testing_kit::ScriptedDialogs dialogs;
  PrintStruct print{};
  print.PrintBeamImage = true;
  print.PrintM2Plot = true;
  Print(print);
  // The common dialogs leave their last error here, so this code shows that the set-up was started
  // and found no default printer.
  EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN) << "the set-up ran";
  EXPECT_TRUE(printed_.empty());
  // No completion message either, because no print job was begun.
  EXPECT_TRUE(Take(morvane::kPrintingDone).empty());
  // Puts the printer back for whatever runs next; the checks above are not fatal, so a failing one
  // does not skip this.
  ui::SetPrinters({{"PDF", "pdf", "FILE:"}});
}

// The settings a fresh start has tick nothing: OK in the PRINT dialog or
// the print button then prints nothing, says so, and the print is over.
TEST_F(PrintTest, WithNothingTickedNothingIsPrintedAndTheUserIsToldWhy) {
  const struct {
    const char* what;
    UINT command;
  } kWays[] = {{"the print button", morvane::CM_FILEPRINT}, {"OK in the PRINT dialog", morvane::CM_FILEPRINTDLG}};
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.what);
    config_->SetPrintData(PrintStruct{});
    // Set afresh on each pass, so an answer that the print button does not use is not left over
    // for the dialog.
    dialog_answers_ = {IDOK};
    testing_kit::ScriptedMessageBoxes boxes;
    boxes.Answer(IDOK);
    Command(way.command);
    EXPECT_TRUE(printed_.empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Print");
    EXPECT_EQ(boxes.shown()[0].text,
              "Nothing was printed: nothing is ticked in the PRINT dialog.\nChoose what to print with File > Print...");
    // Unlike the case without a printer, the completion message is sent even though no page came
    // out.
    EXPECT_THAT(Take(morvane::kPrintingDone), ElementsAre(0));
    EXPECT_TRUE(std::filesystem::is_empty(pdf_folder()));
  }
}

// The pages are PDF files: the status bar says where they went, the user's
// home folder written short.
TEST_F(PrintTest, TheStatusBarSaysWhereThePagesWent) {
  struct Home {
    // Copied into a string before HOME is changed, since the pointer from getenv need not stay
    // valid; the destructor puts the value back however the test ends.
    std::string kept = std::getenv("HOME") ? std::getenv("HOME") : "";
    ~Home() { ::setenv("HOME", kept.c_str(), 1); }
  } home;
  ::setenv("HOME", folder_.path().c_str(), 1);
  PrintStruct print{};
  print.PrintResults = true;
  print.CurrentOnly = true;
  config_->SetCurrentFrame(2);
  Print(print);
  const std::filesystem::path frame2 = pdf_folder() / "Frame 2.pdf";
  EXPECT_TRUE(std::filesystem::exists(frame2));
  // A single page is reported by its file name, with the home folder shortened to "~".
  EXPECT_EQ(std::string(app_->StatusBar->GetText()), "Printed ~/printed/Frame 2.pdf");

  print.CurrentOnly = false;
  print.StartFrame = 3;
  print.NumberFrames = 2;
  print.PrintM2Plot = true;
  Print(print);
  // Frames 3 and 4 and the M2 page make three files, and for more than one only the folder is
  // named.
  EXPECT_EQ(std::string(app_->StatusBar->GetText()), "Printed 3 PDFs into ~/printed");
  for (const char* name : {"Frame 3.pdf", "Frame 4.pdf", "Zentra Plot and Results.pdf"})
    EXPECT_TRUE(std::filesystem::exists(pdf_folder() / name)) << name;

  // Frames that hold nothing print nothing, and the status says that too.
  print = PrintStruct{};
  print.PrintBeamImage = true;
  print.StartFrame = 8;
  print.NumberFrames = 3;  // frames 8..10 of the ring: empty
  Print(print);
  EXPECT_EQ(std::string(app_->StatusBar->GetText()), "Nothing was printed: no frame chosen holds data");
}

// The first command has no scripted answer and counts as cancelled; the single page at the end
// comes from the second.
TEST_F(PrintTest, ThePrintDialogPrintsOnOKOnly) {
  PrintStruct print{};
  print.PrintM2Results = true;
  config_->SetPrintData(print);
  Command(morvane::CM_FILEPRINTDLG);
  EXPECT_TRUE(printed_.empty());
  dialog_answers_ = {IDOK};
  Command(morvane::CM_FILEPRINTDLG);
  ASSERT_EQ(dialogs_.size(), 2u);
  EXPECT_EQ(dialogs_[1].resource, morvane::kPrintDialogResource);
  // Checked before the comparison below, which two null pointers would also satisfy.
  EXPECT_NE(dialogs_[1].printer, nullptr);
  EXPECT_EQ(dialogs_[1].printer, app_->Printer.get());
  EXPECT_EQ(printed_.size(), 1u);
}

}  // namespace
}  // namespace client_test
