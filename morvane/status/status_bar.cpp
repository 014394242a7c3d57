/*
 * Builds a row of lamps, number fields and spins as child windows wrapped in gadgets, and keeps it
 * in step with the configuration object. Values come in through the setters and through change
 * notices handled in CcUpdateConfig; the user's choices go out through EvReturn and EvSpin, to the
 * beam object or to the client window as kCurrentFrameChanged. A timed count-down swaps the rate
 * field for a time field, so at most one of CaptureRate and LogTime is set. Context help switches
 * tooltips and field focus off, and IdleAction brings them back. SetConfig must come before
 * UpdateMaxFrames, which uses Config unchecked.
 */
#include "morvane/status/status_bar.h"

#include <cstring>
#include <string>

#include "morvane/config/config.h"
#include "morvane/records/messages.h"
#include "platform/gdi/wingdi.h"
#include "platform/owl/control_gadget.h"
#include "platform/owl/text_gadget.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace morvane {

// The text before the newline is the hint, the text after it the tooltip. Nine entries leave the
// hint empty, so only the two wheels have one.
const winlayer::StringResource kStatusBarStrings[11] = {
    {kAutoCalibrateLamp, "\nBaselyne Disabled/On/Off"},
    {kReferenceLamp, "\nRef Sub Disabled/On/Off"},
    {kGainLamp, "\nGain Correct Disabled/On/Off"},
    {kXCursorField, "\nX Cursor Position"},
    {kYCursorField, "\nY Cursor Position"},
    {kValueField, "\nValue at Cursor"},
    {kFrameField, "\nCurrent Frame Number"},
    {kRateField, "\nFrames Between Capture"},
    {kTimeField, "\nFrame/Time To Go"},
    {kWheelAField, "ND Wheel A\nND WheelA"},
    {kWheelBField, "ND Wheel B\nND WheelB"},
};

namespace {

// Ordered off, disabled, on; lamp_brushes_ uses the same order, so one index picks both the text
// background and the brush.
constexpr COLORREF kLampColours[3] = {RGB(255, 0, 0), RGB(192, 192, 192), RGB(0, 255, 0)};
// Only the sign counts: -1 gives 0, 0 gives 1, and 1 or 5 gives 2.
int LampIndex(int state) { return state < 0 ? 0 : (state == 0 ? 1 : 2); }

}  // namespace

}  // namespace morvane

// Five change notices share CcUpdateConfig, which tells them apart by WPARAM, so a sender has to
// repeat the message number there. EvReturn likewise expects a field id or kContextHelpOn in
// WPARAM.
DEFINE_RESPONSE_TABLE1(TBottomStatusBar, TStatusBar)
EV_MESSAGE(morvane::kVirtualKey, CcVirtualKey), EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kCameraSpecialChanged, CcUpdateConfig), EV_MESSAGE(morvane::kCaptureChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig), EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
    EV_MESSAGE(morvane::kContextHelpOn, EvReturn), EV_MESSAGE(morvane::kFieldEnter, EvReturn),
    EV_UDN_DELTAPOS(morvane::kXCursorSpin, EvSpin), EV_UDN_DELTAPOS(morvane::kYCursorSpin, EvSpin),
    EV_UDN_DELTAPOS(morvane::kFrameSpin, EvSpin), EV_WM_LBUTTONDOWN, EV_WM_PARENTNOTIFY, EV_WM_CTLCOLOR,
    END_RESPONSE_TABLE;

