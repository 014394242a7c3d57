// The bar's making and refreshing: construction, the rebuild of its controls
// by mode, the values shown, painting, tool tips, idle time, the context
// help, the lamp and closing.
#include "morvane/m2/toolbar/toolbar.h"

#include <cstring>
#include <string>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/axes/table_motor.h"
#include "morvane/m2/axes/wheel_motor.h"
#include "morvane/records/messages.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "platform/owl/control_gadget.h"
#include "platform/owl/static.h"

using namespace morvane::m2_toolbar;

namespace {

// Posted to itself by the first paint: make and start the motors once the
// paint is over.
constexpr UINT kStartMotors = WM_APP + 0x2C0;

constexpr COLORREF kLampOn = RGB(160, 255, 160);   // light green: video present
constexpr COLORREF kLampOff = RGB(255, 160, 160);  // light red: no video

// A button of this bar: its command and its enabler go to the bar itself,
// which passes on what it does not handle.
class TBarButton : public TButtonGadget {
 public:
  // One number serves as both the button's picture and its command. The button starts greyed and
  // stays so until an enabling pass through CommandEnable says otherwise.
  TBarButton(int id, TType type) : TButtonGadget(id, id, type, false, Up) {}

  // A toggle flips before its command goes out, so the handler finds the new state in the button.
  // The command is posted, not sent: a handler may rebuild the bar, and RetireControls then
  // deletes this very gadget, which must not happen while Activate still runs.
  void Activate(const TPoint&) override {
    if (Type == NonExclusive) SetButtonState(State == Down ? Up : Down);
    if (Window && Window->GetHandle()) ::PostMessage(Window->GetHandle(), WM_COMMAND, static_cast<WPARAM>(Id), 0);
  }
  void CommandEnable() override {
    if (!Window || !Window->GetHandle()) return;
    // The enabler lives on the stack, so it has to be sent; a posted message would arrive after it
    // is gone.
    TButtonGadgetEnabler enabler(Window->GetHandle(), this);
    ::SendMessage(Window->GetHandle(), WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&enabler));
  }
};

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TM2Toolbar, TControlBar)
  EV_COMMAND_AND_ID(kBeamView2D, EvButton), EV_COMMAND_AND_ID(kBeamView, EvButton),
  EV_COMMAND_AND_ID(kNearLimit, EvButton), EV_COMMAND_AND_ID(kStepNear, EvButton),
  EV_COMMAND_AND_ID(kStopMove, EvButton), EV_COMMAND_AND_ID(kStepFar, EvButton),
  EV_COMMAND_AND_ID(kFarLimit, EvButton), EV_COMMAND_AND_ID(kMoveEnded, EvButton),
  EV_COMMAND_AND_ID(kLiveVideo, EvButton), EV_COMMAND_AND_ID(kRealTime, EvButton),
  EV_COMMAND_AND_ID(kExclude, EvButton), EV_COMMAND_AND_ID(kSaveConfig, EvButton),
  EV_COMMAND_AND_ID(kInitMotors, EvButton),
  EV_MESSAGE(morvane::kFieldEnter, EvReturn),
  EV_MESSAGE(morvane::kMainWindowShown, CcUpdateConfig), EV_MESSAGE(morvane::kCurrentFrameChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig), EV_MESSAGE(morvane::kM2Changed, CcUpdateConfig),
  EV_MESSAGE(morvane::kVideoSync, CcCaptureVSync),
  EV_MESSAGE(kMotorSearching, CcMotorSearching), EV_MESSAGE(kMotorError, CcMotorError),
  EV_MESSAGE(kMotorBack, CcMotorBack),
  EV_MESSAGE(kStartMotors, StartMotors),
  EV_WM_LBUTTONDOWN,
  EV_WM_TIMER,
  EV_WM_CTLCOLOR,
END_RESPONSE_TABLE;
// clang-format on

