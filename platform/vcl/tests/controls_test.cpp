// Forms and controls, headless: handles, dispatch to the component, the
// notifications that come back as events, painting and the mouse.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/wingdi.h"
#include "platform/ui/ui.h"
#include "platform/vcl/application.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/spin_group.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/ui_input.h"

namespace vcl {
namespace {

// A control that takes one message itself and passes the rest on.
class TListener : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Also the name the window is registered under, as GetClassName shows in the first test.
  std::string ClassName() const override { return "TListener"; }
  std::vector<LPARAM> heard;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == 0x3404) {
      heard.push_back(Message.LParam);
      // SendMessage hands this back to the sender. Returning without the base call keeps the
      // message from any further handling.
      Message.Result = 7;
      return;
    }
    TCustomControl::Dispatch(Message);
  }
};

// Members are built in this order and torn down in reverse: the virtual time outlasts app, and app
// owns form and frees it, so no test deletes form.
struct Forms : ::testing::Test {
  testing_kit::VirtualTime time;
  TApplication app;
  TForm* form = new TForm(&app);
};

TEST_F(Forms, AWindowedControlHasA32BitHandleAndItsMessagesReachDispatch) {
  auto* listener = new TListener(form);
  listener->SetParent(form);
  listener->SetBounds(10, 10, 50, 20);
  form->Show();
  const HWND handle = listener->Handle();
  ASSERT_NE(handle, nullptr);
  // The handle is pointer-sized, but its value must fit in the low 32 bits, so that it survives
  // being kept in a 32-bit integer.
  EXPECT_LE(reinterpret_cast<std::uintptr_t>(handle), 0xFFFFFFFFu);
  EXPECT_EQ(TWinControl::FromHandle(handle), listener);
  char class_name[64];
  GetClassName(handle, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, "TListener");
  EXPECT_EQ(SendMessage(handle, 0x3404, 0, 1), 7);
  // The message sent above was handled at once, with LParam 1. This one waits in the queue until
  // ProcessMessages, which gives the order 1, 0.
  PostMessage(handle, 0x3404, 0, 0);
  app.ProcessMessages();
  EXPECT_EQ(listener->heard, (std::vector<LPARAM>{1, 0}));
  EXPECT_EQ(GetParent(handle), form->Handle());
}

// A child asked for its window first: the parent's is made on the way, and
// the child gets one window, which goes with it.
TEST_F(Forms, AChildsWindowAskedForBeforeItsParentsIsMadeOnce) {
  auto* child = new TListener(form);
  child->SetParent(form);
  const HWND handle = child->Handle();
  ASSERT_TRUE(form->HandleAllocated());
  EXPECT_EQ(GetParent(handle), form->Handle());
  // The form's first child is this window and it has no next sibling, so exactly one was made.
  EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), handle);
  EXPECT_EQ(GetWindow(handle, GW_HWNDNEXT), nullptr);
  delete child;
  EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), nullptr);
}

TEST_F(Forms, AWindowedControlHearsItsNewSizeBeforeAndAfterItsWindowIsMade) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  // Two of the three SetBounds calls change the size: to 50x60 before the window exists and to
  // 50x70 after. The move to 5,5 keeps 50x70 and does not count, nor does making the window.
  int resizes = 0;
  panel->OnResize = [&](TObject*) { ++resizes; };
  panel->SetBounds(0, 0, 50, 60);
  form->Show();
  panel->SetBounds(0, 0, 50, 70);
  panel->SetBounds(5, 5, 50, 70);  // moved only
  EXPECT_EQ(resizes, 2);
  RECT r;
  GetWindowRect(panel->Handle(), &r);
  EXPECT_EQ(r.bottom - r.top, 70);
}

