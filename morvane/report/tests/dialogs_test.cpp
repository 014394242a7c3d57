// The frame comment dialog, the print dialog and the about box, answered by
// scripts as a user would answer them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morvane/controls/validators.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/ranges_output.h"
#include "morvane/report/about_dialog.h"
#include "morvane/report/frame_comment.h"
#include "morvane/report/print_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "platform/win/string_resource.h"
#include "platform/win/version/version_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace {

// SendMessage returns only after the click has been handled, so a script can check the dialog's
// reaction on its next line.
void Click(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// ---- The frame comment dialog ----------------------------------------------

class Comment : public testing::Test {
 protected:
  Comment() { RegisterReportDialogs(); }
  testing_kit::ScriptedDialogs dialogs_;
};

// The buffer holds 128 bytes, so 127 characters and the terminating null fit; the last three of
// the 130 typed characters must be dropped.
TEST_F(Comment, TheEditTakesOneCharacterLessThanTheBuffer) {
  char line[128] = "old";
  dialogs_.Answer(IDOK, [](HWND d) {
    const HWND edit = GetDlgItem(d, kCommentEdit);
    SetWindowText(edit, "");
    // The text is typed as WM_CHAR messages because an edit control's length limit holds for
    // typing, while SetWindowText goes past it.
    for (int i = 0; i < 130; ++i) SendMessage(edit, WM_CHAR, 'a' + i % 26, 0);
  });
  TFrameComment ask(nullptr, "Remote Command", "prompt", line, sizeof line, nullptr);
  EXPECT_EQ(ask.Execute(), IDOK);
  EXPECT_EQ(std::strlen(line), 127u);
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Remote Command");
  EXPECT_EQ(shown[0].texts_in.at(kCommentPrompt), "prompt");
  EXPECT_EQ(shown[0].texts_in.at(kCommentEdit), "old");
}

// The sticky mode is 1 for "Assign to All", 2 for "Assign to All and Future" and -1 for neither
// once OK has stored it. In the first case the second click takes the tick from the first box, so
// 2 is stored. In the fourth, the dialog opens with the first box ticked and the click unticks it,
// which gives -1. An unknown mode such as 7 opens with no tick and is also stored as -1.
TEST_F(Comment, AtMostOneBoxIsTickedAndOkStoresTheStickyMode) {
  const struct {
    int before;
    std::vector<int> clicks;
    int after;
  } kCases[] = {
      {0, {kAssignAll, kAssignAllFuture}, 2},
      {0, {kAssignAllFuture, kAssignAll}, 1},
      {2, {}, 2},
      {1, {kAssignAll}, -1},
      {7, {}, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.before);
    int sticky = c.before;
    char line[32] = "note";
    bool both = false;
    dialogs_.Answer(IDOK, [&](HWND d) {
      for (const int id : c.clicks) Click(d, id);
      // Read inside the script, because the controls are gone once Execute has returned.
      both = Checked(d, kAssignAll) && Checked(d, kAssignAllFuture);
    });
    TFrameComment ask(nullptr, "Comment", "Frame comment", line, sizeof line, &sticky);
    EXPECT_EQ(ask.Execute(), IDOK);
    EXPECT_FALSE(both);
    EXPECT_EQ(sticky, c.after);
  }
  // The dialogs add up over the loop, so the index is the number of the case: shown[2] opened with
  // mode 2, shown[3] with 1 and shown[4] with 7. The checks_in values are those from before the
  // script's clicks.
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[2].checks_in.at(kAssignAllFuture), BST_CHECKED);
  EXPECT_EQ(shown[2].checks_in.at(kAssignAll), BST_UNCHECKED);
  EXPECT_EQ(shown[3].checks_in.at(kAssignAll), BST_CHECKED);
  EXPECT_EQ(shown[4].checks_in.at(kAssignAll), BST_UNCHECKED);
  EXPECT_EQ(shown[4].checks_in.at(kAssignAllFuture), BST_UNCHECKED);
}