// The order of the Append calls is the order of the row from left to right. Each field is made
// before its spin, because the spin takes a pointer to it.
TBottomStatusBar::TBottomStatusBar(TWindow* parent, TGadget::TBorderStyle borderStyle, UINT modeIndicators, TFont* font,
                                   TModule* module)
    : TStatusBar(parent, borderStyle, modeIndicators, font != nullptr ? font : new TGadgetWindowFont(10), module),
      Sizes(morvane::MeasureEditSizes()) {
  // The negative height asks for a character height of 10 rather than a cell height; 700 is bold.
  SmallFont = new TFont("MS Sans Serif", -10, 0, 0, 0, 700);
  for (int i = 0; i < 3; ++i) lamp_brushes_[i] = CreateSolidBrush(morvane::kLampColours[i]);
  EnableTooltip(true);
  const int dbl_w = Sizes.DblEditSize.cx, dbl_h = Sizes.DblEditSize.cy;
  const int int_w = Sizes.IntEditSize.cx, int_h = Sizes.IntEditSize.cy;
  AutoCalibrate = MakeStatic(morvane::kAutoCalibrateLamp, "B~", 18, 18, WS_BORDER | SS_CENTER);
  ReferenceSubtract = MakeStatic(morvane::kReferenceLamp, "R--", 18, 18, WS_BORDER | SS_CENTER);
  GainCorrect = MakeStatic(morvane::kGainLamp, "G=", 18, 18, WS_BORDER | SS_CENTER);
  XPos = MakeStatic(-1, "X", 40, dbl_h, SS_RIGHT);
  XCursorPos = MakeDblField(morvane::kXCursorField, morvane::kXCursorSpin, dbl_w, true);
  XCursorPos->SetValidator(new TDoubleValidator(0.0, 1.0));
  XCursorSpin = new TDblSpin(this, morvane::kXCursorSpin, 1.0, 1.0, 4.0, XCursorPos, false);
  Append(*XCursorSpin);
  YPos = MakeStatic(-1, "Y", 16, dbl_h, SS_RIGHT);
  YCursorPos = MakeDblField(morvane::kYCursorField, morvane::kYCursorSpin, dbl_w, true);
  YCursorPos->SetValidator(new TDoubleValidator(0.0, 1.0));
  YCursorSpin = new TDblSpin(this, morvane::kYCursorSpin, 1.0, 1.0, 4.0, YCursorPos, false);
  Append(*YCursorSpin);
  Value = MakeStatic(-1, "I", 16, dbl_h, SS_RIGHT);
  ValueAtCursor = MakeDblField(morvane::kValueField, 0, dbl_w * 7 / 8, false);
  ValueAtCursor->Attr.Style |= WS_BORDER;
  WheelALabel = MakeStatic(-1, "A", 16, dbl_h, SS_RIGHT);
  WheelA = MakeIntField(morvane::kWheelAField, 0, int_w / 2, 2, false);
  WheelBLabel = MakeStatic(-1, "B", 16, dbl_h, SS_RIGHT);
  WheelB = MakeIntField(morvane::kWheelBField, 0, int_w / 2, 2, false);
  Frame = MakeStatic(-1, "Frame ", 48, int_h, SS_RIGHT);
  FrameNumber = MakeIntField(morvane::kFrameField, morvane::kFrameSpin, int_w * 3 / 4, 8, true);
  // The range is 1 to 1 until UpdateMaxFrames raises the top.
  FrameNumber->SetValidator(new TIntValidator(1, 1));
  FrameNumberSpin = new TIntSpin(this, morvane::kFrameSpin, 1, 1, 1, FrameNumber, true);
  Append(*FrameNumberSpin);
  Rate = MakeStatic(-1, "Rate ", 48, int_h, SS_RIGHT);
  CaptureRate = MakeIntField(morvane::kRateField, 0, int_w, 8, false);
}

TBottomStatusBar::~TBottomStatusBar() {
  // The window goes first, while the font and brushes its children paint with still exist.
  Destroy();
  delete SmallFont;
  for (HBRUSH brush : lamp_brushes_) DeleteObject(brush);
}

// Position 0, 0 is enough, since the gadget layout places the field. The style has to be added
// before the window is created to take effect.
TStatic* TBottomStatusBar::MakeStatic(int id, const char* text, int w, int h, DWORD style) {
  auto* field = new TStatic(this, id, text, 0, 0, w, h);
  field->Attr.Style |= style;
  Append(*field);
  return field;
}

