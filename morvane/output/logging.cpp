/*
 * Takes one frame at a time through logging, driven by notifications. LogDataMsg stores the frame
 * number, LogResultsMsg filters and counts the frame and writes its data and results, and
 * CcDisplayDone exports it once it has been displayed. LogFrameNumber links these steps, with 0
 * meaning that no frame is pending, so the number must arrive before the other two messages. The
 * handlers work on copies of the settings, which CcUpdateConfig refreshes. A log that fails goes
 * through SwitchOff, which also stops the run.
 */
#include "morvane/output/logging.h"

#include <cstring>

#include "morvane/config/config.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/frame_store/frame.h"
#include "morvane/records/messages.h"
#include "platform/ui/message_box.h"
#include "platform/win/error_text.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/post.h"
#include "platform/win/send.h"

namespace {

// The stop command, sent or posted to the MDI client as a menu command.
constexpr UINT kStopCommand = morvane::CM_RUNSTOPPED;

// Compares like strings, case-sensitively, up to the first terminator but never beyond `size`, so
// a field filled to its end is not overrun.
bool Same(const char* a, const char* b, std::size_t size) { return strncmp(a, b, size) == 0; }

// The data and results logs are files of their own: a path that names none
// (a folder, or only the extension the settings gave it, ".RLG") would write a
// hidden file, so it is a bad path. Export logging numbers its files, which
// always gives them names.
bool NamesALogFile(const char* path) { return !morvane::HasNoName(path); }

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TLogging, TEventHandler)
  EV_MESSAGE(morvane::kDisplayDone, CcDisplayDone),
  EV_MESSAGE(morvane::kLogFrameData, LogDataMsg),
  EV_MESSAGE(morvane::kLogResults, LogResultsMsg),
  EV_MESSAGE(morvane::kApertureChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kCaptureChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kComputationsChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kLoggingChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kLogRunStarted, RunStop),
  EV_MESSAGE(morvane::kLogRunStopped, RunStop),
END_RESPONSE_TABLE;
// clang-format on

TLogging::TLogging(TConfig* config, morvane::FrameBufferServices* frameBuffer)
    : Config(config),
      FrameBuffer(frameBuffer),
      Capture(config->GetCapture()),
      Comp(config->GetComputations()),
      Logging(config->GetLogging()) {}

TLogging::~TLogging() = default;

// Both headers are marked together, since frame lines and M2 lines have different columns and
// track their headers separately.
void TLogging::SetSpreadSheetHeader() {
  SpreadSheetHeaderFrame = true;
  SpreadSheetHeaderM2 = true;
}

bool TLogging::CheckLoggingPath(const char* path) {
  // The name is never a pattern: an illegal character refuses it before the
  // file system is asked, and the exact path is what is looked up.
  if (morvane::HasIllegalNameCharacter(path)) return false;
  // Only a missing folder or a malformed path counts as bad. A file that does not exist yet
  // passes, because the write creates it, and other errors such as a denied access also pass here
  // and are left for the write itself to meet.
  if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) return true;
  switch (GetLastError()) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
      return false;
    default:
      return true;
  }
}

// The message number also travels as wParam, the place where CcUpdateConfig and RunStop read which
// of their messages has arrived. Without a client nothing is posted.
void TLogging::Post(UINT msg, LPARAM lParam) const {
  if (morvane::MDIClientServices* client = Config->GetClient()) PostMessage(client->ClientHandle(), msg, msg, lParam);
}

// Posted rather than sent, so the handler that reaches the frame limit finishes writing its last
// frame before the stop command is processed. SwitchOff sends the same command because there the
// run must end first.
void TLogging::PostStop() const {
  if (morvane::MDIClientServices* client = Config->GetClient()) {
    PostMessage(client->ClientHandle(), WM_COMMAND, kStopCommand, 0);
  }
}

void TLogging::Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
  if (morvane::MDIClientServices* client = Config->GetClient())
    SendMessage(client->ClientHandle(), msg, wParam, lParam);
}

LRESULT TLogging::LogDataMsg(WPARAM, LPARAM frame) {
  LogFrameNumber = static_cast<std::int32_t>(frame);
  return 0;
}