// A null sticky pointer is allowed: the boxes still react to clicks and the text is still stored,
// but there is nowhere to put the mode.
TEST_F(Comment, WithoutAStickyModeTheBoxesTickButStoreNothing) {
  char line[32] = "";
  bool ticked = false;
  dialogs_.Answer(IDOK, [&](HWND d) {
    Click(d, kAssignAllFuture);
    ticked = Checked(d, kAssignAllFuture);
    SetDlgItemText(d, kCommentEdit, "GETRESULTS 3");
  });
  TFrameComment ask(nullptr, "Remote Command", "prompt", line, sizeof line, nullptr);
  EXPECT_EQ(ask.Execute(), IDOK);
  EXPECT_TRUE(ticked);
  EXPECT_STREQ(line, "GETRESULTS 3");
}

// Both the text and a box are changed before Cancel, so a dialog that wrote its results while the
// user was still editing would fail here.
TEST_F(Comment, CancelLeavesTheBufferAndTheStickyMode) {
  char line[32] = "kept";
  int sticky = 1;
  dialogs_.Answer(IDCANCEL, [](HWND d) {
    SetDlgItemText(d, kCommentEdit, "changed");
    Click(d, kAssignAllFuture);
  });
  TFrameComment ask(nullptr, "Comment", "Frame comment", line, sizeof line, &sticky);
  EXPECT_EQ(ask.Execute(), IDCANCEL);
  EXPECT_STREQ(line, "kept");
  EXPECT_EQ(sticky, 1);
}

// ---- The print dialog ------------------------------------------------------

class Print : public morvane_test::ConfigTest {
 protected:
  // PrintRange is global, so it is copied before the limits are changed and put back by the
  // destructor; otherwise the limits of 10 would reach other tests. They leave room for the 8 and
  // the 5 typed below. The validators' strings are registered because a refused number brings up a
  // message box.
  Print() {
    RegisterReportDialogs();
    winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
    config_ = MakeConfig();
    range_ = PrintRange;
    PrintRange.StartFrame.MAX = 10;
    PrintRange.NumberFrames.MAX = 10;
  }
  ~Print() override { PrintRange = range_; }

  // Builds a new dialog on the same configuration each time, so a second Run opens with what an
  // earlier OK stored.
  int Run() {
    PrintDialog dialog(nullptr, nullptr, config_.get(), kPrintDialogResourceId);
    return dialog.Execute();
  }

  // Labels, edits and spin controls of both number fields; they are meant to be enabled and greyed
  // together.
  static constexpr int kFrameControls[] = {kPrintStartLabel,   kPrintNumberLabel, kPrintStartFrame,
                                           kPrintNumberFrames, kPrintStartSpin,   kPrintNumberSpin};

  std::unique_ptr<morvane_test::TestConfig> config_;
  PrintStructRange range_;
  testing_kit::ScriptedDialogs dialogs_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

TEST_F(Print, OpensWithTheDefaultsAndTheFrameControlsEnabled) {
  bool enabled = true;
  dialogs_.Answer(IDCANCEL, [&](HWND d) {
    for (const int id : kFrameControls) enabled = enabled && Enabled(d, id);
  });
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_TRUE(enabled);
  const auto shown = dialogs_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "PRINT");
  for (const int id :
       {kPrintM2Plot, kPrintM2Results, kPrintResults, kPrintBeamImage, kPrintCurrentOnly, kPrintDarkBackground})
    EXPECT_EQ(shown[0].checks_in.at(id), BST_UNCHECKED) << id;
  EXPECT_EQ(shown[0].texts_in.at(kPrintStartFrame), "1");
  EXPECT_EQ(shown[0].texts_in.at(kPrintNumberFrames), "0");
}

TEST_F(Print, CurrentFrameOnlyGreysTheSixFrameControls) {
  std::vector<bool> states;
  auto record = [&](HWND d) {
    // Two flags are kept because a mixture of enabled and greyed controls must match neither
    // state: it records false, false, which the expected list never contains.
    bool all_enabled = true, all_disabled = true;
    for (const int id : kFrameControls) {
      all_enabled = all_enabled && Enabled(d, id);
      all_disabled = all_disabled && !Enabled(d, id);
    }
    states.push_back(all_enabled);
    states.push_back(all_disabled);
  };
  dialogs_.Answer(IDOK, [&](HWND d) {
    Click(d, kPrintCurrentOnly);
    record(d);
    Click(d, kPrintCurrentOnly);
    record(d);
    // The third click leaves the box ticked when OK is pressed, so the setting is stored and the
    // next Run must open with the controls already grey.
    Click(d, kPrintCurrentOnly);
  });
  EXPECT_EQ(Run(), IDOK);
  EXPECT_TRUE(config_->GetPrintData().CurrentOnly);
  dialogs_.Answer(IDCANCEL, record);
  EXPECT_EQ(Run(), IDCANCEL);
  // greyed, enabled again, greyed from the start when reopened
  EXPECT_EQ(states, (std::vector<bool>{false, true, true, false, false, true}));
}

