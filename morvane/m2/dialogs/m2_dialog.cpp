/*
 * Runs the settings dialog on private copies of four configuration records. The constructor takes
 * the copies and makes the controls, SetupWindow formats the copies into Xfer and sends it to the
 * window, and CloseWindow converts the controls' contents back and hands the records to the
 * configuration. In between, the list handlers adjust ranges and greying, and the advanced dialog
 * edits the M2 copy directly. The Z values and the focal length are motor steps in the record and
 * millimetres on screen, with M2.StepsMM joining the two.
 */
#include "morvane/m2/dialogs/m2_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/lib/number_text.h"
#include "morvane/m2/dialogs/advanced.h"
#include "morvane/m2/dialogs/fields.h"
#include "morvane/records/ranges.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/owl/check_box.h"
#include "platform/owl/combo_box.h"
#include "platform/owl/edit.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

// These ids must agree with the numbers written out in the setup template, because the controls
// made here attach to the template's items by id.
constexpr int kLaserModel = 17001;
constexpr int kSerialNumber = 17002;
constexpr int kComment = 17003;
constexpr int kWaveLength = 17004;
constexpr int kFocalLength = 17006;
constexpr int kLaserLocation = 17008;
constexpr int kZStart = 17010;
constexpr int kZStop = 17012;
constexpr int kZStep = 17014;
constexpr int kStatistics = 17016;
constexpr int kNumberOfRuns = 17017;
constexpr int kM2Mode = 17019;
constexpr int kAfterLens = 17020;
constexpr int kKDisplay = 17021;
constexpr int kFittedDivergence = 17022;
constexpr int kOutlierRemove = 17023;
constexpr int kBoundary = 17024;
constexpr int kAdvanced = 17028;
constexpr int kResolution = 12046;
constexpr int kBeamColors = 16003;
constexpr int kBeamWidthMethod = 15002;
constexpr int kClipLow = 15003;
constexpr int kClipHigh = 15005;
constexpr int kMultiplier = 15007;
constexpr int kClipLabel = 15029;
constexpr int kMultiplierLabel = 15030;
// The index of "Auto" in the mode list SetupWindow fills, and so also the value stored in
// M2.M2Mode.
constexpr int kAutoMode = 1;
// Used twice: EvBeamWidthMethod shows these numbers in the fields, and CloseWindow stores them
// directly.
constexpr double kNinetyTenLow = 10.0, kNinetyTenHigh = 90.0, kNinetyTenMultiplier = 1.5608;

// The space after \xB2 ends the hex escape; a hex digit directly behind it would be read as part
// of the character.
constexpr char kCaption[] = "M\xB2 Setup";

// Millimetres to motor steps, to the nearest step.
std::int32_t ToSteps(double mm, std::int32_t stepsMM) {
  // Adding 0.5 before cutting off the fraction sends a half step up: 100.05 mm at 50 steps/mm is
  // 5002.5 and becomes 5003.
  return static_cast<std::int32_t>(std::trunc(mm * stepsMM + 0.5));
}

// The reverse of ToSteps for display: 10000 steps at 50 steps/mm give "200.00". A record with zero
// steps per millimetre is divided by 1 instead, so the step count itself is shown.
void Millimetres(char (&text)[16], std::int32_t steps, std::int32_t stepsMM) {
  std::snprintf(text, sizeof text, "%.2f", steps / static_cast<double>(stepsMM != 0 ? stepsMM : 1));
}

// The position of an entry is the value the record stores, so entries must keep their order. A
// stored value outside the list selects nothing, and CloseWindow relies on that to leave the value
// alone.
void List(TComboBoxData& list, std::initializer_list<const char*> entries, int selected) {
  list.Clear();
  for (const char* entry : entries) list.AddString(entry);
  if (selected >= 0 && selected < static_cast<int>(entries.size())) list.Select(selected);
}

// Cuts longer text to 31 characters and always ends it with a null.
void Copy(char (&to)[32], const char* from) { std::snprintf(to, sizeof to, "%s", from); }

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(M2Dialog, TTDialog)
  EV_BN_CLICKED(kAdvanced, EvAdvanced),
  EV_CBN_SELCHANGE(kBeamWidthMethod, EvBeamWidthMethod),
  EV_CBN_SELCHANGE(kM2Mode, EvM2Mode),
  EV_CBN_SELCHANGE(kResolution, EvResolution),