LRESULT TLogging::LogResultsMsg(WPARAM, LPARAM) {
  if (LogFrameNumber == 0) return 0;

  // Pass/fail filter.
  const std::int32_t filter = Logging.PassFailFilter;
  // The filter applies only while pass/fail testing is on. A flag of 1 means passed and -1 failed,
  // so a frame with flag 0 is dropped by either filter.
  if (Config->GetPassFail().PassFail &&
      (filter == morvane::pass_fail_filter::kPassed || filter == morvane::pass_fail_filter::kFailed)) {
    const std::int32_t flag = Config->GetPassFailFlag().PassFail;
    if ((filter == morvane::pass_fail_filter::kPassed && flag != 1) ||
        (filter == morvane::pass_fail_filter::kFailed && flag != -1)) {
      // A filtered frame is still announced as dealt with, although nothing was written for it.
      if (Logging.ResultsLogging == morvane::logging_mode::kOn) Post(morvane::kResultsLogged, LogFrameNumber);
      if (Logging.DataLogging == morvane::logging_mode::kOn || Logging.ExportLogging == morvane::logging_mode::kOn)
        Post(morvane::kFrameDataLogged, LogFrameNumber);
      // Clearing the number keeps CcDisplayDone from exporting the frame that was just filtered
      // out.
      LogFrameNumber = 0;
      return 0;
    }
  }

  // Frame-count limit.
  const bool counted =
      Capture.CaptureMethod != morvane::capture_method::kBlock &&
      !(Capture.CaptureMethod == morvane::capture_method::kOffline && Capture.PostNumber != 0) &&
      (Logging.DataLogging != morvane::logging_mode::kOff || Logging.ResultsLogging != morvane::logging_mode::kOff ||
       Logging.ExportLogging != morvane::logging_mode::kOff) &&
      Logging.LoggingMethod == morvane::logging_method::kFrameCount;
  if (counted) {
    if (NumberFrames <= 0) return 0;
    // With a limit of 3 the third frame brings the count to 0 and posts the stop, yet is still
    // written below. Frames rejected by the pass/fail filter returned earlier and do not use up
    // the limit.
    if (--NumberFrames <= 0) {
      PostStop();
      Post(morvane::kLoggingRunEnded, 0);
    }
  }

  if (Logging.DataLogging == morvane::logging_mode::kOn) {
    if (!NamesALogFile(Logging.DataFileName) || !CheckLoggingPath(Logging.DataFileName)) {
      // A bad path costs only this log, and the results log below still gets its turn. After a
      // failed write the handler returns instead, so no results line follows for this frame.
      SwitchOff(Log::kData, 0, true);
    } else if (const int error = LogData(LogFrameNumber); error != 0) {
      SwitchOff(Log::kData, error, false);
      return 0;
    }
  }
  if (Logging.ResultsLogging == morvane::logging_mode::kOn) {
    if (!NamesALogFile(Logging.ResultsFileName) || !CheckLoggingPath(Logging.ResultsFileName)) {
      SwitchOff(Log::kResults, 0, true);
    } else if (const int error = LogResults(); error != 0) {
      SwitchOff(Log::kResults, error, false);
      return 0;
    }
  }
  // With export logging on, the number must survive this handler, because CcDisplayDone needs it
  // to find the frame to export.
  if (Logging.ExportLogging != morvane::logging_mode::kOn) LogFrameNumber = 0;
  return 0;
}

LRESULT TLogging::CcDisplayDone(WPARAM, LPARAM) {
  if (Exporting || LogFrameNumber == 0 || Logging.ExportLogging != morvane::logging_mode::kOn) return 0;
  if (!CheckLoggingPath(Logging.ExportFileName)) {
    SwitchOff(Log::kExport, 0, true);
    return 0;
  }
  // Set around the whole of LogExport, so a display notification that arrives while it runs
  // returns at the check above.
  Exporting = true;
  const int error = LogExport(LogFrameNumber);
  Exporting = false;
  if (error != 0) SwitchOff(Log::kExport, error, false);
  return 0;
}

