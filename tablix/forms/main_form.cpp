/*
 * Builds the utility's main window and its splash, opens the motor controller, and drives the
 * filter wheels and the table through two track bars. The constructor makes the controls and opens
 * the controller; SetForms must then supply the splash and the settings form before the window is
 * shown, because showing it runs InitMotors, which does nothing without the settings. InitMotors
 * also runs after the settings are accepted and when a lost controller returns. Changes to the
 * bars are stored by their change handlers, except while FInitializing is set, and lost_ keeps one
 * disconnection from being told twice.
 */
#include "tablix/forms/main_form.h"

#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include <cstddef>
#include <memory>

#include "platform/win/window_position.h"
#include "tablix/motion/msg_form.h"

namespace tablix {
namespace {

// The form owns both the panel and its label, so callers need not free them. The controls put into
// the panel are placed relative to it and start below the caption.
vcl::TPanel* Group(vcl::TForm* form, int x, int y, int w, int h, const std::string& caption) {
  auto* group = new vcl::TPanel(form);
  group->SetParent(form);
  group->BevelOuter = vcl::bvLowered;
  group->SetBounds(x, y, w, h);
  auto* label = new vcl::TLabel(form);
  label->SetParent(group);
  label->SetBounds(8, 4, 120, 16);
  label->SetCaption(caption);
  return group;
}

// A stage's messages, one per code in the codes' order; a code past them
// gets the not-responding one.
struct StageErrorText {
  // Not used for the lookup, which goes by position; it is there so that InCodeOrder can compare
  // the two while compiling.
  StageErrorCode code;
  const char* text;
};

// There is no text for kCounterWrapped: its code is 3, past these three entries, so TextOf gives
// the not-responding text.
constexpr StageErrorText kWheelErrorTexts[] = {
    {StageErrorCode::kNoController, "Can Not Find The Motor Controller COM Port."},
    {StageErrorCode::kCancelled, "Filter Wheel Initialization Cancelled."},
    {StageErrorCode::kNotResponding, "Filter Wheel Motor Not Responding."},
};

constexpr StageErrorText kTableErrorTexts[] = {
    {StageErrorCode::kNoController, "Could Not Find The Motor Controller COM Port."},
    {StageErrorCode::kCancelled, "Translation Table Initialization Cancelled."},
    {StageErrorCode::kNotResponding, "Translation Table Motor Not Responding."},
    {StageErrorCode::kCounterWrapped,
     "The Z Calibration value is too small for this table.\nYou MUST correct the Z Fixture value to obtain accurate "
     "measurements."},
};

// Each text stands at its code, and the not-responding one is there.
template <std::size_t N>
constexpr bool InCodeOrder(const StageErrorText (&texts)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(texts[i].code) != i) return false;
  }
  // TextOf falls back on the not-responding entry, so the table must reach at least that far.
  return N > static_cast<std::size_t>(StageErrorCode::kNotResponding);
}
// A text added or moved out of order stops the build instead of showing the wrong message.
static_assert(InCodeOrder(kWheelErrorTexts));
static_assert(InCodeOrder(kTableErrorTexts));

template <std::size_t N>
const char* TextOf(const StageErrorText (&texts)[N], StageErrorCode code) {
  const std::size_t at = code;
  return texts[at < N ? at : static_cast<std::size_t>(StageErrorCode::kNotResponding)].text;
}

// Clears the flag however the initialisation ends, so the change handlers
// store the density and the position again.
class Initializing {
 public:
  // The flag is held by reference and must outlive this object. The destructor writes false, not
  // the value found before, so an inner one on the same flag would end the outer one's effect.
  explicit Initializing(bool& flag) : flag_(flag) { flag_ = true; }
  ~Initializing() { flag_ = false; }
  Initializing(const Initializing&) = delete;
  Initializing& operator=(const Initializing&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The splash has no border or buttons and stays on top; TMainForm::FormShow shows it and hides it
// again once the stages are set up.
THomeForm::THomeForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  Name = "HomeForm";
  BorderStyle = vcl::bsNone;
  BorderIcons = 0;
  Position = vcl::poScreenCenter;
  SetFormStyle(vcl::fsStayOnTop);
  SetCaption("Tablix Controller vX.XX");
  SetClientWidth(800);
  SetClientHeight(200);
  Color = vcl::clNavy;
  Title = new vcl::TLabel(this);
  Title->SetParent(this);
  Title->SetBounds(40, 50, 720, 60);
  Title->Font.Name = "Arial";
  // A negative height measures the characters themselves, without the font's internal leading.
  Title->Font.SetHeight(-48);
  Title->Font.Style = vcl::fsBold;
  Title->Font.Color = vcl::clWhite;
  // B2 is the raised two in the Windows Latin code page. The escape ends at the plus sign, which
  // is no hex digit; a letter from A to F there would be read as part of it.
  Title->SetCaption("M\xB2+ZEV Utility");
  Line = new vcl::TLabel(this);
  Line->SetParent(this);
  Line->SetBounds(40, 130, 720, 30);
  Line->Font.Name = "Arial";
  Line->Font.SetHeight(-20);
  Line->Font.Color = vcl::clWhite;
  Line->SetCaption("Translation table and filter wheels");
  FinishLoading();
}

void THomeForm::Paint() { vcl::TForm::Paint(); }

TMainForm::TMainForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  Name = "MainForm";
  BorderStyle = vcl::bsDialog;
  BorderIcons = vcl::biSystemMenu | vcl::biMinimize;
  Position = vcl::poDesigned;
  SetClientWidth(557);
  SetClientHeight(195);