END_RESPONSE_TABLE;
// clang-format on

M2Dialog::M2Dialog(TWindow* parent, TConfig* config, TResId resourceId, TModule* module)
    : TTDialog(parent, config, resourceId, module),
      M2(config->GetM2()),
      Camera(config->GetCamera()),
      Computations(config->GetComputations()),
      Display(config->GetDisplay()) {
  using m2_dialogs::DoubleField;
  using m2_dialogs::IntField;
  // The controls are made in the order of Xfer's members, because the transfer walks both in step;
  // a control added here needs its member at the same place there. The text lengths 32, 16 and 8
  // are the sizes of the matching arrays. The controls belong to the dialog as their parent. The
  // pointers kept are those the handlers and checks use later; CloseWindow finds other fields by
  // id.
  const auto& m = M2Range;
  const auto& c = ComputationsRange;
  try {
    for (const int id : {kLaserModel, kSerialNumber, kComment}) new TEdit(this, id, 32);
    DoubleField(this, kWaveLength, 16, 2, 1.0, m.WaveLength.MIN, m.WaveLength.MAX);
    DoubleField(this, kFocalLength, 16, 2, 1.0, m.FocalLength.MIN, m.FocalLength.MAX);
    ZStart = DoubleField(this, kZStart, 16, 2, 1.0, m.ZStart.MIN, m.ZStart.MAX);
    ZStop = DoubleField(this, kZStop, 16, 2, 1.0, m.ZStop.MIN, m.ZStop.MAX);
    DoubleField(this, kZStep, 16, 2, 1.0, m.ZStep.MIN, m.ZStep.MAX);
    DoubleField(this, kLaserLocation, 16, 2, 1.0, m.LaserLocation.MIN, m.LaserLocation.MAX);
    M2Mode = new TComboBox(this, kM2Mode);
    Resolution = new TComboBox(this, kResolution);
    new TComboBox(this, kBeamColors);
    BeamWidthMethod = new TComboBox(this, kBeamWidthMethod);
    ClipLow = DoubleField(this, kClipLow, 16, 0, 1.0, c.ClipLow.MIN, c.ClipLow.MAX);
    ClipHigh = DoubleField(this, kClipHigh, 16, 0, 1.0, c.ClipHigh.MIN, c.ClipHigh.MAX);
    Multiplier = DoubleField(this, kMultiplier, 16, 0, 0.1, c.Multiplier.MIN, c.Multiplier.MAX);
    new TCheckBox(this, kStatistics);
    IntField(this, kNumberOfRuns, 8, 1, m.NumberOfRuns.MIN, m.NumberOfRuns.MAX);
    for (const int id : {kAfterLens, kKDisplay, kFittedDivergence, kOutlierRemove, kBoundary}) new TCheckBox(this, id);
  } catch (const std::bad_alloc&) {
    // The pointers of controls not yet made are still null, so SetupWindow must look at this flag
    // before it uses them.
    BuildFailed = true;
    ::MessageBox(nullptr, m2_dialogs::kControlsFailedText, kCaption, MB_OK | MB_ICONSTOP);
  }
}

// Takes the window down while this class's members still exist; by the time the base destructor
// runs they are gone.
M2Dialog::~M2Dialog() { Destroy(IDCANCEL); }

// The buffer is attached only for the length of the call, so Xfer changes or is read just where
// this class asks for it.
void M2Dialog::Transfer(TTransferDirection direction) {
  SetTransferBuffer(&Xfer);
  TransferData(direction);
  SetTransferBuffer(nullptr);
}

// A pending move greys the controls just as a run does.
bool M2Dialog::Running() const { return Config->GetRunning() || Config->GetWaitMove(); }

