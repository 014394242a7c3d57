/*
 * Shows the M2 record in edit fields and writes it back when the dialog closes with its values
 * accepted. The constructor builds the fields, SetupWindow fills them with text once through a
 * transfer buffer, and CloseWindow reads them back through GetValue. CanClose runs first there,
 * and a false result leaves the record untouched and the dialog open. Offsets are steps in the
 * record and millimetres on screen, and densities are hundredths in the record, so each direction
 * has its own conversion.
 */
#include "morvane/m2/dialogs/advanced.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "morvane/config/config.h"
#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/m2/dialogs/fields.h"
#include "morvane/m2/motor/motor_controller.h"
#include "morvane/records/ranges.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

constexpr int kZFix = 17102, kZLens = 17104, kZCam = 17106;
constexpr int kStepsMM = 17111, kStepRate = 17113, kStepsIndex = 17115, kHomeOffset = 17117;
constexpr int kWheelA = 17120, kWheelASpin = 17130, kWheelB = 17140, kWheelBSpin = 17150;

// Millimetres to motor steps, to the nearest step.
std::int32_t Steps(double mm, std::int32_t stepsMM) {
  // Adding 0.5 before the cut rounds a positive distance: 1.28 mm at 20 steps per mm is 25.6, then
  // 26.1, and gives 26.
  return static_cast<std::int32_t>(std::trunc(mm * stepsMM + 0.5));
}

}  // namespace

M2Advanced::M2Advanced(TWindow* parent, TConfig* config, M2Struct* m2, TResId resourceId, TModule* module)
    : TTDialog(parent, config, resourceId, module), m2(m2) {
  using m2_dialogs::DoubleField;
  using m2_dialogs::IntField;
  const auto& r = M2Range;
  try {
    ZFix = DoubleField(this, kZFix, 16, 2, 1.0, r.ZFix.MIN, r.ZFix.MAX);
    ZLens = DoubleField(this, kZLens, 16, 2, 1.0, r.ZLens.MIN, r.ZLens.MAX);
    ZCam = DoubleField(this, kZCam, 16, 2, 1.0, r.ZCam.MIN, r.ZCam.MAX);
    StepsMM = IntField(this, kStepsMM, 8, 1, r.StepsMM.MIN, r.StepsMM.MAX);
    // The rate is the USB controller's only.
    StepRate = IntField(this, kStepRate, 8, 100, r.StepRate.MIN, r.StepRate.MAX, MotorType() == MotorControllerType1);
    StepsIndex = IntField(this, kStepsIndex, 8, 1, r.StepsIndex.MIN, r.StepsIndex.MAX);
    HomeOffset = IntField(this, kHomeOffset, 8, 1, r.HomeOffset.MIN, r.HomeOffset.MAX);
    for (int wheel = 0; wheel < 2; ++wheel)
      for (int k = 0; k < 8; ++k) {
        // Wheel A's fields get ids 17120 to 17127 with spins 17130 to 17137, wheel B's 17140 to
        // 17147 with spins 17150 to 17157; the template has to use the same ids.
        const int id = (wheel == 0 ? kWheelA : kWheelB) + k;
        // The wheels' spins sit ten ids above their fields.
        auto* edit = new TDblEdit(this, id, id + (kWheelASpin - kWheelA), 16, 2);
        edit->SetValidator(new TDoubleValidator(0.0, 100.0));
        new TDblSpin(this, id + (kWheelASpin - kWheelA), 0.1, 0.0, 100.0, edit, true);
        Wheel[wheel][k] = edit;
      }
  } catch (const std::bad_alloc&) {
    // Fields not reached yet stay null, so SetupWindow checks this flag before it touches any of
    // them.
    BuildFailed = true;
    ::MessageBox(nullptr, m2_dialogs::kControlsFailedText, "Advanced M\xB2 Setup", MB_OK | MB_ICONSTOP);
  }
}

M2Advanced::~M2Advanced() { Destroy(IDCANCEL); }

int M2Advanced::MotorType() const {
  morvane::M2ToolbarServices* toolbar = Config != nullptr ? Config->GetM2Toolbar() : nullptr;
  return toolbar != nullptr ? toolbar->GetMotorXControllerType() : -1;
}

