/*
 * Shows and edits the capture settings of the current camera input. Setting up the window copies
 * the configuration's records into members, fills Xfer from them and moves Xfer into the controls;
 * closing it goes the other way and hands the records back through the setters. In between, the
 * handlers read the controls and grey what does not apply, so the controls have to be filled
 * before they run. The capture member also holds the trigger type last accepted, which a refused
 * choice returns to.
 */
#include "morvane/camera_dialogs/capture_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "morvane/camera_dialogs/capture_gain.h"
#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/owl/check_box.h"
#include "platform/owl/combo_box.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

// Ids of the capture template's items; the spin ids have no item there, since the spins are made
// in code beside their fields.
constexpr int kTriggerType = 13007, kTriggerTypeLabel = 13075;
constexpr int kInterval = 13008, kIntervalLabel = 13023, kIntervalSpin = 13026;
constexpr int kPolarity = 13011, kPolarityLabel = 13018;
constexpr int kTriggerOut = 13012, kTriggerOutLabel = 13047;
constexpr int kAverage = 13013;
constexpr int kAverageFrames = 13014, kAverageLabel = 13046, kAverageSpin = 13027;
constexpr int kResults = 13015;
constexpr int kResultsFrames = 13016, kResultsLabel = 13045, kResultsSpin = 13028;
constexpr int kCaptureShutter = 13020, kShutterLabel = 13035;
constexpr int kGainSpin = 13024;
constexpr int kDelay = 13034;
constexpr int kGain = 13097;

// The dialog's own bounds.
constexpr double kGainMin = 1.0, kGainMax = 5.0, kGainStep = 0.1;
constexpr int kIntervalMin = 1, kIntervalMax = 100000;
constexpr int kFramesMin = 2, kFramesMax = 256;

constexpr char kCaptureCaption[] = "Capture";
constexpr char kCaptureOutOfMemory[] = "Out of memory.";
constexpr char kTriggerRefused[] =
    "Trigger In/Out and Video Trigger are not allowed with this style camera in X1 Camera Buffer Resolution.";