  TablixUtility = new components::shared::TRegUtil(this);
  TablixUtility->BaseKey = "SOFTWARE\\Quorveld\\TablixUtility";

  // Both track bars must exist before OpenMotor gives them the motor, and Motor1Error and
  // Motor1Restore use them too.
  CreateNDGroup();
  CreateZGroup();

  Motor1 = new TMotor1(this);
  Motor1->OnError = [this](vcl::TObject*) { Motor1Error(); };
  Motor1->OnRestore = [this](vcl::TObject*) { Motor1Restore(); };

  CreateButtons();

  VersionInfo = new components::shared::TVersionInfo(this);
  VersionInfo->SetEnabled(true);
  DebugLog = new components::shared::TDebugLog(this);
  DebugLog->Enabled = true;
  DebugLog->DebugLogFileName = "debug.log";

  OnShow = [this](vcl::TObject*) { FormShow(); };
  OnHide = [this](vcl::TObject*) { FormHide(); };
  // Closing this window ends the whole program, not just the form.
  OnClose = [](vcl::TObject*, vcl::TCloseAction&) {
    if (vcl::Application) vcl::Application->Terminate();
  };
  FinishLoading();

  const std::string version = VersionInfo->IsPreRelease() ? VersionInfo->FileVersion() : VersionInfo->ProductVersion();
  SetCaption("M\xB2+ZEV Utility v" + version);
  // Comes last because it needs the bars and Motor1, and because a failure shows a message and
  // asks the application to end. The constructor still returns normally, and RunTablix then asks
  // Found().
  OpenMotor();
}

void TMainForm::CreateNDGroup() {
  NDTrackBarGroupBox = Group(this, 8, 8, 541, 84, "ND Filter");
  NDFilterValue = new components::shared::TDSpinEdit(this);
  NDFilterValue->SetParent(NDTrackBarGroupBox);
  NDFilterValue->SetBounds(8, 26, 80, 22);
  NDFilterValue->SetDisplayFormat("0.00");
  NDFilterValue->Increment = 0.01;
  // The hint below repeats this limit as text, so the two must be changed together.
  NDFilterValue->SetMaxValue(100);
  NDFilterValue->Hint = "Min:   0.00\nMax:  100.00";
  NDWheelA = new components::shared::TISpinEdit(this);
  NDWheelA->SetParent(NDTrackBarGroupBox);
  NDWheelA->SetBounds(8, 54, 38, 22);
  NDWheelA->SetDisplayFormat("0");
  NDWheelA->SetReadOnly(true);
  NDWheelB = new components::shared::TISpinEdit(this);
  NDWheelB->SetParent(NDTrackBarGroupBox);
  NDWheelB->SetBounds(50, 54, 38, 22);
  NDWheelB->SetDisplayFormat("0");
  NDWheelB->SetReadOnly(true);
  NDTrackBar = new TNDTrackBar(this);
  NDTrackBar->Name = "NDTrackBar";
  NDTrackBar->SetParent(NDTrackBarGroupBox);
  NDTrackBar->SetBounds(96, 20, 437, 56);
  NDTrackBar->SetFrequency(8);
  // The bar is given the three edits made above, so they have to be created first.
  NDTrackBar->SpinEdit = NDFilterValue;
  NDTrackBar->EditWheelA = NDWheelA;
  NDTrackBar->EditWheelB = NDWheelB;
  NDTrackBar->OnChange = [this](vcl::TObject*) { NDTrackBarChange(); };
  // Just tells the user; this handler itself moves nothing.
  NDTrackBar->OnUnconfirmed = [](vcl::TObject*) {
    vcl::MessageDlg(
        "The filter wheel did not confirm its move.\nThe wheels will be homed before the next filter change.",
        vcl::mtWarning, {vcl::mbOK}, 0);
  };
}

