// The menu commands that run the settings dialogs, and their failure paths.
#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "testing/morvane/config_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace morvane_test {
namespace {

using Step = testing_kit::ScriptedSettingsDialogs::Step;

// Steps are used up in the order they are added, so the first two belong to the camera and capture
// commands and the third, which changes settings, to the M2 command.
TEST_F(ConfigTest, CommandsRunTheirDialogsModally) {
  auto config = MakeConfig();
  testing_kit::ScriptedSettingsDialogs dialogs;
  testing_kit::ScriptedMessageBoxes boxes;  // none expected
  Step apply;
  apply.answer = IDOK;
  apply.on_execute = [](TConfig* c) {
    // Works on a copy of the settings and hands it back whole, as a dialog must: nothing changes
    // in the configuration until SetM2 runs.
    M2Struct m2 = c->GetM2();
    m2.ZFix = 1300;
    m2.ZLens = 0;
    m2.ZCam = 0;
    c->SetM2(m2);
  };
  dialogs.Add(Step{});
  dialogs.Add(Step{});
  dialogs.Add(apply);
  config->CmOptionsCamera();
  config->CmOptionsCapture();
  config->CmOptionsM2();
  ASSERT_EQ(dialogs.requests().size(), 3u);
  EXPECT_EQ(dialogs.requests()[0].resource, 12000);
  EXPECT_EQ(dialogs.requests()[0].units, units_);  // only the camera dialog gets the units
  EXPECT_EQ(dialogs.requests()[1].resource, 13000);
  EXPECT_EQ(dialogs.requests()[1].units, nullptr);
  EXPECT_EQ(dialogs.requests()[2].resource, 17000);
  for (const auto& request : dialogs.requests()) {
    EXPECT_EQ(request.config, config.get());
    EXPECT_EQ(request.parent, config->GetWindow());
  }
  EXPECT_EQ(dialogs.answers(), (std::vector<int>{IDCANCEL, IDCANCEL, IDOK}));
  // The handler leaves ZCal alone. With ZLens and ZCam at 0 the value expected after SetM2 equals
  // ZFix, 1300. The unary plus turns the field into a temporary, so the macro binds no reference
  // to the field itself.
  EXPECT_EQ(+config->GetM2().ZCal, 1300);  // applied through the setter
}

// The main menu's commands reach the object through its response table.
TEST_F(ConfigTest, MenuCommandsAreFoundInTheResponseTable) {
  auto config = MakeConfig();
  testing_kit::ScriptedSettingsDialogs dialogs;
  for (UINT id : {morvane::CM_OPTIONSCAMERA, morvane::CM_OPTIONSCAPTURE, morvane::CM_OPTIONSM2}) {
    // Find fills in info with the matching table entry, and Dispatch needs that entry, hence the
    // ASSERT before it.
    TEventHandler::TEventInfo info(0, id);
    ASSERT_TRUE(config->Find(info)) << id;
    config->Dispatch(info, id, 0);
  }
  // An id outside the three commands must be left unclaimed.
  TEventHandler::TEventInfo other(0, 10104);
  EXPECT_FALSE(config->Find(other));
  ASSERT_EQ(dialogs.requests().size(), 3u);
  EXPECT_EQ(dialogs.requests()[0].resource, 12000);
  EXPECT_EQ(dialogs.requests()[1].resource, 13000);
  EXPECT_EQ(dialogs.requests()[2].resource, 17000);
}

// Covers two points of failure: the dialog cannot be made, which gives a fixed text, and Execute
// throws, which gives the exception's own text. Both commands must return normally after their
// box.
TEST_F(ConfigTest, DialogThatCannotBeMadeOrRunIsReported) {
  auto config = MakeConfig();
  testing_kit::ScriptedSettingsDialogs dialogs;
  testing_kit::ScriptedMessageBoxes boxes;
  Step no_memory;
  no_memory.kind = Step::Kind::kNoMemory;
  Step throws;
  throws.kind = Step::Kind::kThrowOnExecute;
  throws.error = "Resource 13000 not found";
  // The order matches the calls below: M2 meets the memory failure, capture the exception.
  dialogs.Add(no_memory);
  dialogs.Add(throws);
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  const M2Struct before = config->GetM2();
  config->CmOptionsM2();
  config->CmOptionsCapture();
  const auto shown = boxes.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Insufficient memory for dialog box.");
  EXPECT_EQ(shown[0].caption, "No Memory");
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].flags, 0u);
  EXPECT_EQ(shown[1].text, "Resource 13000 not found");
  EXPECT_EQ(shown[1].caption, "Error");
  EXPECT_EQ(shown[1].owner, nullptr);
  // A command whose dialog failed leaves the settings as they were.
  EXPECT_EQ(+config->GetM2().ZCal, +before.ZCal);
}

TEST(DialogMaker, WithoutADialogTheCommandIsCancelled) {
  // An empty set removes any installed dialog maker for this test; the previous set returns at the
  // end of the scope.
  const morvane::ScopedNeighbours none{morvane::Neighbours{}};
  const auto dialog = morvane::MakeDialog(morvane::DialogRequest{12000, nullptr, nullptr, nullptr});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Execute(), IDCANCEL);
}

TEST_F(ConfigTest, MessageBoxIsOwnedByTheClientWindow) {
  // The value only has to be recognisable as the box's owner; the failure boxes in the test above
  // have a null owner instead.
  client_.window = reinterpret_cast<HWND>(0x1234);
  auto config = MakeConfig();
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDYES);
  EXPECT_EQ(config->QuorveldMessageBox("Keep this frame?", "New Data Frame", MB_YESNO | MB_ICONQUESTION), IDYES);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].owner, client_.window);
  EXPECT_EQ(boxes.shown()[0].flags, MB_YESNO | MB_ICONQUESTION);
}

}  // namespace
}  // namespace morvane_test