LRESULT TLogging::CcUpdateConfig(WPARAM msg, LPARAM) {
  const LoggingStruct logging = Config->GetLogging();
  switch (static_cast<UINT>(msg)) {
    case morvane::kCaptureChanged: {
      const CaptureStruct capture = Config->GetCapture();
      // Only the change to offline counts, which is why the new record is compared with the old
      // copy before replacing it. Later capture changes within offline mode leave the append flag
      // alone, so frames already written are kept.
      if (capture.CaptureMethod != Capture.CaptureMethod &&
          capture.CaptureMethod == morvane::capture_method::kOffline && capture.PostFile &&
          Same(capture.PostFileName, logging.DataFileName, sizeof logging.DataFileName)) {
        DataLogAppend = false;  // the post-processed frames replace the file's content
      }
      Capture = capture;
      break;
    }
    case morvane::kComputationsChanged:
      Comp = Config->GetComputations();
      break;
    case morvane::kLoggingChanged:
      // File numbering restarts only when export logging goes from off to another mode; editing
      // other logging settings in mid-run keeps the count.
      if (Logging.ExportLogging == morvane::logging_mode::kOff && logging.ExportLogging != morvane::logging_mode::kOff)
        ExportCount = 0;
      break;
    default:
      break;
  }
  // Refreshed for each of the messages handled here, and last, because the cases above compare the
  // old copy with the new one.
  Logging = logging;
  return 0;
}

LRESULT TLogging::RunStop(WPARAM msg, LPARAM) {
  if (static_cast<UINT>(msg) == morvane::kLogRunStarted) {
    // The limit is loaded at the start of a run, so a changed setting takes effect with the next
    // run and not in the current one.
    NumberFrames = Logging.NumberFrames;
    return 0;
  }
  // The statistics cover the run as a whole and are therefore written at its stop, not with each
  // frame.
  if (Logging.ResultsLogging != morvane::logging_mode::kOff && Comp.Statistics) LogStatisticsResults();
  // When the run wrote its post-processed frames into the data log, the next save starts that file
  // afresh instead of adding to them.
  if (Capture.CaptureMethod == morvane::capture_method::kOffline && Capture.PostFile &&
      Same(Capture.PostFileName, Logging.DataFileName, sizeof Logging.DataFileName)) {
    DataLogAppend = false;
  }
  return 0;
}

// The mode is changed in the local copy first and the whole record is then handed to the
// configuration, so both agree before the stop command and the message box let other handlers run.
void TLogging::SwitchOff(Log log, int error, bool badPath) {
  const char* text = nullptr;
  std::string path;
  switch (log) {
    case Log::kData:
      Logging.DataLogging = morvane::logging_mode::kOff;
      text = "Check Data Logging Path.";
      // The length is bounded by the field, so a name that fills it without a terminator is still
      // copied correctly.
      path.assign(Logging.DataFileName, strnlen(Logging.DataFileName, sizeof Logging.DataFileName));
      break;
    case Log::kResults:
      Logging.ResultsLogging = morvane::logging_mode::kOff;
      text = "Check Results Logging Path.";
      path.assign(Logging.ResultsFileName, strnlen(Logging.ResultsFileName, sizeof Logging.ResultsFileName));
      break;
    case Log::kExport:
      Logging.ExportLogging = morvane::logging_mode::kOff;
      text = "Check Export Logging Path.";
      path.assign(Logging.ExportFileName, strnlen(Logging.ExportFileName, sizeof Logging.ExportFileName));
      break;
  }
  Config->SetLogging(Logging);
  // The run has stopped before the user is told.
  Send(WM_COMMAND, kStopCommand, 0);
  // A negative code such as kNoFrameData matches neither branch: the writer has already told the
  // user, so the log is switched off without a second message.
  if (badPath) {
    Message(text, "Logging Error", MB_OK);
  } else if (error > 0) {
    Message(morvane::SystemErrorText(static_cast<DWORD>(error)), path, MB_OK | MB_ICONSTOP);
  }
}

// A frame that is no longer valid is not an error: nothing is saved, but it is still announced,
// and the log stays on.
int TLogging::LogData(int frame) {
  if (FrameBuffer->ValidFrame(frame)) {
    if (TFrame<short>* target = FrameBuffer->GetFramePtr(frame)) {
      const DWORD error = target->Save(Logging.DataFileName, DataLogAppend);
      if (error != 0) return static_cast<int>(error);
      // Set only after a successful save, so the first frame may replace the file and the
      // following ones are added to it.
      DataLogAppend = true;
    }
  }
  // With export logging on the frame is not finished yet, so it is not announced here.
  if (Logging.ExportLogging != morvane::logging_mode::kOn) Post(morvane::kFrameDataLogged, frame);
  return 0;
}