TM2Toolbar::TM2Toolbar(TConfig* config, TWindow* parent, TTileDirection direction, TFont* font, TModule* module)
    : TControlBar(parent, direction, font, module),
      Config(config),
      Client(config->GetClient()),
      Sizes(morvane::MeasureEditSizes()) {
  // EvCtlColor hands these brushes out for each paint of the lamp, so they live as long as the bar
  // and are freed in its destructor, after the window is destroyed.
  lamp_on_ = CreateSolidBrush(kLampOn);
  lamp_off_ = CreateSolidBrush(kLampOff);
  BkgndFace = TColor::SysMenu;
  Config->SetM2Toolbar(this);
  // The bar works from its own copies of the settings. They must be filled before Remake, because
  // MotorSection reads the mode from M2.
  FDisplay = Config->GetDisplay();
  M2 = Config->GetM2();
  SetHintMode(NoHints);
  Remake(true);
}

TM2Toolbar::~TM2Toolbar() {
  Destroy();
  delete MotorX;
  delete MotorY;
  // Another bar may have registered itself in the meantime; only this bar's own entry is cleared.
  if (Config->GetM2Toolbar() == this) Config->SetM2Toolbar(nullptr);
  DeleteObject(lamp_on_);
  DeleteObject(lamp_off_);
}

// The constructor made the lamp alone; the full set of controls is built here, once the base class
// has set up the window.
void TM2Toolbar::SetupWindow() {
  TControlBar::SetupWindow();
  EnableTooltip(true);
  Remake(false);
  Invalidate();
}