// SeparatePages has no control in this dialog. It is set beforehand to show that OK changes the
// fields it has controls for and carries the others over, instead of storing a fresh structure.
TEST_F(Print, OkStoresTheChoicesAndKeepsSeparatePages) {
  PrintStruct before = config_->GetPrintData();
  before.SeparatePages = true;
  config_->SetPrintData(before);
  dialogs_.Answer(IDOK, [](HWND d) {
    Click(d, kPrintM2Plot);
    Click(d, kPrintBeamImage);
    Click(d, kPrintDarkBackground);
    SetDlgItemText(d, kPrintStartFrame, "8");
    SetDlgItemText(d, kPrintNumberFrames, "5");
  });
  EXPECT_EQ(Run(), IDOK);
  const PrintStruct after = config_->GetPrintData();
  EXPECT_TRUE(after.PrintM2Plot);
  EXPECT_FALSE(after.PrintM2Results);
  EXPECT_FALSE(after.PrintResults);
  EXPECT_TRUE(after.PrintBeamImage);
  EXPECT_FALSE(after.CurrentOnly);
  EXPECT_TRUE(after.DarkBackground);
  EXPECT_TRUE(after.SeparatePages);
  // EXPECT_EQ takes its arguments by reference, and a reference cannot be bound to a packed field,
  // hence the copies.
  const int start = after.StartFrame, count = after.NumberFrames;  // packed fields
  EXPECT_EQ(start, 8);
  EXPECT_EQ(count, 5);
}

// The range check refuses the 0 with one message box and keeps the dialog open, so the script
// needs a second answer, Cancel, to end it. The tick on "Results" was valid, yet it must not be
// stored either: the dialog is stored as a whole or not at all.
TEST_F(Print, AStartFrameOfZeroIsRefusedAndNothingIsStored) {
  boxes_.Answer(IDOK);
  dialogs_.Answer(IDOK, [](HWND d) {
    Click(d, kPrintResults);
    SetDlgItemText(d, kPrintStartFrame, "0");
  });
  dialogs_.Cancel();
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_FALSE(config_->GetPrintData().PrintResults);
  EXPECT_EQ(boxes_.shown().size(), 1u);
}

TEST_F(Print, PrintSetupWithoutAPrinterSaysSo) {
  boxes_.Answer(IDOK);
  // Pressing the setup button does not close the print dialog, even when the setup fails, so the
  // Cancel queued next is what ends Run.
  dialogs_.Answer(kPrintSetupButton);
  dialogs_.Cancel();
  EXPECT_EQ(Run(), IDCANCEL);
  const auto shown = boxes_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No default printer is defined.");
  EXPECT_EQ(shown[0].caption, "Printer Setup");
}

// ---- The about box ---------------------------------------------------------

class About : public testing::Test {
 protected:
  About() { RegisterReportDialogs(); }
  // The companion camera flag is global and would change the serial line of later tests. The
  // libraries are freed only here, after the last about box that read from them.
  ~About() override {
    morvane::SetHeliVex3(false);
    for (HMODULE library : libraries_) FreeLibrary(library);
  }
  // The about box of the program (which has no version resource) or, with
  // `library`, of that library, whose version resource it reads.
  std::map<int, std::string> Run(int serial, const char* library = nullptr) {
    HINSTANCE instance = nullptr;
    if (library) {
      instance = LoadLibrary(library);
      EXPECT_NE(instance, nullptr) << library;
      libraries_.push_back(instance);
      // The library carries the about box's template, as the program does.
      ui::RegisterDialogTemplate(instance, static_cast<WORD>(kAboutResource),
                                 *ui::FindDialogTemplate(nullptr, MAKEINTRESOURCE(kAboutResource)));
    }
    // Declared before the dialog, which is given its address, and so destroyed after it.
    TModule module("", instance);
    dialogs_.Answer(IDOK);
    AboutDialog about(nullptr, serial, kAboutResource, &module);
    EXPECT_EQ(about.Execute(), IDOK);
    // The dialogs of earlier Run calls stay in the list; the last one belongs to this call.
    return dialogs_.shown().back().texts_in;
  }
  testing_kit::ScriptedDialogs dialogs_;
  std::vector<HMODULE> libraries_;
};

