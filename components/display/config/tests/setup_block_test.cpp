// The setup section over a form's controls: what is saved inside a container,
// how each kind comes back, the section match, the 65,536-byte block and its
// private copy.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "components/display/config/config.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/application.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/spin_group.h"
#include "platform/win/temp_files.h"
#include "components/display/palette_selector/palette_selector.h"
#include "components/shared/spin_edits/i_spin_edit.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/temp_dir.h"

namespace {

using components::display::ConfigMessage;
using components::display::TConfig;

// Behaves as a vcl::TEdit in all but the class name it reports. The round-trip test uses it to
// show that such a control's text reaches the file but is not read back.
class TMyEdit : public vcl::TEdit {
 public:
  using vcl::TEdit::TEdit;
  std::string ClassName() const override { return "TMyEdit"; }
};

// Owner and parent are separate: EditIn and Spin1 are owned by the form but parented to the panel,
// and it is the parent that decides whether a save of the panel includes them. The owner frees the
// control, so callers keep a plain pointer and do not delete it.
template <class T>
T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name) {
  auto* control = new T(owner);
  control->Name = name;
  control->SetParent(parent);
  return control;
}

// GetTempPath ends the folder with a separator, so the file name is appended directly. The path is
// the same for every test and process, so a test that checks whether the copy exists has to remove
// an old one first.
std::string SetupHeaderPath() {
  char folder[MAX_PATH + 1];
  GetTempPath(sizeof folder, folder);
  return std::string(folder) + "SetupHeader";
}

// Members are built in declaration order, before the constructor body runs, and later ones use
// earlier ones: file needs dir, form needs app, config and the controls need form, and inner and
// spin need panel. Keep that order when adding a control.
struct SetupBlock : ::testing::Test {
  SetupBlock() {
    form->Name = "MainForm";
    // Four different numbers, so that a side saved or restored under the wrong key shows up.
    panel->SetBounds(5, 6, 70, 80);
    radio->Items().Add("one");
    radio->Items().Add("two");
    radio->SetItemIndex(1);
    // The combo box gets items but no selection, which is why it is saved as -1; the second item
    // is there for the test that restores index 1.
    combo->Items().Add("a");
    combo->Items().Add("b");
    track->SetPosition(7);
  }
  std::string Text() { return testing_kit::ReadBytes(file); }
  // Turns a thrown vcl::Exception into its message so that it can be compared with ConfigMessage.
  // A call that does not throw gives a text that matches no expected message; other exception
  // types pass through and fail the test.
  std::string MessageOf(auto&& call) {
    try {
      call();
    } catch (const vcl::Exception& e) {
      return e.Message;
    }
    return "no exception";
  }

  testing_kit::VirtualTime time;
  testing_kit::TempDir dir;
  std::string file = (dir / "setup.ini").string();
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  TConfig* config = new TConfig(form);
  vcl::TPanel* panel = Make<vcl::TPanel>(form, form, "Panel1");
  vcl::TEdit* inner = Make<vcl::TEdit>(form, panel, "EditIn");
  components::shared::TISpinEdit* spin = Make<components::shared::TISpinEdit>(form, panel, "Spin1");
  vcl::TEdit* outer = Make<vcl::TEdit>(form, form, "EditOut");
  vcl::TEdit* hidden = Make<vcl::TEdit>(form, form, "_x");
  TMyEdit* derived = Make<TMyEdit>(form, form, "Mine");
  vcl::TMemo* memo = Make<vcl::TMemo>(form, form, "Memo1");
  vcl::TComboBox* combo = Make<vcl::TComboBox>(form, form, "Combo1");
  vcl::TCheckBox* check = Make<vcl::TCheckBox>(form, form, "Check1");
  vcl::TRadioGroup* radio = Make<vcl::TRadioGroup>(form, form, "Radio1");
  vcl::TTrackBar* track = Make<vcl::TTrackBar>(form, form, "Track1");
};