// Decides whether the table and wheel controls are shown. Automatic mode has them without a look
// at the registry. In manual mode the user's registry value must be a DWORD other than 0: 1 shows
// them, while 0, a missing key or value, or a value of another type or size does not. The registry
// is read anew on each call, so a changed value counts from the next rebuild.
bool TM2Toolbar::MotorSection() const {
  if (M2.M2Mode == morvane::m2_mode::kAutomatic) return true;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD value = 0, type = 0, size = sizeof value;
  const bool read = RegQueryValueEx(key, kManualMotorValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_DWORD && size == sizeof value;
  RegCloseKey(key);
  return read && value != 0;
}

void TM2Toolbar::AddControl(TWindow& control) { Insert(*new TControlGadget(control, TGadget::None)); }

void TM2Toolbar::AddSeparator() { Insert(*new TSeparatorGadget(4)); }

void TM2Toolbar::AddButton(int id, TButtonGadget::TType type) { Insert(*new TBarButton(id, type)); }

// Empties the bar before a rebuild. The gadgets are deleted at once, but the child windows they
// held may have to outlive them, so the two are handled separately.
void TM2Toolbar::RetireControls() {
  while (TGadget* gadget = FirstGadget()) {
    auto* holder = dynamic_cast<TControlGadget*>(gadget);
    // Fetched before the gadget is deleted, since the holder is the gadget itself and cannot be
    // asked afterwards.
    TWindow* control = holder != nullptr ? holder->GetControl() : nullptr;
    delete Remove(*gadget);
    if (control == nullptr) continue;
    // Without a window no message handler of the control can be running, so it need not wait for
    // idle time.
    if (control->GetHandle() == nullptr) {
      delete control;
      continue;
    }
    // A control of the old build may be inside its own handler (a spin's
    // click runs a wheel command): it goes when the bar is idle, and no
    // lookup by id finds it meanwhile.
    control->Attr.Id = 0;
    ::SetWindowLongPtr(control->GetHandle(), GWLP_ID, 0);
    retired_.push_back(control);
  }
  // The lamp was among the controls just retired. The video and colour handlers test this pointer
  // for null and would otherwise use the old lamp.
  VSyncStatus = nullptr;
}

// Rebuilds the bar from nothing: retires the old controls, inserts the new ones from left to right
// in the order of the calls, fills them from M2 and FDisplay and lays them out if there is a
// window. The order of insertion is therefore the order on screen. With constructor true it stops
// after the lamp and its separator.
void TM2Toolbar::Remake(bool constructor) {
  const bool motors = MotorSection();
  RetireControls();
  if (GetHandle()) Invalidate();

  VSyncStatus = new TStatic(this, kVSyncLamp, " V", 0, 0, 24, Sizes.DblEditSize.cy);
  VSyncStatus->Attr.Style |= WS_BORDER | SS_CENTER | SS_CENTERIMAGE;
  AddControl(*VSyncStatus);
  AddSeparator();
  if (constructor) {
    if (GetHandle()) LayoutSession();
    return;
  }
  VSyncStatus->Invalidate();

  const int dbl_w = Sizes.DblEditSize.cx, dbl_h = Sizes.DblEditSize.cy;
  const int int_w = Sizes.IntEditSize.cx, int_h = Sizes.IntEditSize.cy;
  AddButton(kBeamView, TButtonGadget::NonExclusive);
  AddSeparator();
  if (motors) {
    auto* location = new TDblEdit(this, "", kZLocation, 0, 0, 0, dbl_w, dbl_h + 2, 16, 2, true, true);
    // An empty range for now; SetValues, at the end of the rebuild, gives the field its limits
    // from ZMin and ZCal.
    location->SetValidator(new TDoubleValidator(0.0, 0.0));
    AddControl(*location);
    AddSeparator();
    for (int id : {kNearLimit, kStepNear, kStopMove, kStepFar, kFarLimit}) AddButton(id, TButtonGadget::Command);
    AddSeparator();
    auto* nd = new TDblEdit(this, "", kNDValue, 0, 0, 0, dbl_w / 2, dbl_h + 2, 16, 2, true, true);
    nd->SetValidator(new TDoubleValidator(0.0, 100.0));
    AddControl(*nd);
    // This spin gets no partner field, unlike the wheel spins below: it holds the index into the
    // ND list, while the field beside it shows the ND value of that entry.
    AddControl(*new TIntSpin(this, kNDSpin, 1, -90, 90, nullptr, false));
    AddSeparator();
    // Each wheel is an edit and a spin over the slots 0 to 7. The edit is made first because the
    // spin takes it as its partner, and the two ranges must agree.
    for (auto [edit_id, spin_id] : {std::pair{kWheelA, kWheelASpin}, std::pair{kWheelB, kWheelBSpin}}) {
      auto* wheel = new TIntEdit(this, "", edit_id, spin_id, 0, 0, int_w / 2, int_h, 4, true, true);
      wheel->SetValidator(new TIntValidator(0, 7));
      AddControl(*wheel);
      AddControl(*new TIntSpin(this, spin_id, 1, 0, 7, wheel, true));
      AddSeparator();
    }
    AddSeparator();
  }
  AddButton(kRealTime, TButtonGadget::NonExclusive);
  AddSeparator();
  AddButton(kLiveVideo, TButtonGadget::NonExclusive);
  AddSeparator();
  AddSeparator();
  AddButton(kExclude, TButtonGadget::NonExclusive);
  AddSeparator();
  AddSeparator();
  AddButton(kPrint, TButtonGadget::Command);
  AddSeparator();
  AddSeparator();
  for (int id : {kLaserModel, kSerialNumber, kComment}) {
    auto* text = new TTEdit(this, id, "", 0, 0, static_cast<int>(dbl_w * 1.25), dbl_h, 25);
    // Lets a text wider than the field scroll. The style has to be set before the control's window
    // is created.
    text->Attr.Style |= ES_AUTOHSCROLL;
    AddControl(*text);
    AddSeparator();
  }
  if (Config->GetMisc().SaveConfig) {
    AddButton(kSaveConfig, TButtonGadget::Command);
    AddSeparator();
    AddSeparator();
  }
  // Comes after the last insertion, because SetValues finds its controls through the gadgets now
  // in the bar.
  SetValues();
  if (GetHandle()) LayoutSession();
}

// Gives null when no gadget has the id, or when the gadget is a button and not the holder of a
// control. The typed lookups below pass that null on, so a caller must test the result: without
// the motor section the table, ND and wheel fields do not exist.
TWindow* TM2Toolbar::Control(int id) const {
  auto* holder = dynamic_cast<TControlGadget*>(GadgetWithId(id));
  return holder != nullptr ? holder->GetControl() : nullptr;
}
TDblEdit* TM2Toolbar::DblEdit(int id) const { return dynamic_cast<TDblEdit*>(Control(id)); }
TIntEdit* TM2Toolbar::IntEdit(int id) const { return dynamic_cast<TIntEdit*>(Control(id)); }
TIntSpin* TM2Toolbar::IntSpin(int id) const { return dynamic_cast<TIntSpin*>(Control(id)); }
TTEdit* TM2Toolbar::TextEdit(int id) const { return dynamic_cast<TTEdit*>(Control(id)); }
TButtonGadget* TM2Toolbar::Button(int id) const { return dynamic_cast<TButtonGadget*>(GadgetWithId(id)); }

// The cast keeps the fraction: with 1000 steps to the millimetre, 4200 steps give 4.2, where an
// integer division would give 4.
double TM2Toolbar::Millimetres(int steps) const { return steps / static_cast<double>(StepsMM()); }

// Shows the bar's copies of the settings in whatever controls the present build has and skips the
// others. It stores nothing, so it may be called after any change of M2 or FDisplay.
void TM2Toolbar::SetValues() {
  if (TButtonGadget* b = Button(kBeamView2D))
    b->SetButtonState(FDisplay.BeamView2D ? TButtonGadget::Down : TButtonGadget::Up);
  // This button stands for the 3-D view, so it is down when the 2-D flag is off.
  if (TButtonGadget* b = Button(kBeamView))
    b->SetButtonState(FDisplay.BeamView2D ? TButtonGadget::Up : TButtonGadget::Down);
  if (TDblEdit* location = DblEdit(kZLocation)) {
    location->SetValue(Millimetres(M2.ZLocation));
    location->SetMin(Millimetres(M2.ZMin));
    location->SetMax(Millimetres(M2.ZCal));
  }
  // Until a wheel initialisation has chosen an entry there is none to show.
  const bool chosen = M2.NDIndex >= 0 && M2.NDIndex < morvane::m2::kNDEntries;
  const NDCombined entry = morvane::m2::SelectedND(M2);
  if (TDblEdit* nd = DblEdit(kNDValue)) {
    if (chosen) {
      // The list keeps ND in hundredths: an entry of 200 is shown as 2.00.
      nd->SetValue(entry.NDValue * 0.01);
    } else {
      nd->SetText("");
    }
  }
  if (TIntSpin* spin = IntSpin(kNDSpin)) spin->SetValue(M2.NDIndex);
  for (auto [edit_id, slot] : {std::pair{kWheelA, entry.WheelA}, std::pair{kWheelB, entry.WheelB}}) {
    TIntEdit* wheel = IntEdit(edit_id);
    if (wheel == nullptr) continue;
    wheel->SetValue(slot);
    // Blanked after the value is set, so that no slot number stands there before an entry has been
    // chosen.
    if (!chosen) wheel->SetText("");
  }
  if (TButtonGadget* b = Button(kRealTime)) b->SetButtonState(M2.RealTime ? TButtonGadget::Down : TButtonGadget::Up);
  if (TButtonGadget* b = Button(kLiveVideo)) b->SetButtonState(M2.LiveVideo ? TButtonGadget::Down : TButtonGadget::Up);
  if (TButtonGadget* b = Button(kExclude)) {
    const int frame = Config->GetCurrentFrame();
    // The header is asked for only when the frame is valid; with no such frame the button is
    // simply up.
    const ZEVHeader* header = Config->ValidFrame(frame) ? Config->GetInfo(frame) : nullptr;
    b->SetButtonState(header != nullptr && header->Exclude ? TButtonGadget::Down : TButtonGadget::Up);
  }
  for (auto [id, field] : {std::pair{kLaserModel, M2.LaserModel}, std::pair{kSerialNumber, M2.SerialNumber},
                           std::pair{kComment, M2.Comment}}) {
    TTEdit* text = TextEdit(id);
    if (text == nullptr) continue;
    // One byte longer than the stored field and zeroed, so a text that fills the field still ends
    // in a null. The pairs above turn the arrays into pointers, which is why the size is taken
    // from LaserModel for all three; the other two must be at least as long.
    char shown[sizeof M2.LaserModel + 1] = {};
    std::memcpy(shown, field, sizeof M2.LaserModel);
    text->SetText(shown);
  }
}

void TM2Toolbar::Paint(TDC& dc, bool erase, TRect& rect) {
  TControlBar::Paint(dc, erase, rect);
  // The flag is set before the message is posted, so further paints that come before or during the
  // motors' start do not ask for it again.
  if (!start_posted_ && GetHandle()) {
    start_posted_ = true;
    ::PostMessage(GetHandle(), kStartMotors, 0, 0);
  }
}

// Asks every gadget in the bar, not just the table's buttons; each bar button then sends its
// enabler to the bar's window.
void TM2Toolbar::EnableTableButtons() {
  for (TGadget* gadget = FirstGadget(); gadget; gadget = NextGadget(*gadget)) gadget->CommandEnable();
}

// For a child window the id is its handle, and the tip is looked up under the control's own id;
// up-down spins give an empty text. For a button the bar's command enabling is run with a tooltip
// enabler, and the text that the handler leaves in it is used, or an empty one if it leaves none.
std::string TM2Toolbar::TooltipText(UINT_PTR id, bool isWindow) {
  TModule* module = Parent != nullptr ? Parent->GetModule() : GetModule();
  char text[51] = "";
  if (isWindow) {
    const HWND tool = reinterpret_cast<HWND>(id);
    char class_name[64] = "";
    ::GetClassName(tool, class_name, sizeof class_name);
    if (std::string(class_name) == UPDOWN_CLASS) return "";
    GetHintText(module, static_cast<UINT>(::GetWindowLongPtr(tool, GWLP_ID)), text, sizeof text, htTooltip);
    return text;
  }
  TTooltipEnabler ask(static_cast<UINT>(id), GetHandle());
  EvCommandEnable(ask);
  return ask.GetText() ? *ask.GetText() : std::string();
}

bool TM2Toolbar::IdleAction(long idleCount) {
  if (idleCount == 0 && GetHandle() != nullptr) {
    for (TWindow* control : retired_) delete control;
    retired_.clear();
    // The gadget under a pointer that has left the bar for another window is left.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    TPoint inside(cursor.x, cursor.y);
    ScreenToClient(inside);
    // Mouse moves stop coming once the pointer is over another window, so the bar would go on
    // treating its last gadget as the one under the mouse. A made-up move to (-1, -1), which is
    // outside the bar, ends that.
    if (GetGadgetAtMouse() != nullptr && GadgetFromPoint(inside) == nullptr && ::WindowFromPoint(cursor) != GetHandle())
      HandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
    EnableTableButtons();
    // Puts the tool tips back at the first idle moment after context help has ended; EvLButtonDown
    // took them away.
    if (!tooltips_ && !Config->GetContextHelp()) {
      tooltips_ = true;
      EnableTooltip(true);
      for (int id : {kZLocation, kNDValue, kWheelA, kWheelB, kLaserModel, kSerialNumber, kComment}) {
        if (TTEdit* field = dynamic_cast<TTEdit*>(Control(id))) field->SetFocus(true);
      }
    }
  }
  return TWindow::IdleAction(idleCount);
}

// While context help is on, a click posts the id of the gadget under it to the MDI client as a
// command. A spot without a gadget, or a gadget with id 0, counts as the bar as a whole.
void TM2Toolbar::EvLButtonDown(UINT modKeys, TPoint& point) {
  if (Config->GetContextHelp()) {
    tooltips_ = false;
    EnableTooltip(false);
    const TGadget* gadget = GadgetFromPoint(point);
    const WPARAM id =
        gadget != nullptr && gadget->GetId() != 0 ? static_cast<WPARAM>(gadget->GetId()) : static_cast<WPARAM>(kBar);
    if (ClientWindow() != nullptr) ::PostMessage(ClientWindow(), WM_COMMAND, id, 0);
  }
  TControlBar::EvLButtonDown(modKeys, point);
}

LRESULT TM2Toolbar::CcCaptureVSync(WPARAM, LPARAM lParam) {
  VideoInput = lParam != 0;
  if (VSyncStatus != nullptr && VSyncStatus->GetHandle()) {
    // The new colour is chosen in EvCtlColor when the lamp repaints. UpdateWindow has that happen
    // now and not only when the message queue runs empty.
    VSyncStatus->Invalidate();
    VSyncStatus->UpdateWindow();
  }
  return 0;
}

HBRUSH TM2Toolbar::EvCtlColor(HDC dc, HWND child, UINT) {
  if (VSyncStatus != nullptr && child == VSyncStatus->GetHandle()) {
    // The text background and the returned brush must be of the same colour, or the letter would
    // stand in a box of its own.
    SetBkColor(dc, VideoInput ? kLampOn : kLampOff);
    return VideoInput ? lamp_on_ : lamp_off_;
  }
  return reinterpret_cast<HBRUSH>(DefaultProcessing());
}

// Notifications from child controls go to the base class. A command without a control is looked up
// in the response table: kStepFar is there and reaches EvButton, while kPrint is not and goes to
// the frame.
LRESULT TM2Toolbar::EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) {
  if (hWndCtl != nullptr) return TControlBar::EvCommand(id, hWndCtl, notifyCode);
  TEventInfo info(0, id);
  if (Find(info)) return Dispatch(info, id, 0);
  // Print and the like belong to the MDI client: on through the frame.
  if (Parent != nullptr && Parent->GetHandle() != nullptr) return ::SendMessage(Parent->GetHandle(), WM_COMMAND, id, 0);
  return 0;
}