// The template's "Version" stays as it is when there is no product version to add. The serial
// number and the system line do not come from the resource, so they are filled all the same.
TEST_F(About, WithoutAVersionResourceOnlyTheVersionLinesStayEmpty) {
  const auto texts = Run(1234);
  EXPECT_EQ(dialogs_.shown().back().caption, "About Zentra");
  EXPECT_EQ(texts.at(kAboutVersion), "Version");
  EXPECT_EQ(texts.at(kAboutCopyright), "");
  EXPECT_EQ(texts.at(kAboutSpecialBuild), "");
  EXPECT_EQ(texts.at(kAboutSerial), "Frame Grabber Serial Number 1234");
  EXPECT_EQ(texts.at(kAboutSystem), "Zentra For Windows 2000/XP");
}

TEST_F(About, TheVersionResourceFillsItsLinesInItsOwnLanguage) {
  auto texts = Run(7, VERSION_ENGLISH);
  EXPECT_EQ(texts.at(kAboutVersion), "Version 3.1.4");
  EXPECT_EQ(texts.at(kAboutCopyright), "(c) the makers");
  EXPECT_EQ(texts.at(kAboutSpecialBuild), "");
  texts = Run(7, VERSION_GERMAN);
  EXPECT_EQ(texts.at(kAboutVersion), "Version 3.1.4");
  EXPECT_EQ(texts.at(kAboutSpecialBuild), "bench build");
  EXPECT_EQ(texts.at(kAboutCopyright), "");
}

// What the user's about box shows: the program's own version resource.
TEST(MorvaneVersion, TheProgramCarriesTheProductNameVersionAndNotice) {
  DWORD handle = 0;
  // The size is 0 when the file has no version resource, which leaves the block empty and stops
  // the test at the next line.
  std::vector<char> block(GetFileVersionInfoSize(MORVANE_PROGRAM, &handle));
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(GetFileVersionInfo(MORVANE_PROGRAM, handle, static_cast<DWORD>(block.size()), block.data()));
  const auto text = [&](const char* name) -> std::string {
    void* value = nullptr;
    UINT length = 0;
    // The path is fixed at US English (0409) with code page 1252 (04e4) and not taken from the
    // translation block, so the test also fails if the program's resource changes its language. A
    // missing text reads "(none)" and shows up as a plain mismatch.
    const std::string path = std::string("\\StringFileInfo\\040904e4\\") + name;
    return VerQueryValue(block.data(), path.c_str(), &value, &length) ? static_cast<const char*>(value) : "(none)";
  };
  EXPECT_EQ(text("ProductName"), "Zentra");
  EXPECT_EQ(text("ProductVersion"), MORVANE_VERSION);
  EXPECT_EQ(text("LegalCopyright"), "Copyright \xA9 2026 Zentra");  // code page 1252
}

TEST_F(About, TheFamilyAndTheCompanionCameraChangeTheirLines) {
  {
    // Platform WIN32_WINDOWS with version 4.10 is Windows 98. The pretended version ends with its
    // block, so the two cases do not overlap.
    winlayer::ScopedWindowsVersion nine({VER_PLATFORM_WIN32_WINDOWS, 4, 10});
    EXPECT_EQ(Run(1).at(kAboutSystem), "Zentra For Windows 98/ME");
  }
  {
    winlayer::ScopedWindowsVersion old({VER_PLATFORM_WIN32s, 3, 1});
    EXPECT_EQ(Run(1).at(kAboutSystem), "Zentra For Windows");
  }
  morvane::SetHeliVex3(true);
  EXPECT_EQ(Run(1001).at(kAboutSerial), "Helivex III Serial Number 1001");
}

}  // namespace