TEST_F(Forms, ATrackBarsOnChangeFollowsThePositionAndCanBeDetached) {
  auto* track = new TTrackBar(form);
  track->SetParent(form);
  track->SetBounds(10, 10, 200, 40);
  // These settings are made before there is a window; the control has to keep them and pass them
  // on when Show makes it, which the TBM_ messages below check.
  track->SetRange(0, 100);
  track->SetLineSize(5);
  track->SetPageSize(20);
  track->SetFrequency(10);
  track->SetSelStart(20);
  track->SetSelEnd(60);
  int changes = 0;
  TNotifyEvent handler = [&](TObject* sender) {
    EXPECT_EQ(sender, track);
    ++changes;
  };
  track->OnChange = handler;
  track->SetPosition(30);  // before the window exists
  form->Show();
  EXPECT_EQ(track->Position(), 30);
  EXPECT_EQ(SendMessage(track->Handle(), TBM_GETSELEND, 0, 0), 60);
  EXPECT_EQ(SendMessage(track->Handle(), TBM_GETPAGESIZE, 0, 0), 20);
  // The one change is SetPosition(30). Giving the new window its stored position must not fire the
  // event again.
  EXPECT_EQ(changes, 1);

  // The user's key moves it a line and tells the control.
  track->SetFocus();
  // One line is 5, so the key takes the position from 30 to 35.
  SendMessage(track->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(track->Position(), 35);
  EXPECT_EQ(changes, 2);

  track->OnChange = nullptr;
  // The position does move to 80; with no handler assigned the count stays at 2.
  track->SetPosition(80);  // quietly
  track->OnChange = handler;
  EXPECT_EQ(changes, 2);
  // 200 is cut to the maximum of 100. That still differs from 80, so the event fires and the count
  // becomes 3.
  track->SetPosition(200);  // held to the range
  EXPECT_EQ(track->Position(), 100);
  EXPECT_EQ(changes, 3);

  // The thumb is where a press drags it.
  const TRect thumb = track->ThumbRect();
  ASSERT_GT(thumb.right, thumb.left);
  EXPECT_FALSE(track->Dragging());
  // The position is 100 here, so the thumb stands at the right end and can be dragged only to the
  // left.
  const POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  std::vector<bool> dragging;
  // Notes the drag state at each change: it must already be true at the first one, and false again
  // after the release.
  track->OnChange = [&](TObject*) { dragging.push_back(track->Dragging()); };
  testing_kit::MoveTo(track->Handle(), centre);
  testing_kit::PressButton();
  testing_kit::MoveTo(track->Handle(), POINT{centre.x - 60, centre.y});
  testing_kit::ReleaseButton();
  testing_kit::PumpWaiting();
  ASSERT_FALSE(dragging.empty());
  EXPECT_TRUE(dragging.front());
  // Only the direction is checked, as the value that 60 pixels stand for depends on the track's
  // layout.
  EXPECT_LT(track->Position(), 100);
  EXPECT_FALSE(track->Dragging());
}

TEST_F(Forms, ShowModalRunsUntilAButtonSetsTheModalResult) {
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->SetCaption("OK");
  ok->ModalResult = mrOk;
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  // The button's window has to exist before ShowModal, since the click is posted to its handle.
  // Posted, not sent: it waits in the queue until the modal loop takes it, so the result is set
  // while that loop runs.
  form->HandleNeeded();
  PostMessage(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(form->Visible());

  // Closing a modal form answers Cancel.
  PostMessage(form->Handle(), WM_CLOSE, 0, 0);
  // The same form is shown a second time; the mrOk left by the first run must not be its answer.
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(Forms, EditsListsAndCheckBoxesReportWhatTheUserDid) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* memo = new TMemo(form);
  memo->SetParent(form);
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  // Chosen before Show, while the combo has not been shown yet.
  combo->Style = csDropDownList;
  auto* check = new TCheckBox(form);
  check->SetParent(form);
  form->Show();

  int edit_changes = 0;
  edit->OnChange = [&](TObject*) { ++edit_changes; };
  edit->SetText("12.5");
  // Position 4 is behind the last character of "12.5", so the typed '0' gives "12.50".
  edit->SetSelStart(4);
  SendMessage(edit->Handle(), WM_CHAR, '0', 0);
  EXPECT_EQ(edit->Text(), "12.50");
  // A lower bound: whether SetText reports a change besides the typed character is left open.
  EXPECT_GE(edit_changes, 1);
  edit->SetReadOnly(true);
  // Read-only stops typing, so the text stays as it was; selecting and copying still work below.
  SendMessage(edit->Handle(), WM_CHAR, '1', 0);
  EXPECT_EQ(edit->Text(), "12.50");
  edit->SelectAll();
  EXPECT_EQ(edit->SelLength(), 5);
  edit->CopyToClipboard();
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->PasteFromClipboard();
  EXPECT_EQ(other->Text(), "12.50");

  memo->Lines().Add("first");
  memo->Lines().Add("second");
  // CR LF stands between the lines, with none after the last.
  EXPECT_EQ(memo->Text(), "first\r\nsecond");
  EXPECT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines()[1], "second");

  combo->Items().SetCommaText("Red,Green,Blue");
  // Filling the list chooses nothing; -1 means no item.
  EXPECT_EQ(combo->ItemIndex(), -1);
  int combo_changes = 0;
  combo->OnChange = [&](TObject*) { ++combo_changes; };
  combo->SetItemIndex(2);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "Blue");

  int check_clicks = 0;
  check->OnClick = [&](TObject*) { ++check_clicks; };
  SendMessage(check->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(check_clicks, 1);
  // A change made by code fires OnClick just as the user's click did, so the count goes to 2. A
  // handler that calls SetChecked must expect to be entered again.
  check->SetChecked(false);
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(check_clicks, 2);
}

TEST_F(Forms, APaintBoxPaintsOnItsParentAndCapturesTheMouse) {
  form->SetBounds(0, 0, 300, 200);
  auto* box = new TPaintBox(form);
  box->SetParent(form);
  // Covers x 20 to 119 and y 30 to 79 of the form; the pixels and mouse positions below are
  // reckoned from this.
  box->SetBounds(20, 30, 100, 50);
  int paints = 0;
  box->OnPaint = [&](TObject* sender) {
    EXPECT_EQ(sender, box);
    ++paints;
    box->Canvas.Brush.Color = clRed;
    box->Canvas.FillRect(Rect(0, 0, 200, 200));  // held to the box
  };
  std::vector<std::string> mouse;
  box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    mouse.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  box->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
    mouse.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    mouse.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  box->OnClick = [&](TObject*) { mouse.push_back("click"); };
  form->Show();
  box->Repaint();
  EXPECT_GE(paints, 1);
  HDC dc = GetDC(form->Handle());
  // (25,35) is (5,5) inside the box. (125,35) lies past its right edge at 120, yet within the 200
  // wide fill, so it shows that the drawing is clipped.
  EXPECT_EQ(GetPixel(dc, 25, 35), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(dc, 125, 35), RGB(255, 0, 0));
  ReleaseDC(form->Handle(), dc);

  const HWND h = form->Handle();
  // The box has no window, so the mouse goes to the form in the form's coordinates and the box
  // gets them less (20,30): 30,40 becomes 10,10 and 200,150 becomes 180,120.
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
  EXPECT_TRUE(box->MouseCapture());
  SendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150));  // outside, still the box's
  SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(40, 45));
  EXPECT_FALSE(box->MouseCapture());
  // The release at 20,15 is inside the box, so a click follows, after the "up".
  EXPECT_EQ(mouse, (std::vector<std::string>{"down 10,10", "move 180,120", "up 20,15", "click"}));
}