bool TM2Toolbar::CanClose() {
  // Not while the bar waits inside one of its commands: the frame closes
  // once the wait has ended. A typed but unsent field holds nothing back.
  if (busy_ > 0) {
    close_pending_ = true;
    return false;
  }
  return true;
}

// Ends one level of waiting; each call must match one earlier increase of busy_. With two levels
// open the first call only brings the count to 1, and the held-back close goes out with the
// second. However many closes were refused, one WM_CLOSE is posted, and posting lets the command
// that is ending return first.
void TM2Toolbar::LeaveBusy() {
  if (--busy_ > 0 || !close_pending_) return;
  close_pending_ = false;
  if (MainWindow() != nullptr) ::PostMessage(MainWindow(), WM_CLOSE, 0, 0);
}

HWND TM2Toolbar::MainWindow() const { return Parent != nullptr ? Parent->GetHandle() : nullptr; }

HWND TM2Toolbar::ClientWindow() const { return Client != nullptr ? Client->ClientHandle() : nullptr; }

int TM2Toolbar::ShowBox(HWND owner, const char* text, const char* caption, UINT flags) {
  return ::MessageBox(owner, text, caption, flags);
}

bool TM2Toolbar::isMotorXInstalled() { return MotorX != nullptr && MotorX->isInstalled(); }

bool TM2Toolbar::isMotorYInstalled() { return MotorY != nullptr && MotorY->isInstalled(); }

// Gives -1 when no table controller is installed. The same check keeps a null MotorX from being
// used.
int TM2Toolbar::GetMotorXControllerType() {
  return isMotorXInstalled() ? static_cast<int>(MotorX->MotorController->MotorControllerType) : -1;
}
