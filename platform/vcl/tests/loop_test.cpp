// The application loop: idle handling, nested pumping, timers on the virtual
// clock, the message dialogs and the standard exception box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/file_dialogs.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/timer.h"
#include "platform/win/post.h"
#include "testing/message_pump.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"
#include "testing/ui_input.h"
#include "platform/ui/combo_box.h"

namespace vcl {
namespace {

// One HandleMessage call either dispatches a queued message or, when the queue is empty, runs
// OnIdle, so the calls below are counted one by one.
TEST(Loop, HandleMessageRunsTheIdleHandlerOncePerEmptyQueueAndAgainWhileNotDone) {
  testing_kit::VirtualTime time;
  TApplication app;
  int idle_calls = 0;
  std::vector<UINT> seen;
  TUtilityWindow window([&](UINT m, WPARAM, LPARAM) {
    seen.push_back(m);
    return LRESULT{0};
  });
  // Leaving done false makes HandleMessage return without waiting, so the next call finds the
  // queue empty and idles again. On the third call done is true and HandleMessage goes on to wait.
  // The post has to happen before the handler returns, because nothing else here would end that
  // wait.
  app.OnIdle = [&](TObject* sender, bool& done) {
    EXPECT_EQ(sender, &app);
    ++idle_calls;
    done = idle_calls >= 3;                                    // asks twice to be called again
    if (done) PostMessage(window.Handle(), WM_APP + 2, 0, 0);  // ends the wait that follows
  };
  PostMessage(window.Handle(), WM_APP + 1, 0, 0);
  app.HandleMessage();  // the message, no idle
  EXPECT_EQ(seen, std::vector<UINT>{WM_APP + 1});
  EXPECT_EQ(idle_calls, 0);
  app.HandleMessage();  // empty: idle, not done, returns
  app.HandleMessage();
  EXPECT_EQ(idle_calls, 2);
  app.HandleMessage();  // done: waits, and the message is there
  EXPECT_EQ(idle_calls, 3);
  // The wait only saw the posted message and left it in the queue. This call dispatches it, and
  // because it found a message it does not idle, so the count stays at 3.
  app.HandleMessage();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
  EXPECT_EQ(idle_calls, 3);
}

TEST(Loop, ProcessMessagesInsideAHandlerDispatchesWhatWaitsAndTerminateEndsRun) {
  testing_kit::VirtualTime time;
  TApplication app;
  std::vector<int> order;
  // The handler is an argument of the window's own constructor, so it reaches the window through
  // this pointer. It is set before anything is pumped, and the early return for messages other
  // than WM_APP keeps the handler from using it while the window is being created.
  TUtilityWindow* self = nullptr;
  TUtilityWindow window([&](UINT m, WPARAM w, LPARAM) {
    if (m != WM_APP) return LRESULT{0};
    order.push_back(static_cast<int>(w));
    if (w == 1) {
      PostMessage(self->Handle(), WM_APP, 2, 0);
      PostMessage(self->Handle(), WM_APP, 3, 0);
      // Messages 2 and 3 re-enter this same handler while the call for message 1 is still on the
      // stack. That is why -1 is recorded after both of them, and why Run can end only once this
      // outer call has returned.
      app.ProcessMessages();  // nested
      order.push_back(-1);
      app.Terminate();
    }
    return LRESULT{0};
  });
  self = &window;
  PostMessage(window.Handle(), WM_APP, 1, 0);
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -1}));
}

// Its own end never reaches a form (it unhooks first); a main form whose
// window another program destroyed ends Run, another form's does not.
TEST(Loop, AMainFormWhoseWindowIsDestroyedFromOutsideEndsRun) {
  testing_kit::VirtualTime time;
  TApplication app;
  // No call marks a form as the main one; this form is just created and shown before the other.
  auto* main_form = new TForm(&app);
  auto* other = new TForm(&app);
  main_form->Show();
  other->Show();
  // Calling DestroyWindow directly, past the form's own methods, plays the part of the other
  // program.
  DestroyWindow(other->Handle());
  app.ProcessMessages();
  EXPECT_FALSE(app.Terminated());
  EXPECT_FALSE(other->HandleAllocated());
  main_form->DestroyHandle();  // the form's own end of its window
  app.ProcessMessages();
  EXPECT_FALSE(app.Terminated());
  // Show gives the form a new window after DestroyHandle, so the same form can now lose one from
  // outside.
  main_form->Show();
  DestroyWindow(main_form->Handle());
  EXPECT_FALSE(main_form->HandleAllocated());
  app.ProcessMessages();
  EXPECT_TRUE(app.Terminated());
}

