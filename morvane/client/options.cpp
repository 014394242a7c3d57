// The Options and factory commands, the password entry (configuration lock
// and factory menu) and the enablers of the File, Options, factory and start
// commands.
#include <openssl/crypto.h>

#include <cctype>
#include <cstring>

#include "morvane/capture/capture.h"
#include "morvane/access/access_codes.h"
#include "morvane/client/mdi_client.h"
#include "morvane/config/run_rule.h"
#include "morvane/access/password_dialog.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/records/commands.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/shell/application.h"
#include "platform/owl/command_enabler.h"

// Only the password entry is handled here. Any other option id is offered to the configuration
// object as a command with zero parameters, and an id that its table does not list is dropped
// silently.
void ZEVPCMDIClient::CmOptions(UINT id) {
  if (!Config) return;
  if (id != morvane::CM_OPTIONSPASSWORD) {
    TEventHandler::TEventInfo info(0, id);
    if (Config->Find(info)) Config->Dispatch(info, 0, 0);
    return;
  }
  char entry[morvane::access::kPasswordBufferSize] = "";
  morvane::access::MakePasswordDialog(this, entry)->Execute();
  // Lower-casing makes the entry case-insensitive. The cast to unsigned char matters because
  // tolower is undefined for negative char values.
  for (char& c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view typed(entry, std::strlen(entry));
  using morvane::access::AccessValue;
  // The factory password is tried first, so an entry that matched both would only toggle the menu.
  // An empty entry matches neither.
  if (!typed.empty() && morvane::access::MatchesAccessValue(AccessValue::kFactoryPassword, typed)) {
    if (DORUVAro* app = GetShellApplication()) app->ToggleFactoryMenu();
  } else if (!typed.empty() && morvane::access::MatchesAccessValue(AccessValue::kLockCode, typed)) {
    // The lock is posted as a request carrying the new state, so nothing has changed yet when this
    // returns. Any state other than kUnlocked counts as locked and asks for kUnlocked.
    PostMessage(morvane::kConfigLock, morvane::kConfigLock,
                Config->GetMisc().ConfigLockOut == morvane::config_lock::kUnlocked ? morvane::config_lock::kLocked
                                                                                   : morvane::config_lock::kUnlocked);
  }
  // OPENSSL_cleanse is used because a plain memset of a buffer about to go out of scope may be
  // optimized away. The view `typed` points into this buffer and is useless afterwards.
  OPENSSL_cleanse(entry, sizeof entry);
}

// Edits a copy of the Misc settings and writes the whole copy back. The new flag value comes from
// the menu mark; the stored flag counts only when the menu lacks the item.
void ZEVPCMDIClient::CmFactory(UINT id) {
  if (!Config) return;
  MiscStruct misc = Config->GetMisc();
  switch (id) {
    case morvane::CM_FACTORYINTGAIN:
      misc.IntGain = ToggleMenuCheck(id, misc.IntGain);
      break;
    case morvane::CM_FACTORYVXDERROR:
      misc.VxDError = ToggleMenuCheck(id, misc.VxDError);
      break;
    case morvane::CM_FACTORYSAVECONFIG:
      misc.SaveConfig = ToggleMenuCheck(id, misc.SaveConfig);
      break;
    case morvane::CM_FACTORYCHOPNEGATIVE:
      misc.ChopNegativePixels = ToggleMenuCheck(id, misc.ChopNegativePixels);
      break;
    case morvane::CM_FACTORYBASELINEOFF:  // baseline off: no mark, no flag
      if (FrameBuffer) FrameBuffer->SetCalibrationFrame(0);
      break;
    default:
      return;
  }
  // Baseline off also gets here and sets the settings back unaltered; an unknown id has already
  // returned.
  Config->SetMisc(misc);
}

void ZEVPCMDIClient::CeMainMenu(TCommandEnabler& ce) {
  if (!Config) {
    ce.Enable(false);
    return;
  }
  // One command both starts and stops, so it is enabled when either is allowed.
  if (ce.GetId() == morvane::CM_RUNSTOP) {
    const bool video = Capture && Capture->GetVideoInput();
    ce.Enable(morvane::StartAllowed(*Config, video) || morvane::StopAllowed(*Config, video));
  } else {
    const M2Struct m2 = Config->GetM2();
    ce.Enable(!morvane::MotorsBusy(*Config) && Config->GetFrameGrabberModel() != 0 && !m2.LiveVideo && !m2.RealTime &&
              !morvane::RunGoing(*Config));
  }
}

void ZEVPCMDIClient::CeFile(TCommandEnabler& ce) {
  if (!Config || !FrameBuffer) {
    ce.Enable(false);
    return;
  }
  const M2Struct m2 = Config->GetM2();
  const CaptureStruct capture = Config->GetCapture();
  const MiscStruct misc = Config->GetMisc();
  // Live video and real-time modes count as busy even when no run is going.
  const bool busy = Config->GetRunning() || m2.RealTime || m2.LiveVideo;
  const bool moving = Config->GetWaitMove();
  const bool locked = misc.ConfigLockOut != morvane::config_lock::kUnlocked;
  const int current = Config->GetCurrentFrame();
  switch (ce.GetId()) {
    case morvane::CM_FILEOPEN:
    case morvane::CM_FILERESTORECONFIG:
      ce.Enable(!moving && !busy && !locked);
      break;
    case morvane::CM_FILESAVEAS:
    case morvane::CM_FILESAVEFROG:
      ce.Enable(!busy && FrameBuffer->ValidFrame(current));
      break;
    case morvane::CM_FILEEXPORTIMAGE:
      ce.Enable(!busy && FrameBuffer->ValidFrame(1));
      break;
    case morvane::CM_FILESAVECONFIGONEXIT:
      ce.Enable(!moving);
      // The mark follows the setting even while the item is disabled.
      ce.SetCheck(misc.SaveConfigOnExit ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
      break;
    case morvane::CM_FILESETREFERENCE: {
      // Stays false for an invalid frame, whose header is never read. A frame stored at 128 x 128
      // whose zoom index now gives 256 x 256 also leaves the command disabled.
      bool sameSize = false;
      if (FrameBuffer->ValidFrame(current)) {
        const ZEVHeader* header = FrameBuffer->GetInfo(current);
        const POINT size = Config->GetCaptureSize(header->Capture.ZoomIndex);
        sameSize = header->Capture.CaptureSize.x == size.x && header->Capture.CaptureSize.y == size.y;
      }
      ce.Enable(!busy && capture.ReferenceSource != morvane::reference_source::kAutoGauss && sameSize);
      break;
    }
    case morvane::CM_FILELOGGING:
    case morvane::CM_FILELOADGAIN:
      ce.Enable(!busy);
      break;
    case morvane::CM_FILEGENERATEGAIN:
    case morvane::CM_FILESAVEGAINAS:
      ce.Enable(!busy && capture.CaptureMethod != morvane::capture_method::kOffline);
      break;
    case morvane::CM_FILEPRINT:
    case morvane::CM_FILEPRINTDLG: {
      const M2ResultsStruct results = Config->GetM2Results();
      // One nonzero axis is enough: x = 1.2 with y = 0 counts as fitted.
      const bool fitted = results.Laser.M2.x != 0.0 || results.Laser.M2.y != 0.0;
      ce.Enable(!busy && fitted && FrameBuffer->ValidFrame(1));
      break;
    }
    case morvane::CM_FILEPRINTERSETUP:
      ce.Enable(!moving);
      break;
    default:  // the 2-D and 3-D view toggles
      ce.Enable(capture.CaptureMethod != morvane::capture_method::kLiveVideo);
      break;
  }
}

// The password entry stays enabled under the lock, since it is what lifts it. The null test must
// precede GetMisc.
void ZEVPCMDIClient::CeOptions(TCommandEnabler& ce) {
  ce.Enable(ce.GetId() == morvane::CM_OPTIONSPASSWORD || !Config ||
            Config->GetMisc().ConfigLockOut == morvane::config_lock::kUnlocked);
}

void ZEVPCMDIClient::CeFactory(TCommandEnabler& ce) { ce.Enable(true); }