void M2Advanced::SetupWindow() {
  TTDialog::SetupWindow();
  if (BuildFailed) {
    // Posted rather than called, so the dialog closes only after its setup has returned.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // A record with 0 steps per mm would divide by zero, so 1 is used. As a double it also keeps the
  // fractions: 250 steps at 100 per mm show as 2.50.
  const double stepsMM = m2->StepsMM != 0 ? m2->StepsMM : 1;
  std::snprintf(xfer.ZFix, sizeof xfer.ZFix, "%.2f", m2->ZFix / stepsMM);
  std::snprintf(xfer.ZLens, sizeof xfer.ZLens, "%.2f", m2->ZLens / stepsMM);
  std::snprintf(xfer.ZCam, sizeof xfer.ZCam, "%.2f", m2->ZCam / stepsMM);
  std::snprintf(xfer.StepsMM, sizeof xfer.StepsMM, "%d", static_cast<int>(m2->StepsMM));
  std::snprintf(xfer.StepRate, sizeof xfer.StepRate, "%d", static_cast<int>(m2->StepRate));
  std::snprintf(xfer.StepsIndex, sizeof xfer.StepsIndex, "%d", static_cast<int>(m2->StepsIndex));
  std::snprintf(xfer.HomeOffset, sizeof xfer.HomeOffset, "%d", static_cast<int>(m2->HomeOffset));
  for (int k = 0; k < 8; ++k) {
    std::snprintf(xfer.WheelA[k], sizeof xfer.WheelA[k], "%.2f", m2->NDTable[0][k] * 0.01);
    std::snprintf(xfer.WheelB[k], sizeof xfer.WheelB[k], "%.2f", m2->NDTable[1][k] * 0.01);
  }
  if (MotorType() == MotorControllerType0) StepRate->EnableWindow(false);
  SetTransferBuffer(&xfer);
  TransferData(tdSetData);
  // The buffer serves this one transfer only; detached, it takes no part in later transfers and
  // does not hold what the user typed.
  SetTransferBuffer(nullptr);
}

bool M2Advanced::CanClose() {
  if (!TTDialog::CanClose()) return false;
  // The scale is the record's, not the one in the StepsMM field, because ZCal is in the record's
  // steps. CloseWindow converts with the same scale, so the total compared here is the one it
  // stores.
  const std::int32_t stepsMM = m2->StepsMM;
  // Summed in 64 bits so that adding three 32-bit step counts cannot overflow.
  const std::int64_t zcal = std::int64_t{Steps(ZFix->GetValue(), stepsMM)} + Steps(ZLens->GetValue(), stepsMM) +
                            Steps(ZCam->GetValue(), stepsMM);
  if (zcal == m2->ZCal && StepRate->GetValue() == m2->StepRate) return true;
  return MessageBox(
             "You have changed one or more of the Z Calibration values.\nZentra must recalibrate the table.  \n"
             "Press OK to continue.",
             "Z Calibration Changed", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

void M2Advanced::CloseWindow(int retVal) {
  if (!CanClose()) return;
  // Taken before the record's StepsMM is replaced below, so all three offsets are converted at the
  // old scale.
  const std::int32_t stepsMM = m2->StepsMM;
  m2->ZFix = Steps(ZFix->GetValue(), stepsMM);
  m2->ZLens = Steps(ZLens->GetValue(), stepsMM);
  m2->ZCam = Steps(ZCam->GetValue(), stepsMM);
  m2->ZCal = m2->ZFix + m2->ZLens + m2->ZCam;
  m2->StepsMM = StepsMM->GetValue();
  m2->StepRate = StepRate->GetValue();
  m2->StepsIndex = StepsIndex->GetValue();
  m2->HomeOffset = HomeOffset->GetValue();
  // The added 0.5 also absorbs binary error: 1.15 x 100 comes out just under 115 and would be cut
  // to 114 without it.
  for (int wheel = 0; wheel < 2; ++wheel)
    for (int k = 0; k < 8; ++k)
      m2->NDTable[wheel][k] = static_cast<std::int32_t>(std::trunc(Wheel[wheel][k]->GetValue() * 100.0 + 0.5));
  Destroy(retVal);
}