// A spinId of 0 is passed for a field that has no spin.
TIntEdit* TBottomStatusBar::MakeIntField(int id, int spinId, int w, UINT limit, bool focus) {
  auto* field = new TIntEdit(this, "", id, spinId, 0, 0, w, Sizes.IntEditSize.cy, limit, true, focus);
  Append(*field);
  return field;
}

TDblEdit* TBottomStatusBar::MakeDblField(int id, int spinId, int w, bool focus) {
  auto* field = new TDblEdit(this, "", id, spinId, 0, 0, w, Sizes.DblEditSize.cy, 16, 0, true, focus);
  Append(*field);
  return field;
}

// The gadget is a wrapper separate from the field's window, so taking a field out needs two
// deletes, as SetCountDown does.
void TBottomStatusBar::Append(TWindow& field) { Insert(*new TControlGadget(field, TGadget::None)); }

// `config` must not be null. Camera and Display are copies that go stale when the configuration
// changes; CcUpdateConfig fetches them again. The bar does not delete either object.
void TBottomStatusBar::SetConfig(TConfig* config, morvane::FrameBufferServices* frameBuffer) {
  Config = config;
  FrameBuffer = frameBuffer;
  Camera = Config->GetCamera();
  Display = Config->GetDisplay();
}

void TBottomStatusBar::SetupWindow() {
  TStatusBar::SetupWindow();
  // The message field: recessed, left-aligned, as wide as the fields leave.
  if (auto* old = dynamic_cast<TTextGadget*>(GadgetWithId(IDG_MESSAGE))) {
    // The neighbour is looked up before the old gadget is removed, as the new one is inserted in
    // front of it.
    TGadget* next = NextGadget(*old);
    delete Remove(*old);
    auto* message = new TTextGadget(IDG_MESSAGE, TGadget::Recessed, TTextGadget::Left, 0, nullptr, &GetFont());
    message->WideAsPossible = true;
    Insert(*message, Before, next);
  }
  for (TStatic* label :
       {AutoCalibrate, ReferenceSubtract, GainCorrect, XPos, YPos, Value, WheelALabel, WheelBLabel, Frame, Rate})
    label->SetWindowFont(*SmallFont, false);
  FrameNumber->SetValue(1);
  LayoutSession();
}

// Does nothing before the window exists; SetupWindow does the first layout itself.
void TBottomStatusBar::Relayout() {
  if (GetHandle() != nullptr) LayoutSession();
}

void TBottomStatusBar::LayoutGadgets(TTileDirection direction, TLayoutInfo& layout) {
  TStatusBar::LayoutGadgets(direction, layout);
  if (layout.GadgetBounds.empty() || GetHandle() == nullptr) return;
  // In a narrow window the fields on the right stay visible and the message
  // field is cut on the left.
  const int excess = layout.GadgetBounds.back().right - GetClientRect().Width();
  // With the last gadget ending at 900 in a client area 800 wide, the excess is 100 and the whole
  // row moves 100 to the left.
  if (excess <= 0) return;
  for (TRect& bounds : layout.GadgetBounds) bounds.Offset(-excess, 0);
}

HWND TBottomStatusBar::ClientHandle() const {
  return Config != nullptr && Config->GetClient() != nullptr ? Config->GetClient()->ClientHandle() : nullptr;
}

// UpdateWindow paints at once instead of waiting for the message queue to run empty, so a number
// shows even while the program is busy.
void TBottomStatusBar::Repaint(TWindow* field) {
  if (field->GetHandle() == nullptr) return;
  field->Invalidate(true);
  field->UpdateWindow();
}

int TBottomStatusBar::GetCurrentFrame() { return FrameNumber->GetValue(); }