TEST_F(SetupBlock, APanelSavesOnlyWhatLiesInsideIt) {
  inner->SetText("in");
  spin->SetText("12");
  outer->SetText("out");
  config->SaveSetup(form, panel, file);
  const std::string text = Text();
  // rfind with position 0 matches only at the very start, so the section line has to be the first
  // thing in the file.
  EXPECT_EQ(text.rfind("[Panel1]\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("EditIn=in\r\n"), std::string::npos);
  EXPECT_NE(text.find("Spin1=12\r\n"), std::string::npos);
  // EditOut, Memo1 and Track1 lie outside the panel; Panel1Left would be the panel's own bounds,
  // which are not written when the panel is the container being saved.
  for (const char* absent : {"EditOut", "Panel1Left", "Memo1", "Track1"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

TEST_F(SetupBlock, TheFormRoundTripsEachKind) {
  outer->SetText("out");
  hidden->SetText("h");
  derived->SetText("d");
  memo->Lines().Add("l0");
  memo->Lines().Add("l1");
  check->SetChecked(true);
  spin->SetText("12");
  config->SaveSetup(form, file);
  const std::string text = Text();
  for (const char* present : {"Panel1Left=5", "Panel1Height=80", "Mine=d", "Memo10=l0", "Memo11=l1", "Combo1=-1",
                              "Check1=1", "Radio1=1", "Track1=7"}) {
    EXPECT_NE(text.find(std::string(present) + "\r\n"), std::string::npos) << present;
  }
  EXPECT_EQ(text.find("_x"), std::string::npos);

  // Values are moved away from what was saved, so a match after the restore can only come from the
  // file.
  panel->SetBounds(0, 0, 10, 10);
  outer->SetText("changed");
  hidden->SetText("h2");
  derived->SetText("d2");
  check->SetChecked(false);
  radio->SetItemIndex(0);
  track->SetPosition(1);
  spin->SetText("3");
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(spin->Text(), "12");
  // Packs two sides into one number: 5 * 1000 + 6 = 5006, while swapped sides would give 6005.
  EXPECT_EQ(panel->Left() * 1000 + panel->Top(), 5006);
  EXPECT_EQ(panel->Width() * 1000 + panel->Height(), 70080);
  EXPECT_EQ(outer->Text(), "out");
  EXPECT_EQ(hidden->Text(), "h2");   // "_" names are left out
  EXPECT_EQ(derived->Text(), "d2");  // saved but not restored
  EXPECT_EQ(combo->ItemIndex(), 0);  // nothing selected comes back as the first item
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(radio->ItemIndex(), 1);
  EXPECT_EQ(track->Position(), 7);
  // The memo still held its two lines before the restore, so a count of 2 shows that lines are
  // replaced; appending would give 4.
  ASSERT_EQ(memo->Lines().Count(), 2);
}

TEST_F(SetupBlock, APaletteSelectorGetsItsPaletteBack) {
  auto* selector = Make<components::display::TPaletteSelector>(form, form, "Sel1");
  const std::string names[2] = {(dir / "a.pal").string(), (dir / "b.pal").string()};
  // Both palettes are written to disk first so that the selector has real files to load. Their
  // entries stay zero because only the file name is compared.
  for (const std::string& name : names) {
    components::display::TPaletteMap map(nullptr);
    components::display::LogPal record{};
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    map.SetPalette(record);
    map.SavePalette(name);
  }
  selector->SetPaletteName(names[0]);
  config->SaveSetup(form, file);
  EXPECT_NE(Text().find("Sel1PaletteName=" + names[0] + "\r\n"), std::string::npos);
  EXPECT_EQ(Text().find("Sel1Left"), std::string::npos);  // a selector is not saved as a panel
  selector->SetPaletteName(names[1]);
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(selector->PaletteName(), names[0]);
}

TEST_F(SetupBlock, ASurfacePanelKeepsItsThreeDimensionalView) {
  // Set before the surface is created and removed at the end, so that later tests in this process
  // do not see it. The checks between are EXPECT, not ASSERT, so a failed one still reaches the
  // unsetenv.
  setenv("WIN_LAYER_PROGRAM_DIR", DISPLAY_PROGRAM_DIR, 1);
  auto* surface = Make<components::display::TSurfaceII>(form, form, "Surface1");
  surface->SetBounds(0, 0, 320, 240);
  form->FinishLoading();
  surface->SetShow3D(true);
  config->SaveSetup(form, file);
  EXPECT_NE(Text().find("Surface1Show3D=1\r\n"), std::string::npos);
  EXPECT_EQ(Text().find("Surface1Left"), std::string::npos);  // a surface panel is not saved as a panel
  surface->SetShow3D(false);
  config->RestoreSetup(form, file, "");
  EXPECT_TRUE(surface->Show3D());
  unsetenv("WIN_LAYER_PROGRAM_DIR");
}

TEST_F(SetupBlock, RestoringReadsEachRowsRules) {
  // Memo lines are read up to the first empty one, so Memo12= ends the list and Memo13 is not
  // reached: two lines remain and "old" is gone. Check1=5 shows that a number other than 1 also
  // counts as checked.
  testing_kit::WriteBytes(file,
                          "[MainForm]\r\nMemo10=a\r\nMemo11=b\r\nMemo12=\r\nMemo13=d\r\nCheck1=5\r\nCombo1=1\r\n"
                          "Track1=x\r\n");
  memo->Lines().Add("old");
  radio->SetItemIndex(1);
  config->RestoreSetup(form, file, "");
  ASSERT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines()[1], "b");
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(radio->ItemIndex(), 0);  // no key: the first item
  EXPECT_EQ(track->Position(), 7);   // not a number: the current position

  // The section matches by substring but is then read under the owner's name.
  testing_kit::WriteBytes(file, "[MainFormOld]\r\nEditOut=zzz\r\nMemo10=new\r\nRadio1=1\r\n");
  outer->SetText("mine");
  // Both the control and the file say 1, so getting 0 back proves that the key under [MainFormOld]
  // was not read.
  radio->SetItemIndex(1);
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(outer->Text(), "mine");
  EXPECT_EQ(memo->Lines()[0], "a");
  EXPECT_EQ(radio->ItemIndex(), 0);

  // A container's section found by the given name.
  testing_kit::WriteBytes(file, "[Other]\r\n[Panel1]\r\nEditIn=back\r\n");
  config->RestoreSetup(form, file, "Panel1");
  EXPECT_EQ(inner->Text(), "back");
}

TEST_F(SetupBlock, MissingFileOrSectionAndTheBlocksBound) {
  // Without this, a copy left by an earlier test would hide whether the failed restore below made
  // one.
  std::filesystem::remove(SetupHeaderPath());
  const std::string missing = (dir / "none.ini").string();
  EXPECT_EQ(MessageOf([&] { config->RestoreSetup(form, missing, ""); }), ConfigMessage(10000, missing));
  EXPECT_FALSE(std::filesystem::exists(SetupHeaderPath()));

  testing_kit::WriteBytes(file, "[Elsewhere]\r\nEditOut=x\r\n");
  EXPECT_EQ(MessageOf([&] { config->RestoreSetup(form, file, "Panel1"); }), ConfigMessage(10001, file));
  // Unlike a missing file, a missing section is found only after the copy has been made.
  EXPECT_EQ(testing_kit::ReadBytes(SetupHeaderPath()), "[Elsewhere]\r\nEditOut=x\r\n");

  // A key past the first 65,536 bytes is not seen; the copy holds the block only.
  testing_kit::WriteBytes(file, "[MainForm]\r\nEditOut=first\r\nPad=" + std::string(70000, 'p') + "\r\nCheck1=1\r\n");
  // Check1 starts at byte 12 + 15 + 4 + 70000 + 2 = 70033, beyond the block, so the check box is
  // restored as if it had no key.
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(outer->Text(), "first");
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(std::filesystem::file_size(SetupHeaderPath()), 65536u);

  // A setup block in front of frame data: the text ends at the zero padding.
  std::string block = "[MainForm]\r\nEditOut=framed\r\n";
  // Pads to exactly 65,536 bytes, so the second [MainForm] begins at the first byte outside the
  // block.
  block.resize(65536, '\0');
  testing_kit::WriteBytes(file, block + "[MainForm]\r\nCheck1=1\r\n");
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(outer->Text(), "framed");
  EXPECT_FALSE(check->Checked());
}

TEST_F(SetupBlock, SavingIntoTheBlockOfAFrameDataFileKeepsTheFrames) {
  // The capture component deletes the file first; the setup makes it.
  outer->SetText("block");
  config->SaveSetup(form, file);
  components::capture::CameraStruct camera{};
  camera.SyncSource = 1;
  camera.PixelBits = 12;
  components::capture::CameraSpecialStruct special{};
  config->SaveCAMSetup(file, camera, special);
  std::string block = Text();
  // An ASSERT, because the resize below would cut a longer text instead of padding it.
  ASSERT_LT(block.size(), 65536u);
  ASSERT_EQ(block.rfind("[MainForm]\r\n", 0), 0u);
  block.resize(65536, '\0');
  const std::string frames = "frame records";
  testing_kit::WriteBytes(file, block + frames);

  outer->SetText("again");
  config->SaveSetup(form, file);  // rewritten in place, the frames stay
  const std::string text = Text();
  // 65,536 + 13 = 65,549 bytes: the second save neither shortened nor lengthened the file.
  ASSERT_EQ(text.size(), 65536 + frames.size());
  EXPECT_EQ(text.substr(65536), frames);
  outer->SetText("");
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(outer->Text(), "again");
  // The camera settings were written before the second SaveSetup, so reading them back shows that
  // it kept the other sections in the block.
  components::capture::CameraStruct back{};
  components::capture::CameraSpecialStruct sback{};
  config->RestoreCAMSetup(file, back, sback);
  // The unary plus promotes the field to int, so a failure prints a number even for a byte-sized
  // type.
  EXPECT_EQ(+back.PixelBits, 12);
}

TEST_F(SetupBlock, ALinkPlantedAsTheCopyIsNeverFollowed) {
  const auto victim = dir / "victim";
  testing_kit::WriteBytes(victim, "precious");
  // create_symlink fails if the path already exists.
  std::filesystem::remove(SetupHeaderPath());
  std::filesystem::create_symlink(victim, SetupHeaderPath());
  testing_kit::WriteBytes(file, "[MainForm]\r\nEditOut=x\r\n");
  config->RestoreSetup(form, file, "");
  EXPECT_EQ(testing_kit::ReadBytes(victim), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink(SetupHeaderPath()));
  EXPECT_EQ(testing_kit::ReadBytes(SetupHeaderPath()), "[MainForm]\r\nEditOut=x\r\n");
}

TEST_F(SetupBlock, TwoProcessesSavingAndRestoringAtOnce) {
  const std::string files[2] = {(dir / "one.ini").string(), (dir / "two.ini").string()};
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    // Each child works on its own copy of the form and config and on its own setup file; what the
    // two share is the SetupHeader path.
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // The child reports through its exit code: 1 for a text that came back wrong, 2 for an
      // exception. Either one ends the loop.
      int status = 0;
      for (int round = 0; round < 40 && status == 0; ++round) {
        try {
          std::string text = "p";
          text.append(std::to_string(c)).append("r").append(std::to_string(round));
          outer->SetText(text);
          config->SaveSetup(form, files[c]);
          // Cleared so that the text compared below has to come from the file.
          outer->SetText("");
          config->RestoreSetup(form, files[c], "");
          if (outer->Text() != text) status = 1;
        } catch (...) {
          status = 2;
        }
      }
      // _exit skips destructors and exit handlers, so a child does not tear down the fixture,
      // including the temporary directory that the parent still uses.
      _exit(status);
    }
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED comes first because the exit code has meaning only for a normal exit; a child
    // killed by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int c = 0; c < 2; ++c) {
    const std::string text = testing_kit::ReadBytes(files[c]);
    // Rounds run from 0 to 39, so r39 is the last text each child saved.
    EXPECT_NE(text.find("EditOut=p" + std::to_string(c) + "r39\r\n"), std::string::npos);
    EXPECT_EQ(text.find("EditOut=p" + std::to_string(1 - c)), std::string::npos);
  }
  const std::string copy = testing_kit::ReadBytes(SetupHeaderPath());
  // Either child may restore last, but the copy must equal one complete file, not a mixture of
  // both.
  EXPECT_TRUE(copy == testing_kit::ReadBytes(files[0]) || copy == testing_kit::ReadBytes(files[1]));
}

}  // namespace