void TMainForm::CreateZGroup() {
  ZTrackBarGroupBox = Group(this, 8, 98, 541, 60, "Z Location");
  ZLocationValue = new components::shared::TDSpinEdit(this);
  ZLocationValue->SetParent(ZTrackBarGroupBox);
  ZLocationValue->SetBounds(8, 26, 80, 22);
  ZLocationValue->SetDisplayFormat("0.00");
  ZLocationValue->Increment = 50;
  ZLocationValue->ReturnAll = false;
  ZTrackBar = new TZTrackBar(this);
  ZTrackBar->Name = "ZTrackBar";
  ZTrackBar->SetParent(ZTrackBarGroupBox);
  ZTrackBar->SetBounds(96, 20, 437, 36);
  ZTrackBar->SpinEdit = ZLocationValue;
  // The bar's own positions run at 50 to one unit of Z, and the two sets of values here agree:
  // 7500 to 75000 is 150 to 1500, the start 8250 is 165, and a page of 2500 is 50. Change one set
  // and the other must follow.
  ZTrackBar->SetRange(7500, 75000);
  ZTrackBar->SetLineSize(2500);
  ZTrackBar->SetPageSize(2500);
  ZTrackBar->SetFrequency(5000);
  ZTrackBar->SetPosition(8250);
  ZTrackBar->SetSelStart(0);
  ZTrackBar->SetSelEnd(7500);
  ZTrackBar->SetZLineSize(50);
  ZTrackBar->SetZMax(1500);
  ZTrackBar->SetZMin(150);
  ZTrackBar->SetZPageSize(50);
  ZTrackBar->SetZPosition(165);
  ZTrackBar->SetZSelEnd(150);
  ZTrackBar->OnChange = [this](vcl::TObject*) { ZTrackBarChange(); };
}

void TMainForm::CreateButtons() {
  SettingsButton = new vcl::TBitBtn(this);
  SettingsButton->SetParent(this);
  SettingsButton->SetBounds(8, 164, 100, 26);
  SettingsButton->SetCaption("Settings...");
  SettingsButton->OnClick = [this](vcl::TObject*) { SettingsButtonClick(); };
  SAlwaysOnTop = new vcl::TCheckBox(this);
  SAlwaysOnTop->SetParent(this);
  SAlwaysOnTop->SetBounds(120, 168, 140, 20);
  SAlwaysOnTop->SetCaption("Always On Top");
  SAlwaysOnTop->OnClick = [this](vcl::TObject*) { SAlwaysOnTopClick(); };
}

// Without the controller the program has nothing to drive: it says so and ends.
void TMainForm::OpenMotor() {
  if (Motor1->Open() == 1) {
    NDTrackBar->SetNewMotor(Motor1);
    ZTrackBar->SetNewMotor(Motor1);
    found_ = true;
  } else {
    vcl::MessageDlg("Cannot find the Quorveld USB Motor Controller.\nFix then Restart this Program.", vcl::mtError,
                    {vcl::mbOK}, 0);
    if (vcl::Application) vcl::Application->Terminate();
  }
}

void TMainForm::FormShow() {
  // The present place is the default, so without a stored value the window stays where it is.
  SetLeft(TablixUtility->ReadInteger("MainFormX", Left()));
  SetTop(TablixUtility->ReadInteger("MainFormY", Top()));
  if (home_) home_->Show();
  // Every showing of the form calibrates the stages again. The splash stands in front until this
  // returns.
  InitMotors(true);
  if (home_) home_->Hide();
  const bool on_top = TablixUtility->ReadBool("AlwaysOnTop", SAlwaysOnTop->Checked());
  SAlwaysOnTop->SetChecked(on_top);
}

void TMainForm::FormHide() {
  TablixUtility->WriteInteger("MainFormX", Left());
  TablixUtility->WriteInteger("MainFormY", Top());
}