TEST_F(Forms, APanelCapturesTheMouseAndIsClicked) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 100, 60);
  int clicks = 0;
  panel->OnClick = [&](TObject*) { ++clicks; };
  // The handlers take and release the capture themselves, as a program would that drags on a
  // panel.
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { panel->SetMouseCapture(true); };
  panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { panel->SetMouseCapture(false); };
  form->Show();
  // A panel has a window of its own, so the message goes to its handle and the point is in the
  // panel's coordinates.
  SendMessage(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(panel->MouseCapture());
  EXPECT_EQ(GetCapture(), panel->Handle());
  SendMessage(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(6, 5));
  EXPECT_FALSE(panel->MouseCapture());
  // Letting the capture go in OnMouseUp must not cost the panel its click.
  EXPECT_EQ(clicks, 1);
}

TEST_F(Forms, StayOnTopPlacementAndClosing) {
  form->SetBounds(40, 50, 300, 200);
  form->SetCaption("Table");
  form->Show();
  RECT r;
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(form->Caption(), "Table");
  // The frame takes its share of the 300, so the client area is narrower.
  EXPECT_LT(form->ClientWidth(), 300);
  // The form is already shown, so the style has to reach the existing window, and be taken back
  // again by fsNormal.
  form->SetFormStyle(fsStayOnTop);
  EXPECT_TRUE(GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  form->SetFormStyle(fsNormal);
  EXPECT_FALSE(GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  bool asked = false;
  // Answers with the old value of asked and then sets it: the first WM_CLOSE is refused, the
  // second let through.
  form->OnCloseQuery = [&](TObject*, bool& can) {
    can = asked;
    asked = true;
  };
  SendMessage(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form->Visible());  // refused once
  SendMessage(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form->Visible());
  app.ProcessMessages();
  EXPECT_TRUE(app.Terminated());  // it was the main form
}

TEST_F(Forms, ASpinButtonStepsItsBuddyAndARadioGroupKeepsOneChoice) {
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 60, 22);
  auto* spin = new TUpDown(form);
  spin->SetParent(form);
  spin->SetMin(0);
  spin->SetMax(10);
  spin->Increment = 2;
  spin->SetPosition(4);
  // Ties the two together: the spin moves to the edit's right edge, 10 + 60 = 70, and the edit
  // shows the position, "4".
  spin->SetAssociate(edit);
  std::vector<TUDBtnType> clicks;
  spin->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
  auto* group = new TRadioGroup(form);
  group->SetParent(form);
  group->SetBounds(10, 50, 150, 90);
  group->SetCaption("Axis");
  group->Items().SetCommaText("X,Y,Z");
  group->SetItemIndex(1);
  form->Show();
  EXPECT_EQ(edit->Text(), "4");
  EXPECT_EQ(spin->Left(), 70);
  edit->SetFocus();
  // Up is one Increment of 2, so 4 becomes 6, the edit follows, and OnClick reports btNext.
  SendMessage(edit->Handle(), WM_KEYDOWN, VK_UP, 0);  // the spin takes its buddy's arrows
  EXPECT_EQ(spin->Position(), 6);
  EXPECT_EQ(edit->Text(), "6");
  EXPECT_EQ(clicks, std::vector<TUDBtnType>{btNext});

  EXPECT_EQ(group->ItemIndex(), 1);
  int changes = 0;
  group->OnChange = [&](TObject*) { ++changes; };
  // The buttons are child windows of the group in item order: the first child is X, the next Y,
  // the one after it Z.
  HWND z = GetWindow(GetWindow(GetWindow(group->Handle(), GW_CHILD), GW_HWNDNEXT), GW_HWNDNEXT);
  ASSERT_NE(z, nullptr);
  SendMessage(z, BM_CLICK, 0, 0);
  EXPECT_EQ(group->ItemIndex(), 2);
  // The handler was assigned after SetItemIndex(1), so the user's click is the one change counted.
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace vcl