// With 50 frames, 80 is written as 50 while -1 stays -1. The notice is sent, not posted, so the
// client has dealt with the new frame before this returns.
int TBottomStatusBar::SetCurrentFrame(int frame) {
  int n = frame;
  // Only the top is bounded: 0 and the special frames below it are written as they are.
  if (Config != nullptr && n > Config->GetMaxNumberFrames()) n = Config->GetMaxNumberFrames();
  FrameNumber->SetValue(n);
  Repaint(FrameNumber);
  if (Config != nullptr && !Config->GetRunning() && ClientHandle() != nullptr)
    ::SendMessage(ClientHandle(), morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, n);
  return n;
}

void TBottomStatusBar::UpdateFrameNumber(int frame) {
  FrameNumber->SetValue(frame);
  Repaint(FrameNumber);
  UpdateControlsXYVD();
}

// If the top falls to 20 while the field shows 35, the field becomes 20 and the client is told; if
// it shows 10, only the limit changes. The notice is posted, so the client gets it after the
// current message is done.
void TBottomStatusBar::UpdateMaxFrames() {
  const int max = Config->GetMaxNumberFrames();
  if (GetCurrentFrame() > max) {
    FrameNumber->SetValue(max);
    Repaint(FrameNumber);
    if (ClientHandle() != nullptr)
      ::PostMessage(ClientHandle(), morvane::kCurrentFrameChanged, morvane::kCurrentFrameChanged, max);
  }
  // The field's validator and spin both.
  FrameNumber->SetMax(max);
}

// During a count-down the field holds the frames to go, or is gone and CaptureRate is null; the
// flag covers both.
void TBottomStatusBar::UpdateCaptureRate(int rate) {
  if (isLogCount) return;
  CaptureRate->SetValue(rate);
  Repaint(CaptureRate);
}

// The rate field is the last one in the row, so appending its replacement puts it in the same
// place. A count of 0 starts or continues the count-down but writes no number.
void TBottomStatusBar::SetCountDown(int count, bool time, bool) {
  if (count < 0) {
    isLogCount = false;
    if (LogTime != nullptr) {
      // The gadget is taken out of the row before the window it wraps is deleted.
      delete Remove(*GadgetWithId(morvane::kTimeField));
      delete LogTime;
      LogTime = nullptr;
      CaptureRate = MakeIntField(morvane::kRateField, 0, Sizes.IntEditSize.cx, 8, false);
      // A field added once the bar has its window must be created by hand; otherwise it is made
      // along with the bar.
      if (GetHandle() != nullptr) CaptureRate->Create();
      Relayout();
    }
    return;
  }
  isLogCount = true;
  if (time && CaptureRate != nullptr) {
    delete Remove(*GadgetWithId(morvane::kRateField));
    delete CaptureRate;
    CaptureRate = nullptr;
    LogTime = new TTimeEdit(this, "000:00:00", morvane::kTimeField, 0, 0, 0, Sizes.IntEditSize.cx, Sizes.IntEditSize.cy,
                            9, true, false);
    Append(*LogTime);
    if (GetHandle() != nullptr) LogTime->Create();
    Relayout();
  }
  if (count > 0) {
    if (time && LogTime != nullptr) {
      LogTime->SetValue(count);
    } else if (CaptureRate != nullptr) {
      CaptureRate->SetValue(count);
    }
  }
}

void TBottomStatusBar::SetND(int a, int b) {
  WheelA->SetValue(a);
  WheelB->SetValue(b);
}

// The state is stored even for a lamp without a window, so its first painting has the right
// colour. Invalidating makes the control ask for its colours again, which EvCtlColor answers from
// lamps_.
void TBottomStatusBar::UpdateStatus(int ac, int rs, int gc) {
  const int states[3] = {ac, rs, gc};
  TStatic* lamps[3] = {AutoCalibrate, ReferenceSubtract, GainCorrect};
  for (int i = 0; i < 3; ++i) {
    lamps_[i] = states[i];
    if (lamps[i]->GetHandle() == nullptr) continue;
    lamps[i]->EnableWindow(states[i] != 0);
    lamps[i]->Invalidate(true);
  }
}