void TMainForm::SAlwaysOnTopClick() {
  TablixUtility->WriteBool("AlwaysOnTop", SAlwaysOnTop->Checked());
  // Without a window there is nothing to reorder yet, and just the choice is stored. The zeros are
  // no position: SWP_NOMOVE and SWP_NOSIZE make the call ignore them.
  if (HandleAllocated())
    SetWindowPos(Handle(), SAlwaysOnTop->Checked() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TMainForm::NDTrackBarChange() {
  // Setting up moves the bar before InitMotors has read FilterValue back; storing those passing
  // values would overwrite the user's last density.
  if (!FInitializing) TablixUtility->WriteDouble("FilterValue", NDTrackBar->NDValue());
}

void TMainForm::ZTrackBarChange() {
  // The same holds for the table. It also means that a substitute position chosen in InitMotors is
  // not stored in place of the user's.
  if (!FInitializing) TablixUtility->WriteDouble("ZLocation", ZTrackBar->ZPosition());
}

void TMainForm::SettingsButtonClick() {
  // False applies the new settings without a full calibration; InitMotors still calibrates the
  // table if its Z value changed.
  if (setup_ && setup_->Execute() == vcl::mrOk) InitMotors(false);
}

void TMainForm::Motor1Error() {
  // Each of the controller's parts may report one loss: it is told once.
  if (lost_) return;
  // Set before the message, because the box handles messages while it is open and a second report
  // could arrive then.
  lost_ = true;
  vcl::MessageDlg(
      "The USB Motor Controller has been disconnected.\nThe table and filter will be reinitialized when the "
      "controller is reconnected.",
      vcl::mtError, {vcl::mbOK}, 0);
  NDTrackBar->SetEnabled(false);
  // InitMotors checks this bar's state, so settings accepted while the controller is away do not
  // try to move anything.
  ZTrackBar->SetEnabled(false);
}

void TMainForm::Motor1Restore() {
  lost_ = false;
  // The bars must be enabled before InitMotors, which does nothing while the table's bar is
  // disabled.
  NDTrackBar->SetEnabled(true);
  ZTrackBar->SetEnabled(true);
  InitMotors(true);
}

// Sets up the wheels first and the table after them. With `calibrate` both are initialised anew;
// without it the settings are taken over, and the table is initialised just when its calibration
// changed.
void TMainForm::InitMotors(bool calibrate) {
  const Initializing initializing(FInitializing);
  if (ZTrackBar->Enabled() && setup_) {
    if (calibrate) {
      bool done = true;
      try {
        NDTrackBar->InitMotor(done);
      } catch (const EWheelError& error) {
        vcl::MessageDlg(TextOf(kWheelErrorTexts, error.Code), vcl::mtError, {vcl::mbOK}, 0);
        // Failing here ends the program and leaves the table alone, unlike the failure further
        // down, which gives up setting the density and goes on.
        if (vcl::Application) vcl::Application->Terminate();
        return;
      }
    }
    {
      // Lives in a block of its own, so it is gone before the table's turn. Cancel is hidden, as
      // nothing here would act on it.
      auto form = std::make_unique<TMsgForm>(this);
      form->CancelButton->SetVisible(false);
      form->SetCaption("Setting Filter Wheel...");
      form->SetMsg(0, "Initializing Filter Wheel.");
      NDTrackBar->SetStepsIndex(setup_->StepsIndex());
      bool homed = true;
      try {
        NDTrackBar->SetHomeOffset(setup_->HomeOffset());  // a new offset homes again
      } catch (const EWheelError& error) {
        // The wheels home before their next move; the table still goes on.
        homed = false;
        // The progress form is taken away before the error box appears.
        form.reset();
        vcl::MessageDlg(TextOf(kWheelErrorTexts, error.Code), vcl::mtError, {vcl::mbOK}, 0);
      }
      // The table of densities is handed over even after a failed homing; just the move to the
      // stored density is left out. With nothing stored, that density is 3.
      NDTrackBar->SetNDList(setup_->NDTable());
      if (homed) NDTrackBar->SetNDValue(TablixUtility->ReadDouble("FilterValue", 3));
    }
    const double cal = setup_->ZCalMM();
    // Must be worked out before SetZCal below, which would make the two values equal. Going from
    // 100 to 101, for example, initialises the table again even when `calibrate` is false.
    const bool again = calibrate || cal != ZTrackBar->ZCal();
    ZTrackBar->StepsMM = setup_->StepsMM();
    ZTrackBar->SetZCal(cal);
    if (!again) ZTrackBar->RefreshSpinEdit();  // a new scale shows at once, without a move
    if (again) {
      try {
        bool table = true;
        ZTrackBar->InitMotor(table, false);
        double z = TablixUtility->ReadDouble("ZLocation", 200);
        // A stored position outside the present limits is replaced by one a tenth above the lower
        // limit: with limits of 150 and 1500, a stored 1600 becomes 165.
        if (z < ZTrackBar->ZMin() || z > ZTrackBar->ZMax()) z = ZTrackBar->ZMin() * 1.1;
        ZTrackBar->SetZPosition(z);
      } catch (const ETableError& error) {
        // After a table error the bars stay enabled, so the user can still correct the settings
        // and have them applied.
        vcl::MessageDlg(TextOf(kTableErrorTexts, error.Code), vcl::mtError, {vcl::mbOK}, 0);
      } catch (const std::exception& error) {
        // After any other failure both bars are disabled. Accepting the settings then does nothing
        // in InitMotors until Motor1Restore enables them again.
        NDTrackBar->SetEnabled(false);
        ZTrackBar->SetEnabled(false);
        vcl::MessageDlg(error.what(), vcl::mtError, {vcl::mbOK}, 0);
      }
    }
  }
}

}  // namespace tablix