void M2Dialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    // Posted, not called, so that the setup can finish before the dialog is cancelled. The return
    // keeps the code below from using controls that were never made.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  Copy(Xfer.LaserModel, M2.LaserModel);
  Copy(Xfer.SerialNumber, M2.SerialNumber);
  Copy(Xfer.Comment, M2.Comment);
  // The unary plus passes snprintf a plain value read from the record's member.
  std::snprintf(Xfer.WaveLength, sizeof Xfer.WaveLength, "%.2f", +M2.WaveLength);
  Millimetres(Xfer.FocalLength, M2.FocalLength, M2.StepsMM);
  Millimetres(Xfer.ZStart, M2.ZStart, M2.StepsMM);
  Millimetres(Xfer.ZStop, M2.ZStop, M2.StepsMM);
  Millimetres(Xfer.ZStep, M2.ZStep, M2.StepsMM);
  std::snprintf(Xfer.LaserLocation, sizeof Xfer.LaserLocation, "%.2f", +M2.LaserLocation);
  // Auto needs a motor on the table. If Auto (1) is stored and only "Manual" is offered, index 1
  // is outside the list, nothing is selected and the stored 1 survives OK.
  morvane::M2ToolbarServices* toolbar = Config->GetM2Toolbar();
  if (toolbar != nullptr && toolbar->isMotorXInstalled())
    List(Xfer.M2Mode, {"Manual", "Auto"}, M2.M2Mode);
  else
    List(Xfer.M2Mode, {"Manual"}, M2.M2Mode);
  List(Xfer.Resolution, {"1x", "2x"}, Camera.Resolution);
  List(Xfer.BeamColors, {"Color Bands", "Color Continuous", "Gray Scale"}, Display.BeamColors);
  List(Xfer.BeamWidthMethod, {"4 Sigma", "90/10 Knife Edge", "Knife Edge"}, Computations.BeamWidthMethod);
  // These texts carry four digits, so 1.5608 appears as "1.561e+00".
  EngNotation(Computations.ClipLow, Xfer.ClipLow);
  EngNotation(Computations.ClipHigh, Xfer.ClipHigh);
  EngNotation(Computations.Multiplier, Xfer.Multiplier);
  Xfer.Statistics = M2.Statistics ? BF_CHECKED : BF_UNCHECKED;
  std::snprintf(Xfer.NumberOfRuns, sizeof Xfer.NumberOfRuns, "%d", static_cast<int>(M2.NumberOfRuns));
  Xfer.AfterLens = M2.AfterLens ? BF_CHECKED : BF_UNCHECKED;
  Xfer.KDisplay = M2.KDisplay ? BF_CHECKED : BF_UNCHECKED;
  Xfer.FittedDivergence = M2.FittedDivergence != 0 ? BF_CHECKED : BF_UNCHECKED;
  Xfer.OutlierRemove = M2.OutlierRemove != 0 ? BF_CHECKED : BF_UNCHECKED;
  Xfer.BoundaryConstraint = M2.CameraImagerBoundaryConstraint ? BF_CHECKED : BF_UNCHECKED;
  // Every member of Xfer has to be filled by now, since the whole record moves at once.
  Transfer(tdSetData);
  // Selecting an entry from the program sends no CBN_SELCHANGE, so both handlers are called by
  // hand. They read the lists and therefore need the transfer done first.
  EvBeamWidthMethod();
  EvM2Mode();
  // Greying comes last because EvBeamWidthMethod enables the clip fields for Knife Edge and would
  // undo it. Without a run, only the Advanced button may be greyed: when there is no table motor
  // and AdvancedAllowed says no.
  if (Running())
    DisableRunning();
  else if ((toolbar == nullptr || !toolbar->isMotorXInstalled()) && !m2_dialogs::AdvancedAllowed())
    ::EnableWindow(GetDlgItem(kAdvanced), FALSE);
}

// Gives both Z fields the limits of the chosen mode. Any choice but Auto, including none, gets the
// general range.
void M2Dialog::EvM2Mode() {
  double min = M2Range.ZStart.MIN, max = M2Range.ZStart.MAX;
  if (M2Mode->GetSelIndex() == kAutoMode) {
    // The table's travel.
    const double stepsMM = M2.StepsMM != 0 ? M2.StepsMM : 1;
    // With ZMin 100, ZCal 45500 and 50 steps/mm the fields accept 2.00 to 910.00 mm.
    min = M2.ZMin / stepsMM;
    max = M2.ZCal / stepsMM;
  }
  m2_dialogs::SetDoubleRange(ZStart, min, max);
  m2_dialogs::SetDoubleRange(ZStop, min, max);
}