// Takes the three lamp ids only: 12102 gives index 1, and another id would fall outside the array.
int TBottomStatusBar::LampState(int id) const { return lamps_[id - morvane::kAutoCalibrateLamp]; }

TColor TBottomStatusBar::LampColor(int id) const {
  return TColor(morvane::kLampColours[morvane::LampIndex(LampState(id))]);
}

// The text background and the returned brush have the same colour, so no box shows behind the
// letter. The bar keeps ownership of the brush.
HBRUSH TBottomStatusBar::EvCtlColor(HDC dc, HWND child, UINT) {
  const TStatic* lamps[3] = {AutoCalibrate, ReferenceSubtract, GainCorrect};
  for (int i = 0; i < 3; ++i) {
    if (lamps[i]->GetHandle() != child) continue;
    const int colour = morvane::LampIndex(lamps_[i]);
    SetBkColor(dc, morvane::kLampColours[colour]);
    return lamp_brushes_[colour];
  }
  return reinterpret_cast<HBRUSH>(DefaultProcessing());
}

void TBottomStatusBar::UpdateDebug(const char* text) { SetHintText(text); }

// The return is announced only over an empty field or the off-line text, so another message is not
// lost. The previous state tells a return from a later call with false, which clears the
// announcement.
void TBottomStatusBar::SetOffLine(bool offLine) {
  const bool was_off_line = off_line_;
  off_line_ = offLine;
  if (offLine) {
    SetHintText(kOffLineText);
  } else if (was_off_line && (GetText()[0] == '\0' || std::strcmp(GetText(), kOffLineText) == 0)) {
    SetHintText(kOnLineText);
  } else if (!was_off_line && std::strcmp(GetText(), kOnLineText) == 0) {
    SetHintText(nullptr);  // capturing again: the news of the return is old
  }
}

// The frame limit is brought up to date before the cursor fields are refreshed. Notices without a
// case of their own still cause that refresh and a repaint.
LRESULT TBottomStatusBar::CcUpdateConfig(WPARAM message, LPARAM) {
  if (Config == nullptr) return 0;
  switch (message) {
    case morvane::kCameraChanged:
      Camera = Config->GetCamera();
      UpdateMaxFrames();
      break;
    case morvane::kCaptureChanged:
      UpdateMaxFrames();
      break;
    case morvane::kDisplayChanged:
      Display = Config->GetDisplay();
      break;
    default:
      break;
  }
  UpdateControlsXYVD();
  if (GetHandle() != nullptr) Invalidate(true);
  return 0;
}

// One of CaptureRate and LogTime is null here, hence the test in the loop.
void TBottomStatusBar::SetAllFocus(bool focus) {
  for (TTEdit* field : std::initializer_list<TTEdit*>{XCursorPos, YCursorPos, ValueAtCursor, WheelA, WheelB,
                                                      FrameNumber, CaptureRate, LogTime})
    if (field != nullptr) field->SetFocus(focus);
}

LRESULT TBottomStatusBar::EvReturn(WPARAM id, LPARAM) {
  const HWND parent = GetParentH();
  switch (id) {
    case morvane::kXCursorField:
    case morvane::kYCursorField:
      if (Config != nullptr && Config->GetBeam() != nullptr) Config->GetBeam()->UpdateXYValue();
      if (parent != nullptr) ::SetFocus(parent);
      break;
    case morvane::kFrameField:
      // Writing the field's own number back limits it to the frame count and announces it to the
      // client.
      SetCurrentFrame(GetCurrentFrame());
      if (parent != nullptr) ::SetFocus(parent);
      break;
    case morvane::kContextHelpOn:
      // No field takes the focus while the user points at things.
      tooltips_ = false;
      SetAllFocus(false);
      break;
    default:
      if (parent != nullptr) ::SetFocus(parent);
      break;
  }
  return 0;
}