void EnableItems(HWND dialog, std::initializer_list<int> ids, bool enable) {
  for (const int id : ids) ::EnableWindow(::GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

// The 8 is the size of the texts Xfer holds for these fields, so the two change together. Field
// and spin get the same bounds.
void BindIntField(TWindow* dialog, int id, int spinId, int min, int max) {
  auto* edit = new TIntEdit(dialog, id, spinId, 8);
  edit->SetValidator(new TIntValidator(min, max));
  new TIntSpin(dialog, spinId, 1, min, max, edit);
}

std::uint16_t Check(bool on) { return on ? BF_CHECKED : BF_UNCHECKED; }

// N comes from the array, so a number too long is cut instead of written past the end: 12345678 in
// 8 bytes becomes 1234567.
template <std::size_t N>
void FormatDecimal(char (&text)[N], int value) {
  std::snprintf(text, N, "%d", value);
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(CaptureDialog, TTDialog)
  EV_CBN_SELCHANGE(kTriggerType, EvSelectTriggerType),
  EV_BN_CLICKED(kAverage, EvAverage),
  EV_BN_CLICKED(kResults, EvResults),
END_RESPONSE_TABLE;
// clang-format on

CaptureDialog::CaptureDialog(TWindow* parent, TConfig* config, TResId resourceId, TModule* module)
    : TTDialog(parent, config, resourceId, module) {
  // The order here is the layout of CaptureDialogXfer: a control added or moved needs the same
  // change there. Spins take no place in it. A constructor cannot return a failure, so BuildFailed
  // carries it to SetupWindow, which cancels the dialog.
  try {
    auto* gain = new TDblEdit(this, kGain, kGainSpin, 16, 2);
    gain->SetValidator(new TDoubleValidator(kGainMin, kGainMax));
    new TDblSpin(this, kGainSpin, kGainStep, kGainMin, kGainMax, gain, true);
    new TComboBox(this, kCaptureShutter);
    TriggerType = new TComboBox(this, kTriggerType);
    new TComboBox(this, kTriggerOut);
    new TCheckBox(this, kDelay);
    Polarity = new TComboBox(this, kPolarity);
    BindIntField(this, kInterval, kIntervalSpin, kIntervalMin, kIntervalMax);
    new TCheckBox(this, kAverage);
    BindIntField(this, kAverageFrames, kAverageSpin, kFramesMin, kFramesMax);
    new TCheckBox(this, kResults);
    BindIntField(this, kResultsFrames, kResultsSpin, kFramesMin, kFramesMax);
  } catch (const std::bad_alloc&) {
    BuildFailed = true;
    ::MessageBox(nullptr, kCaptureOutOfMemory, kCaptureCaption, MB_OK | MB_ICONSTOP);
  }
}

CaptureDialog::~CaptureDialog() { Destroy(IDCANCEL); }

// The buffer is attached only during the call, so a transfer made by the base class at another
// time does not touch Xfer.
void CaptureDialog::Transfer(TTransferDirection direction) {
  SetTransferBuffer(&Xfer);
  TransferData(direction);
  SetTransferBuffer(nullptr);
}

void CaptureDialog::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  Camera = Config->GetCamera();
  Capture = Config->GetCapture();
  const CameraSpecialStruct special = Config->GetCameraSpecial();
  const int input = std::clamp(static_cast<int>(Capture.CameraInput), 0, 3);

  std::snprintf(Xfer.VideoGain, sizeof Xfer.VideoGain, "%.2f", +Capture.CameraGainEffect[input]);
  Xfer.Shutter.Clear();
  // With the shutter off the entries are empty but still one per label, so the stored index keeps
  // its place. A label is read up to 15 characters, even without a terminator.
  for (const auto& label : special.ShutterLabels)
    Xfer.Shutter.AddString(special.Shutter ? (std::string(label, strnlen(label, 15)) + " ").c_str() : "");
  Xfer.Shutter.Select(Capture.CameraShutter[input]);

  Xfer.TriggerType.Clear();
  for (const char* type : {"CW", "Trigger Out", "Video Trigger"}) Xfer.TriggerType.AddString(type);
  // The list index is stored as the trigger type, so Trigger In has to stay last: a line transfer
  // camera goes without it, and a stored type that would then point past the list falls back to
  // free running.
  if (special.TransferMode != morvane::transfer_mode::kLine)
    Xfer.TriggerType.AddString("Trigger In");
  else if (Capture.TriggerType >= grabber_wire::kTriggerIn)
    Capture.TriggerType = grabber_wire::kTriggerFreeRunning;
  Xfer.TriggerType.Select(Capture.TriggerType);

  Xfer.TriggerOut.Clear();
  Xfer.TriggerOut.AddString("While Running");
  Xfer.TriggerOut.AddString("Always");
  Xfer.TriggerOut.Select(Capture.TriggerOutAlways ? 1 : 0);
  Xfer.TriggerOutDelay = Check(Capture.TriggerOutDelay);
  Xfer.Polarity.Clear();
  Xfer.Polarity.AddString("Negative");
  Xfer.Polarity.AddString("Positive");
  Xfer.Polarity.Select(Capture.TriggerPolarity ? 1 : 0);
  FormatDecimal(Xfer.Interval, Capture.TriggerInterval);
  Xfer.Average = Check(Capture.Average);
  FormatDecimal(Xfer.AverageFrames, Capture.AverageFrames);
  Xfer.Results = Check(Capture.Results);
  FormatDecimal(Xfer.ResultsFrames, Capture.ResultsFrames);

  // The handlers below read the controls, so the transfer comes first; DisableRunning comes last
  // because they would enable items again.
  Transfer(tdSetData);
  EnableItems(GetHandle(), {kShutterLabel, kCaptureShutter}, special.Shutter);
  EvSelectTriggerType();
  EvAverage();
  EvResults();
  if (Config->GetRunning() || Config->GetWaitMove()) DisableRunning();
}

// SetupWindow calls this too. With a frame transfer camera at resolution 0, a type above free
// running is refused and the list goes back to Capture.TriggerType; the greying then follows that
// type. Going from CW to Trigger Out there shows the message, selects CW again and leaves the
// output fields grey.
void CaptureDialog::EvSelectTriggerType() {
  EnableItems(GetHandle(), {kTriggerTypeLabel, kTriggerType}, true);
  if (TriggerType->GetSelIndex() > grabber_wire::kTriggerFreeRunning &&
      Config->GetCameraSpecial().TransferMode == morvane::transfer_mode::kFrame && Camera.Resolution == 0) {
    ::MessageBox(nullptr, kTriggerRefused, "", MB_OK | MB_ICONSTOP);
    TriggerType->SetSelIndex(Capture.TriggerType);
  }
  if (TriggerType->GetSelIndex() >= 0) Capture.TriggerType = TriggerType->GetSelIndex();
  const int type = Capture.TriggerType;
  const bool out = type == grabber_wire::kTriggerOut || type == grabber_wire::kTriggerVideo;
  EnableItems(GetHandle(), {kTriggerOutLabel, kTriggerOut, kDelay, kIntervalLabel, kInterval, kIntervalSpin}, out);
  // Output and video triggers show Positive in a greyed list, and closing stores that.
  if (out) Polarity->SetSelIndex(1);
  EnableItems(GetHandle(), {kPolarityLabel, kPolarity}, type == grabber_wire::kTriggerIn);
}

void CaptureDialog::EvAverage() {
  EnableItems(GetHandle(), {kAverageLabel, kAverageFrames, kAverageSpin},
              IsDlgButtonChecked(GetHandle(), kAverage) != 0);
}

void CaptureDialog::EvResults() {
  EnableItems(GetHandle(), {kResultsLabel, kResultsFrames, kResultsSpin},
              IsDlgButtonChecked(GetHandle(), kResults) != 0);
}

void CaptureDialog::DisableRunning() {
  EnableItems(GetHandle(),
              {kGain, kGainSpin, kCaptureShutter, kTriggerType, kTriggerOut, kPolarity, kInterval, kIntervalSpin,
               kAverage, kResults, kAverageFrames, kAverageSpin, kResultsFrames, kResultsSpin},
              false);
}

// A refusal by CanClose leaves the dialog open with nothing stored. During a run the window is
// only destroyed, and the records stay as they were.
void CaptureDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  if (!Config->GetRunning()) {
    Transfer(tdGetData);
    const int input = std::clamp(static_cast<int>(Capture.CameraInput), 0, 3);
    const double factor = std::strtod(Xfer.VideoGain, nullptr);
    const MiscStruct misc = Config->GetMisc();
    // Factor and board value are stored as a pair, for this input only: factor 2.2 with board
    // values 50 and 350 gives 50 + 120 = 170.
    Capture.CameraGainEffect[input] = factor;
    Capture.CameraGain[input] = camera_dialogs::BoardGain(factor, misc.CameraGain1, misc.CameraGain4);
    if (Xfer.Shutter.GetSelIndex() >= 0) Capture.CameraShutter[input] = Xfer.Shutter.GetSelIndex();
    if (Xfer.TriggerType.GetSelIndex() >= 0) Capture.TriggerType = Xfer.TriggerType.GetSelIndex();
    // A list without a selection gives a negative index and so counts as its first entry, While
    // Running here and Negative below.
    Capture.TriggerOutAlways = Xfer.TriggerOut.GetSelIndex() > 0;
    Capture.TriggerOutDelay = Xfer.TriggerOutDelay != BF_UNCHECKED;
    Capture.TriggerPolarity = Xfer.Polarity.GetSelIndex() > 0;
    Capture.TriggerInterval = std::atoi(Xfer.Interval);
    Capture.Average = Xfer.Average != BF_UNCHECKED;
    Capture.AverageFrames = std::atoi(Xfer.AverageFrames);
    Capture.Results = Xfer.Results != BF_UNCHECKED;
    Capture.ResultsFrames = std::atoi(Xfer.ResultsFrames);
    Config->SetCapture(Capture);
    Config->SetCamera(Camera, false);
  }
  Destroy(retVal);
}