void M2Dialog::EvBeamWidthMethod() {
  const int method = BeamWidthMethod->GetSelIndex();
  // Overwrites what the fields held. Going back to Knife Edge enables them again but does not
  // bring the earlier numbers back.
  if (method == morvane::beam_width::kKnifeEdge9010) {
    ClipLow->SetValue(kNinetyTenLow);
    ClipHigh->SetValue(kNinetyTenHigh);
    Multiplier->SetValue(kNinetyTenMultiplier);
  }
  // Only plain Knife Edge takes clips and a multiplier from the user. The ids one above each field
  // are switched together with it.
  const BOOL enable = method == morvane::beam_width::kKnifeEdge;
  for (const int id :
       {kClipLabel, kMultiplierLabel, kClipLow, kClipLow + 1, kClipHigh, kClipHigh + 1, kMultiplier, kMultiplier + 1})
    ::EnableWindow(GetDlgItem(id), enable);
}

void M2Dialog::EvResolution() {
  // Fetches the whole record although only the resolution index is used; the M2 copy and the other
  // records stay as they were.
  Transfer(tdGetData);
  // Index 0 is "1x". It is refused only when the camera is in frame transfer mode and the trigger
  // is not free running.
  if (Config->GetCameraSpecial().TransferMode == morvane::transfer_mode::kFrame &&
      Config->GetCapture().TriggerType != grabber_wire::kTriggerFreeRunning && Xfer.Resolution.GetSelIndex() == 0) {
    MessageBox("X1 Camera Buffer Resolution is not allowed with this style camera and Trigger In/Out or Video Trigger.",
               "", MB_OK | MB_ICONSTOP);
    // Goes back to the resolution the dialog was opened with, not to the choice made just before.
    Resolution->SetSelIndex(Camera.Resolution);
  }
}

void M2Dialog::EvAdvanced() {
  // The advanced dialog works on this dialog's copy, so its changes reach the configuration only
  // if this dialog stores them.
  M2Advanced advanced(this, Config, &M2);
  advanced.Execute();
  // Taken again from its three parts however the advanced dialog ended: 40000 + 10000 + 500 gives
  // 50500. EvM2Mode follows because ZCal is the upper limit in Auto mode.
  M2.ZCal = M2.ZFix + M2.ZLens + M2.ZCam;
  EvM2Mode();
}

// OK and Cancel are not in the list, so the dialog can still be left.
void M2Dialog::DisableRunning() {
  for (const int id :
       {kLaserModel,       kSerialNumber,  kComment,           kWaveLength,    kWaveLength + 1, kFocalLength,
        kFocalLength + 1,  kZStart,        kZStart + 1,        kZStop,         kZStop + 1,      kZStep,
        kZStep + 1,        kLaserLocation, kLaserLocation + 1, kM2Mode,        kResolution,     kBeamColors,
        kBeamWidthMethod,  kClipLow,       kClipHigh,          kMultiplier,    kStatistics,     kNumberOfRuns,
        kNumberOfRuns + 1, kAfterLens,     kKDisplay,          kOutlierRemove, kBoundary,       kAdvanced})
    ::EnableWindow(GetDlgItem(id), FALSE);
}