// Returning true refuses the step, false lets it happen. A frame field barred from the focus
// refuses its spin too.
bool TBottomStatusBar::EvSpin(TNmUpDown& notify) {
  // The spin steps its field itself once its position has moved.
  const auto id = static_cast<int>(notify.hdr.idFrom);
  if (id == morvane::kFrameSpin) {
    if (!FrameNumber->GetFocusFlag()) return true;
    const int max = Config != nullptr ? Config->GetMaxNumberFrames() : 1;
    // The number is brought into 1 to max before the step, so a special frame such as -1 becomes 1
    // first.
    if (GetCurrentFrame() < 1) {
      FrameNumber->SetValue(1);
      Repaint(FrameNumber);
    } else if (GetCurrentFrame() > max) {
      FrameNumber->SetValue(max);
      Repaint(FrameNumber);
    }
    return false;
  }
  // During a run the spins update the beam only in manual cursor mode; the step itself is still
  // allowed.
  if (Config == nullptr || (Config->GetRunning() && Display.Cursors != morvane::cursor_mode::kManual)) return false;
  if (morvane::status::Within(XCursorPos->GetValue(), XCursorPos->GetMin(), XCursorPos->GetMax()) &&
      morvane::status::Within(YCursorPos->GetValue(), YCursorPos->GetMin(), YCursorPos->GetMax()) &&
      Config->GetBeam() != nullptr)
    Config->GetBeam()->UpdateXYValue();
  return false;
}

// In context help a click names a field instead of working it: the gadget's id is posted to the
// client as a command.
void TBottomStatusBar::EvLButtonDown(UINT modKeys, TPoint& point) {
  if (Config == nullptr || !Config->GetContextHelp()) {
    TGadgetWindow::EvLButtonDown(modKeys, point);
    return;
  }
  // The cleared flag is what makes IdleAction restore tooltips and focus once help has ended.
  tooltips_ = false;
  EnableTooltip(false);
  SetAllFocus(false);
  TGadget* gadget = GadgetFromPoint(point);
  const WPARAM id = gadget != nullptr ? static_cast<WPARAM>(gadget->GetId()) : morvane::kNoFieldHelp;
  if (ClientHandle() != nullptr) ::PostMessage(ClientHandle(), WM_COMMAND, id, 0);
}

// A click on a child window goes to that child, and the bar learns of it only through this notice.
// Passing it on lets context help work on the fields too. The casts through short keep negative
// coordinates: 0xFFFF becomes -1.
void TBottomStatusBar::EvParentNotify(UINT event, UINT x, UINT y) {
  if (event != WM_LBUTTONDOWN) {
    DefaultProcessing();
    return;
  }
  TPoint point(static_cast<int>(static_cast<short>(x)), static_cast<int>(static_cast<short>(y)));
  EvLButtonDown(0, point);
}

bool TBottomStatusBar::IdleAction(long idleCount) {
  // A menu's hint clears the field as it closes; the off-line word comes back.
  if (idleCount == 0 && off_line_ && GetText()[0] == '\0') SetHintText(kOffLineText);
  if (idleCount == 0 && GetHandle() != nullptr) {
    // The gadget under a pointer that has left the bar loses its highlight.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    TPoint inside(cursor.x, cursor.y);
    ScreenToClient(inside);
    // A made-up mouse move to -1, -1, outside the bar, lets the normal mouse handling drop the
    // highlight.
    if (GetGadgetAtMouse() != nullptr && GadgetFromPoint(inside) == nullptr && ::WindowFromPoint(cursor) != GetHandle())
      HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
    if (!tooltips_ && Config != nullptr && !Config->GetContextHelp()) {
      tooltips_ = true;
      EnableTooltip(true);
      SetAllFocus(true);
    } else if (tooltips_ && Config != nullptr) {
      // A run ends by clearing the running flag alone, with no frame or
      // notice after it: without this the frame field and its spin would
      // stay shut until the next cursor move.
      FollowRunning();
    }
  }
  return TStatusBar::IdleAction(idleCount);
}