TEST(Loop, AOneMillisecondOneShotTimerFiresOnceAfterTheClockMoves) {
  testing_kit::VirtualTime time;
  TApplication app;
  TTimer timer(nullptr);
  int fired = 0;
  // The timer is switched off while it is set up, so its period starts at the SetEnabled(true)
  // below with the interval and handler in place.
  timer.SetEnabled(false);
  timer.SetInterval(1);
  timer.SetOnTimer([&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++fired;
    // Disabling the timer inside its own event is what makes it a one-shot; the 1000 ms pumped at
    // the end would otherwise bring more ticks.
    timer.SetEnabled(false);
  });
  timer.SetEnabled(true);
  // Pumping alone does not make the timer due: the virtual clock has not moved yet, so the count
  // must still be 0.
  app.ProcessMessages();
  EXPECT_EQ(fired, 0);
  time.Advance(10);  // the layer's shortest period
  app.ProcessMessages();
  EXPECT_EQ(fired, 1);
  testing_kit::PumpFor(1000);
  EXPECT_EQ(fired, 1);
}

TEST(Loop, ATimerRepeatsAtItsIntervalWhileEnabled) {
  testing_kit::VirtualTime time;
  TApplication app;
  TTimer timer(&app);
  int fired = 0;
  timer.SetInterval(500);
  timer.SetOnTimer([&](TObject*) { ++fired; });
  // Ticks fall at 500, 1000, 1500 and 2000 ms; the remaining 200 ms are too short for a fifth. The
  // timer was never enabled explicitly, so this also relies on a new timer being enabled.
  testing_kit::PumpFor(2200);
  EXPECT_EQ(fired, 4);
  timer.SetEnabled(false);
  testing_kit::PumpFor(2000);
  EXPECT_EQ(fired, 4);
}