bool M2Dialog::CanClose() {
  // The base class's check comes first, so a refused field ends the attempt before any question is
  // asked.
  if (!TTDialog::CanClose()) return false;
  Transfer(tdGetData);
  const int resolution = Xfer.Resolution.GetSelIndex();
  // Camera still holds the value from opening. A negative index means nothing is chosen and counts
  // as no change.
  if (resolution >= 0 && resolution != Camera.Resolution &&
      MessageBox("You have changed the Resolution.  All frame data will be lost.  \nPress OK to continue.",
                 "Resolution Changed", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
    return false;
  const int method = Xfer.BeamWidthMethod.GetSelIndex();
  if (Config->GetMaxNumberFrames() > 1 && method >= 0 && method != Computations.BeamWidthMethod) {
    const ZEVHeader* first = Config->GetInfo(1);
    // Frame 1 decides for all frames. If it was collected with results averaging there is only a
    // notice, left out when PanZoom is set, and closing goes on. Otherwise the user may refuse the
    // recomputation, which keeps the dialog open.
    if (first != nullptr && first->Capture.Results) {
      if (!Config->GetMisc().PanZoom)
        MessageBox(
            "You have changed the Beam Width Method.  \nBeam Widths cannot be recomputed because frames were "
            "collected with results average.  \nPress OK to continue.",
            "Beam Width Method Changed", MB_OK | MB_ICONEXCLAMATION);
    } else if (MessageBox("You have changed the Beam Width Method.  \nAll beam widths will be recomputed.  \n"
                          "Press OK to continue.",
                          "Beam Width Method Changed", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
      return false;
    }
  }
  // Equal values pass. The comparison is made in millimetres, before rounding to steps.
  if (ZStop->GetValue() < ZStart->GetValue()) {
    MessageBox("Z Start cannot be greater than Z Stop", "Invalid Z Start", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// Stores without looking at retVal, so a path that is meant to drop the changes must not come
// through here.
void M2Dialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  // During a run the storing is skipped, but the window still closes with retVal.
  if (!Config->GetRunning()) {
    Copy(M2.LaserModel, Xfer.LaserModel);
    Copy(M2.SerialNumber, Xfer.SerialNumber);
    Copy(M2.Comment, Xfer.Comment);
    // Read only now, so a new steps-per-millimetre value from the advanced dialog applies to the
    // millimetres on screen.
    const std::int32_t stepsMM = M2.StepsMM;
    // The id must belong to a TDblEdit; for any other control the cast gives null.
    const auto value = [this](int id) { return dynamic_cast<TDblEdit*>(ChildWithId(id))->GetValue(); };
    M2.WaveLength = value(kWaveLength);
    // Rounded twice, first to a step and then to an even one: 100.02 mm at 50 steps/mm is 5001,
    // half of it rounds up to 2501, and 5002 is stored.
    const std::int32_t focal = ToSteps(value(kFocalLength), stepsMM);
    // The lens sits on an even step.
    M2.FocalLength = 2 * static_cast<std::int32_t>(std::trunc(focal * 0.5 + 0.5));
    M2.ZStart = ToSteps(value(kZStart), stepsMM);
    M2.ZStop = ToSteps(value(kZStop), stepsMM);
    M2.ZStep = ToSteps(value(kZStep), stepsMM);
    M2.LaserLocation = value(kLaserLocation);
    // A list with nothing chosen (a stored value it does not offer) keeps the stored value.
    const auto chosen = [](const TComboBoxData& list, std::int32_t stored) {
      return list.GetSelIndex() >= 0 ? list.GetSelIndex() : stored;
    };
    M2.M2Mode = chosen(Xfer.M2Mode, M2.M2Mode);
    Camera.Resolution = chosen(Xfer.Resolution, Camera.Resolution);
    Display.BeamColors = chosen(Xfer.BeamColors, Display.BeamColors);
    Computations.BeamWidthMethod = chosen(Xfer.BeamWidthMethod, Computations.BeamWidthMethod);
    // Tests the method just assigned, so the list choice has to be stored before the clips.
    if (Computations.BeamWidthMethod == morvane::beam_width::kKnifeEdge9010) {
      // The method's fixed values; the fields show only four digits of the multiplier.
      Computations.ClipLow = kNinetyTenLow;
      Computations.ClipHigh = kNinetyTenHigh;
      Computations.Multiplier = kNinetyTenMultiplier;
    } else {
      Computations.ClipLow = ClipLow->GetValue();
      Computations.ClipHigh = ClipHigh->GetValue();
      Computations.Multiplier = Multiplier->GetValue();
    }
    M2.Statistics = Xfer.Statistics == BF_CHECKED;
    M2.AfterLens = Xfer.AfterLens == BF_CHECKED;
    M2.KDisplay = Xfer.KDisplay == BF_CHECKED;
    M2.CameraImagerBoundaryConstraint = Xfer.BoundaryConstraint == BF_CHECKED;
    M2.FittedDivergence = Xfer.FittedDivergence == BF_CHECKED ? 1 : 0;
    M2.OutlierRemove = Xfer.OutlierRemove == BF_CHECKED ? 1 : 0;
    M2.NumberOfRuns = dynamic_cast<TIntEdit*>(ChildWithId(kNumberOfRuns))->GetValue();
    // Up to here only the copies have changed. Each setter receives a whole record, including
    // members this dialog does not show.
    Config->SetDisplay(Display);
    Config->SetCamera(Camera, true);
    Config->SetComputations(Computations);
    Config->SetM2(M2);
  }
  Destroy(retVal);
}
