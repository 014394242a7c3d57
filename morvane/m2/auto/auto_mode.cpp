// The automatic run's command: the start of a run with its settings, the
// stop question while one is in progress, the motor controller's error, the
// main window's menu, and the outside M2 client's offers.
#include "morvane/m2/auto/auto_mode.h"

#include "morvane/capture/sequence_menu.h"
#include "morvane/config/config.h"
#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/axes/nd_list.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "morvane/caustic/m2_diag.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "platform/owl/window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"

namespace m2 = morvane::m2;

namespace {

// Shown when HaveM2Result finds a laser M2; otherwise the second text and button set are used,
// which leave out End.
constexpr char kStopWithResult[] =
    "You pressed Stop! on the Menu bar.  \n    Press Abort to abort the run.  \n    Press End to end the run and "
    "attempt M\xB2 computation.  \n    Press Continue to continue.";
constexpr char kStopWithoutResult[] =
    "You pressed Stop! on the Menu bar.  \n    Press Abort to abort the run.  \n    Press Continue to continue.";
constexpr int kStopWithResultButtons = kRsaeEnd | kRsaeAbort | kRsaeContinue;  // 0x8C
constexpr int kStopWithoutResultButtons = kRsaeAbort | kRsaeContinue;          // 0x84

constexpr char kControllerError[] = "There is a problem with the USB Motor Controller.\nThis run will be Aborted.";

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TAutoMode, TMode)
  EV_MESSAGE(m2::kMotorControllerError, CcMotor),
  EV_MESSAGE(m2::kMotorControllerBack, CcMotor),
END_RESPONSE_TABLE;
// clang-format on

TAutoMode::TAutoMode(morvane::MDIClientServices* client, TConfig* config, morvane::VxDCallServices* vxd,
                     TFrameBuffer* framebuffer, TComputations* computations, bool videoinput)
    : TMode(client, config, vxd, framebuffer, computations, videoinput) {}

TAutoMode::~TAutoMode() = default;

// One axis is enough: x = 0.0 and y = 1.2 counts as a result, and only two exact zeros count as
// none.
bool TAutoMode::HaveM2Result() {
  const M2ResultsStruct results = Config->GetM2Results();
  return results.Laser.M2.x != 0.0 || results.Laser.M2.y != 0.0;
}

void TAutoMode::CmRunStop(UINT id) {
  if (!OwnRunCommand(id)) return;
  if (isRunning) {
    // With an outside client connected no question is opened. The run is ended if it has a result
    // to keep, and aborted if not.
    if (OutsideClientConnected()) {
      doException = HaveM2Result() ? m2::kRequestEnd : m2::kRequestAbort;
      return;
    }
    // Read once, so that the text and the buttons of the question agree.
    const bool result = HaveM2Result();
    switch (AskRun(result ? kStopWithResult : kStopWithoutResult,
                   result ? kStopWithResultButtons : kStopWithoutResultButtons)) {
      case m2::kButtonAbort:
        doException = m2::kRequestAbort;
        break;
      case m2::kButtonEnd:
        doException = m2::kRequestEnd;
        break;
      case m2::kButtonRetry:
        doException = m2::kRequestRetry;
        break;
      case m2::kButtonSkip:
        doException = m2::kRequestSkip;
        break;
      default:
        break;  // Continue
    }
    return;
  }
  // A refusal leaves here before anything is changed, so finish below is not needed for it.
  if (!MayBeginRun()) return;

  morvane::EmptyDiag();
  FFirstTimeErrorMinimumLessThanOne = true;
  Run = RunState{};
  // The stored value counts hundredths: 250 becomes 2.5. RunSeries hands it to SetND after each
  // finished run, so it must be taken before the run changes the filter.
  Run.initial_nd = m2::SelectedND(M2).NDValue * 0.01;
  isRunning = true;
  Config->SetRunning(true);
  doException = 0;
  M2Toolbar = Config->GetM2Toolbar();
  if (M2Toolbar) M2Toolbar->EnableTableButtons();
  ShowRunning(true, true);

  // However the run ends, nothing reads it as going afterwards (an outside
  // client asks).
  bool announced = false;
  // Used on both ways out. `announced` is captured by reference and turns true only after
  // AnnounceRun(true), so a failure in BeginSeries announces no end for a start nobody heard of.
  // Clearing doException keeps a late request from reaching the next run.
  const auto finish = [this, &announced] {
    if (announced) AnnounceRun(false);
    isRunning = false;
    doException = 0;
    Config->SetRunning(false);
    ShowRunning(false, false);
    if (M2Toolbar) M2Toolbar->EnableTableButtons();
    AnnounceCurrentFrame();
  };
  try {
    BeginSeries();
    AnnounceRun(true);
    announced = true;

    // A run the user aborts returns normally from here, because OneRun turns xABORT into kAborted.
    // The handler below is for what escapes that.
    RunSeries();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

LRESULT TAutoMode::CcMotor(WPARAM wp, LPARAM) {
  if (wp != m2::kMotorControllerError) return 0;
  if (!isRunning || doException != 0) return 0;
  // Set before the message box, whose own loop can dispatch further messages: a repeated error
  // then finds a request pending and opens no second box.
  doException = m2::kRequestAbort;
  MessageBox(Client ? Client->ClientHandle() : nullptr, kControllerError, "Motor Controller Error", MB_OK);
  return 0;
}

// The Start/Stop text is set even without a main window; only the menu work needs one with a
// handle.
void TAutoMode::ShowRunning(bool running, bool grayInitMotors) {
  morvane::capture::SetRunStopText(Config, running ? morvane::kStopText : morvane::kStartText);
  TWindow* main = Config->GetWindow();
  if (main == nullptr || main->GetHandle() == nullptr) return;
  if (const HMENU menu = main->GetMenu()) {
    // The motors may be initialised again once the run is over.
    EnableMenuItem(menu, m2::kInitMotorsCommand, MF_BYCOMMAND | (grayInitMotors ? MF_GRAYED : MF_ENABLED));
    // Start/Stop stays enabled during a run too, since it is the way to the stop question.
    EnableMenuItem(menu, morvane::CM_RUNSTOP, MF_BYCOMMAND | MF_ENABLED);
  }
  // Changes to items of the menu bar itself show only after a redraw.
  main->DrawMenuBar();
}