TEST(Dialogs, EscapeInAFormPressesItsCancelButton) {
  TApplication app;
  auto* form = new TForm(&app);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* cancel = new TButton(form);
  cancel->SetParent(form);
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  int clicks = 0;
  cancel->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  // The key goes to the edit, not to the form or the button, so the loop has to carry it from the
  // child control to the form's Cancel button.
  PostMessage(edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  app.ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ModalResult, mrCancel);

  cancel->SetVisible(false);  // a hidden Cancel button is not pressed
  PostMessage(edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  app.ProcessMessages();
  // The click count is what proves this half: the form's ModalResult still holds mrCancel from the
  // first press.
  EXPECT_EQ(clicks, 1);
  form->DestroyHandle();
}

// Enter and Escape typed on the keyboard, as a user presses them in a form
// with a Default (OK, on a panel) and a Cancel button.
TEST(Dialogs, EnterPressesTheDefaultButtonAndEscapeTheCancelButtonUnlessTheFocusedControlTakesTheKey) {
  TApplication app;
  auto* form = new TForm(&app);
  form->SetBounds(0, 0, 400, 300);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(8, 8, 120, 22);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  memo->SetBounds(8, 40, 120, 60);
  auto* combo = new TComboBox(form);
  combo->Style = csDropDownList;
  combo->SetParent(form);
  combo->SetBounds(8, 110, 120, 22);
  combo->Items().Add("8");
  combo->Items().Add("10");
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 200, 400, 100);
  auto* ok = new TButton(panel);
  ok->SetParent(panel);
  ok->SetBounds(8, 8, 75, 25);
  ok->Default = true;
  ok->ModalResult = mrOk;
  auto* other = new TButton(form);
  other->SetParent(form);
  other->SetBounds(150, 8, 75, 25);
  auto* cancel = new TButton(form);
  cancel->SetParent(form);
  cancel->SetBounds(150, 40, 75, 25);
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  // The click handlers append their names here, so a case can check which button was pressed and
  // also that no second one was.
  std::string pressed;
  ok->OnClick = [&](TObject*) { pressed += "ok "; };
  other->OnClick = [&](TObject*) { pressed += "other "; };
  cancel->OnClick = [&](TObject*) { pressed += "cancel "; };
  form->Show();

  // Each row names the focused control, the key with the modifiers held, and the log expected. An
  // empty log means that no button was pressed: the memo keeps a plain Enter as text, and
  // Ctrl+Enter does not count as Enter for the default button. A focused button takes Enter for
  // itself, ahead of the default one.
  const struct {
    const char* name;
    TWinControl* focus;
    UINT key;
    std::initializer_list<UINT> modifiers;
    const char* pressed;
  } kCases[] = {
      {"Enter in an edit", edit, VK_RETURN, {}, "ok "},
      {"Escape in an edit", edit, VK_ESCAPE, {}, "cancel "},
      {"Enter on a button that is not the default", other, VK_RETURN, {}, "other "},
      {"Enter in a memo, which keeps it", memo, VK_RETURN, {}, ""},
      {"Escape in a memo", memo, VK_ESCAPE, {}, "cancel "},
      {"Ctrl+Enter", edit, VK_RETURN, {VK_CONTROL}, ""},
      {"Enter in a closed list", combo, VK_RETURN, {}, "ok "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    pressed.clear();
    c.focus->SetFocus();
    testing_kit::Press(c.key, c.modifiers);
    app.ProcessMessages();
    EXPECT_EQ(pressed, c.pressed);
  }
  EXPECT_EQ(memo->Text(), "\r\n");  // the memo's Enter was a new line

  // An open list takes Enter and Escape to close itself.
  for (const UINT key : {VK_RETURN, VK_ESCAPE}) {
    pressed.clear();
    combo->SetFocus();
    testing_kit::Press(VK_F4);
    app.ProcessMessages();
    // The list must really be open before the key is typed. With a closed list Enter would press
    // OK, as the table above shows, and the check on the log would fail for the wrong reason.
    ASSERT_TRUE(SendMessage(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
    testing_kit::Press(key);
    app.ProcessMessages();
    EXPECT_FALSE(SendMessage(combo->Handle(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(pressed, "");
  }

  // A disabled default button, or one on a disabled panel, is not pressed.
  for (TControl* off : {static_cast<TControl*>(ok), static_cast<TControl*>(panel)}) {
    pressed.clear();
    // Disabling the panel leaves the button's own flag on, so the second round passes only if the
    // button's parent is considered too. Each round enables its control again, so the two cases
    // stay separate and the modal part below finds a working OK button.
    off->SetEnabled(false);
    edit->SetFocus();
    testing_kit::Press(VK_RETURN);
    app.ProcessMessages();
    EXPECT_EQ(pressed, "");
    off->SetEnabled(true);
  }

  // A modal form ends with the button's result.
  form->Hide();
  // ShowModal does not return until the form is finished, so the key has to be typed from inside
  // its loop, and OnIdle is the way in. The flag limits this to one Enter, since the handler may
  // run again before the form closes.
  bool typed = false;
  app.OnIdle = [&](TObject*, bool& done) {
    if (typed) return;
    typed = true;
    edit->SetFocus();
    testing_kit::Press(VK_RETURN);
    done = false;
  };
  EXPECT_EQ(form->ShowModal(), mrOk);
  // The handler refers to locals that are destroyed before app, so it is removed while they still
  // exist.
  app.OnIdle = nullptr;
  form->DestroyHandle();
}

TEST(Dialogs, TheScriptedAnswerIsWhatMessageDlgReturns) {
  TApplication app;
  app.Title = "Utility";
  testing_kit::ScriptedMessageBoxes boxes;
  // Answers are used up in the order given: three go to the MessageDlg calls, the fourth to
  // ShowMessage and the fifth to app.MessageBox at the end.
  boxes.Answer(IDABORT);
  boxes.Answer(IDOK);
  boxes.Answer(IDYES);
  boxes.Answer(IDOK);
  boxes.Answer(IDNO);
  EXPECT_EQ(MessageDlg("Timed out.", mtError, {mbOK, mbAbort, mbRetry}, 0), mrAbort);
  EXPECT_EQ(MessageDlg("Timed out.", mtError, {mbOK, mbAbort, mbRetry}, 0), mrOk);
  EXPECT_EQ(MessageDlg("Keep it?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
  ShowMessage("Cannot find palette file 'x.pal'");
  // This is a copy of the list after four boxes. The fifth box does not appear in it, so the last
  // checks ask boxes again.
  const auto shown = boxes.shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_GT(Screen->Height(), 0);
  // MessageDlg takes its caption from the dialog type, while ShowMessage and a MessageBox call
  // with a null caption use the application's title.
  EXPECT_EQ(shown[0].caption, "Error");
  EXPECT_EQ(shown[0].flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(shown[2].caption, "Confirm");
  EXPECT_EQ(shown[2].buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(shown[3].caption, "Utility");
  EXPECT_EQ(shown[3].text, "Cannot find palette file 'x.pal'");
  EXPECT_EQ(shown[3].flags, MB_OK);
  EXPECT_EQ(app.MessageBox("Save?", nullptr, MB_YESNO), IDNO);
  EXPECT_EQ(boxes.shown().back().caption, "Utility");
  EXPECT_EQ(boxes.shown().back().text, "Save?");
}

// A message box or a common dialog holds the input as a modal form does:
// the thread's forms are disabled while it runs (whatever window is active),
// and enabled again after it.
TEST(Dialogs, BoxesAndFileDialogsDisableTheThreadsFormsWhileTheyRun) {
  TApplication app;
  auto* form = new TForm(&app);
  form->Show();
  std::vector<bool> enabled;
  {
    ui::ScopedMessageBoxHandler boxes([&](const ui::MessageBoxRequest&) {
      // The handler runs in place of the box, so this samples the form at the moment the box would
      // be on screen. After the call the form is enabled again and the state could not be seen.
      enabled.push_back(IsWindowEnabled(form->Handle()) != FALSE);
      return IDOK;
    });
    MessageDlg("Timed out.", mtError, {mbOK}, 0);
    ShowMessage("Done.");
    app.MessageBox("Save?", nullptr, MB_OK);
  }
  testing_kit::ScriptedDialogs dialogs;
  dialogs.Answer(IDCANCEL, [&](HWND) { enabled.push_back(IsWindowEnabled(form->Handle()) != FALSE); });
  TSaveDialog save(nullptr);
  EXPECT_FALSE(save.Execute());
  // One entry each from MessageDlg, ShowMessage, MessageBox and the save dialog; a missing entry
  // would mean that a handler was not called.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  form->DestroyHandle();
}

TEST(Dialogs, MessageDlgShowsExactlyTheAskedButtonsAndEachAnswersItsResult) {
  // Each row is run once for each button it shows, so every button's result is checked. The order
  // in which buttons are asked for does not matter, and an empty set still shows OK.
  const struct {
    TMsgDlgButtons asked;
    std::vector<int> shown;  // left to right
  } kCases[] = {
      {{mbOK, mbAbort, mbRetry}, {mrOk, mrAbort, mrRetry}},
      {{mbRetry, mbAbort, mbOK}, {mrOk, mrAbort, mrRetry}},  // in the buttons' own order
      {{mbOK}, {mrOk}},
      {{mbYes, mbNo, mbCancel}, {mrYes, mrNo, mrCancel}},
      {{mbAbort, mbRetry, mbIgnore}, {mrAbort, mrRetry, mrIgnore}},
      {{mbOK, mbCancel}, {mrOk, mrCancel}},
      {{mbRetry}, {mrRetry}},
      {{mbAbort, mbIgnore}, {mrAbort, mrIgnore}},
      {{mbOK, mbHelp}, {mrOk}},  // Help has no result here
      {{}, {mrOk}},
  };
  for (const auto& c : kCases) {
    for (const int answer : c.shown) {
      SCOPED_TRACE(::testing::Message() << "answer " << answer << " of " << c.shown.size() << " buttons");
      testing_kit::ScriptedMessageBoxes boxes;
      // The script takes the mr value directly: a button's id and its modal result are the same
      // number here.
      boxes.Answer(answer);
      EXPECT_EQ(MessageDlg("Please block the beam.", mtError, c.asked, 0), answer);
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].buttons, c.shown);
      // The default is the first button shown, not the first asked for: {mbRetry, mbAbort, mbOK}
      // defaults to mrOk.
      EXPECT_EQ(ui::DefaultAnswer(boxes.shown()[0]), c.shown[0]);
    }
  }
  // Unscripted and headless, the box answers its first button.
  ui::SetMessageBoxHandler({});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageDlg("Please block the beam.", mtError, {mbOK, mbAbort, mbRetry}, 0), mrOk);
  EXPECT_EQ(MessageDlg("Keep it?", mtConfirmation, {mbNo, mbCancel}, 0), mrNo);
  // Each unscripted box writes one line to stderr, its caption and then its text, so the message
  // is not lost without a screen.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Please block the beam.\nConfirm: Keep it?\n");
}

TEST(Dialogs, AnExceptionInAHandlerShowsTheStandardBox) {
  testing_kit::VirtualTime time;
  TApplication app;
  app.Title = "Utility";
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  TTimer timer(&app);
  timer.SetInterval(100);
  timer.SetOnTimer([&](TObject*) {
    // The timer stops before the throw. At 100 ms it would otherwise tick again within the 200 ms
    // pumped and raise a second box, for which no answer is scripted.
    timer.SetEnabled(false);
    throw EConvertError("'abc' is not a valid integer value");
  });
  testing_kit::PumpFor(200);
  ASSERT_EQ(boxes.shown().size(), 1u);
  // The exception's message has no full stop at the end; the standard box adds it.
  EXPECT_EQ(boxes.shown()[0].text, "'abc' is not a valid integer value.");
  EXPECT_EQ(boxes.shown()[0].caption, "Utility");
  EXPECT_EQ(boxes.shown()[0].flags, MB_OK | MB_ICONSTOP);

  // An abort is silent; OnException takes over when assigned.
  std::string heard;
  app.OnException = [&](TObject*, const Exception& e) { heard = e.ClassName() + ": " + e.Message; };
  // GuardedCall hands what escapes the callable to the application's handling, so no timer or
  // message is needed to raise these two.
  GuardedCall(&app, [] { Abort(); });
  GuardedCall(&app, [] { throw EInvalidGraphic("Bitmap image is not valid"); });
  EXPECT_EQ(heard, "EInvalidGraphic: Bitmap image is not valid");
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST(Dialogs, OpenAndSaveDialogsGiveTheChosenFile) {
  TApplication app;
  testing_kit::ScriptedDialogs dialogs;
  const std::string home = std::getenv("WIN_LAYER_HOME");
  // The name has no extension, so the .zev in the expected path comes from DefaultExt. The Cancel
  // that follows is used up by the open dialog.
  dialogs.AnswerFileName("beam");  // not "run": the layer's home holds that folder
  dialogs.Cancel();
  TSaveDialog save(&app);
  save.Filter = "Data files (*.zev)|*.zev|All files (*.*)|*.*";
  save.DefaultExt = "zev";
  save.Title = "Save Run";
  save.InitialDir = home;
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, home + "/beam.zev");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, "Save Run");
  TOpenDialog open(&app);
  open.FileName = "keep.zev";
  EXPECT_FALSE(open.Execute());
  // A cancelled dialog leaves FileName as it was set before the call.
  EXPECT_EQ(open.FileName, "keep.zev");
}

}  // namespace
}  // namespace vcl
