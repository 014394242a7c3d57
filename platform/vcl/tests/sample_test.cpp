// The sample form headless: the controls work together as a user drives
// them, and the modal dialog answers.
#include <gtest/gtest.h>

#include "platform/gdi/wingdi.h"
#include "platform/ui/ui.h"
#include "platform/vcl/application.h"
#include "platform/vcl/tests/sample_form.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/scripted_message_boxes.h"
#include "testing/ui_input.h"

namespace vcl_sample {
namespace {

// Members are built in this order, so the virtual clock is in place before the application and the
// form. The form belongs to app, and the fixture does not delete it.
struct Sample : ::testing::Test {
  testing_kit::VirtualTime time;
  TApplication app;
  TSampleForm* form = new TSampleForm(&app);
  Sample() {
    form->FinishLoading();
    form->Show();
  }
};

TEST_F(Sample, TheTrackBarAndTheEditsFollowEachOther) {
  EXPECT_EQ(form->PositionEdit->Text(), "0.00");
  form->Track->SetFocus();
  testing_kit::Press(VK_NEXT);  // a page: 20 steps of 0.5 mm
  testing_kit::PumpWaiting();
  EXPECT_EQ(form->Track->Position(), 20);
  EXPECT_EQ(form->PositionEdit->Text(), "10.00");
  EXPECT_EQ(form->Progress->Position(), 10);
  EXPECT_EQ(form->Status->Caption(), "Table at 10.0 mm");

  form->TargetEdit->SetText("42.25");
  testing_kit::Click(form->Go->Handle());
  testing_kit::PumpWaiting();
  // 42.25 mm lies between two steps; the track takes the upper one, and the edit shows where it
  // really stands.
  EXPECT_EQ(form->Track->Position(), 85);
  EXPECT_EQ(form->PositionEdit->Text(), "42.50");

  testing_kit::ScriptedMessageBoxes boxes;
  // The answer must be ready before the click, because the error box opens while the messages are
  // being pumped.
  boxes.Answer(IDOK);
  form->TargetEdit->SetText("abc");
  testing_kit::Click(form->Go->Handle());
  testing_kit::PumpWaiting();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "'abc' is not a position between 0 and 100 mm.");
  EXPECT_EQ(form->Track->Position(), 85);
}

TEST_F(Sample, TheSettingsDialogRunsModallyAndKeepsItsChoiceOnOk) {
  // Inside the dialog's loop: choose "Grey", then OK.
  form->Dialog->OnShow = [&](TObject*) {
    // Both messages are posted, not sent, so they wait until the dialog's own loop runs and arrive
    // in this order: the selection first, then the click that closes the dialog.
    PostMessage(form->Dialog->Palette->Handle(), CB_SETCURSEL, 1, 0);
    PostMessage(form->Dialog->Ok->Handle(), BM_CLICK, 0, 0);
  };
  testing_kit::Click(form->Settings->Handle());
  testing_kit::PumpWaiting();
  EXPECT_EQ(form->PaletteChoice, 1);
  EXPECT_FALSE(form->Dialog->Visible());
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));  // given back after the dialog
}

TEST_F(Sample, StayOnTopFollowsTheCheckBoxAndTheBeamIsPainted) {
  testing_kit::Click(form->OnTop->Handle());
  testing_kit::PumpWaiting();
  EXPECT_EQ(form->FormStyle(), fsStayOnTop);
  // Paints at once, so that the pixel read below sees the finished beam.
  form->Beam->Repaint();
  HDC dc = GetDC(form->Handle());
  // The beam's centre is the palette's top (red).
  const COLORREF centre = GetPixel(dc, form->Beam->Left() + 78, form->Beam->Top() + 85);
  EXPECT_GT(GetRValue(centre), 200);
  EXPECT_LT(GetBValue(centre), 60);
  ReleaseDC(form->Handle(), dc);
}

}  // namespace
}  // namespace vcl_sample
