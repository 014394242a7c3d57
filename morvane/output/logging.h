// TLogging: Morvane's logging object. While a run goes on it records the
// frames it is told to log: the data log (each frame appended as a record of
// the frame file format), the results log (one line per frame with the date,
// the time and the values the results window shows, in a spreadsheet or a
// math-program layout) and export logging (each frame in the chosen export
// formats, one numbered file per frame and format). The M2 run modes append
// their M2 results and run statistics lines through it.
//
// The MDI client builds it after the frame store and the computations,
// registers it with the configuration object and offers it every
// notification: kLogFrameData names the frame to log, kLogResults writes its data and
// results, kDisplayDone its export files. It posts kFrameDataLogged when a frame's data (data
// log or export) is dealt with and kResultsLogged when its results line is written.
// A bad path or a failed write switches that log off, stops the run and tells
// the user. Every file is opened, written and closed within one call.
//
// It also holds the writers of the export formats (export_writers.cpp), which
// the frame export uses as well. GUI thread only.
//
//   auto logging = std::make_unique<TLogging>(config, frameBuffer);
//   config->SetLoggingObj(logging.get());
#pragma once

#include <cstdint>
#include <string>

#include "morvane/config/config_services.h"
#include "morvane/output/results_lines.h"
#include "morvane/records/settings_records.h"
#include "platform/owl/event_handler.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/kernel/windef.h"

class TConfig;
class TDialog;
class TGauge;
class TStatic;

namespace morvane {
// A writer's result for a frame that holds no data (already reported).
inline constexpr int kNoFrameData = -2;
}  // namespace morvane

class TLogging : public TEventHandler, public morvane::LoggingServices {
 public:
  TLogging(TConfig* config, morvane::FrameBufferServices* frameBuffer);
  ~TLogging() override;
  TLogging(const TLogging&) = delete;
  TLogging& operator=(const TLogging&) = delete;

  // --- Notifications (each returns 0).
  LRESULT CcDisplayDone(WPARAM msg, LPARAM frame);    // kDisplayDone: export-logs the pending frame
  LRESULT LogDataMsg(WPARAM msg, LPARAM frame);       // kLogFrameData: the frame to log
  LRESULT LogResultsMsg(WPARAM msg, LPARAM frame);    // kLogResults: its data and results
  LRESULT CcUpdateConfig(WPARAM msg, LPARAM lParam);  // settings changed
  LRESULT RunStop(WPARAM msg, LPARAM lParam);         // kLogRunStarted, kLogRunStopped

  // --- What the M2 run modes and the capture object call.
  void SetDataLogAppend(bool append) override { DataLogAppend = append; }
  void SetResultsLogAppend(bool append) override { ResultsLogAppend = append; }
  void SetSpreadSheetHeader() override;
  int NumberFramesLeft() override { return NumberFrames; }
  // Appends the M2 results line (with its header when due); 0 or the system
  // error code.
  int WriteM2Results();
  void LogM2Results() override { WriteM2Results(); }
  // Appends the run statistics lines; nothing is reported when the file
  // cannot be written.
  void LogStatisticsResults() override;

  // --- The frame export (export.cpp): the frames and formats of the export
  // settings, then the M2 plot. `dialog` is the progress window's dialog or
  // null; `Replace` writes over existing files without asking. Every outcome
  // is told in a message box.
  void Export(TDialog* dialog, bool Replace) override;

  // --- The export writers (export_writers.cpp). Each frame writer returns 0,
  // kNoFrameData ("Frame %d contains no data." shown, no file touched) or
  // the system error code of a failed create or write (the file closed).
  int ExportBMP(int frame, const std::string& file);
  int ExportCMA(int frame, const std::string& file) { return ExportASCII(frame, file, true); }
  int ExportSPC(int frame, const std::string& file) { return ExportASCII(frame, file, false); }
  int ExportASCII(int frame, const std::string& file, bool comma);
  int ExportCUR(int frame, const std::string& file);
  int ExportSUM(int frame, const std::string& file);
  int ExportFROG(int frame, const std::string& file);
  // The M2 plot window's bitmap as it stands; 0 or the system error code.
  int ExportPlot(const std::string& file);
  // One write of `count` bytes; on failure shows the system's text of the
  // error captioned with `file` and returns false, the error kept as the
  // last error.
  bool WriteFile(HANDLE handle, const void* data, std::size_t count, const std::string& file);

  // Progress of the frame export; the writers move the gauge when it is set.
  TStatic* ExportFrame = nullptr;
  TStatic* ExportFile = nullptr;
  TGauge* ExportPercent = nullptr;

  // Whether a log path can be used: no illegal character in its name part,
  // and an existing file, or a missing one in an existing folder.
  static bool CheckLoggingPath(const char* path);

  // The state the tests look at.
  int GetLogFrameNumber() const { return LogFrameNumber; }
  int GetExportCount() const { return ExportCount; }
  bool GetDataLogAppend() const { return DataLogAppend; }
  bool GetResultsLogAppend() const { return ResultsLogAppend; }
  const LoggingStruct& GetLoggingCopy() const { return Logging; }

 private:
  // The logs, for switching one off.
  enum class Log { kData, kResults, kExport };
  // What the path check of the frame export found; kFailed has been told.
  enum class PathState { kNew, kExists, kFailed };

  // Whether an existing file may be written, and whether the export goes on.
  enum class ExistingFile { kWrite, kSkip, kEnd };

  PathState CheckExportPath(const std::string& path);
  // The progress dialog's frame, file and gauge controls (none without it).
  void FindExportControls(TDialog* dialog);
  // The frame number and the path in the progress dialog, painted at once.
  void ShowExportProgress(TDialog* dialog, const char* frame, const std::string& path);
  // What to do with an export file that exists: without the dialog the
  // export ends; "Overwrite" sets `replace` for the files after it.
  ExistingFile AskAboutExisting(TDialog* dialog, const std::string& path, bool& replace);

  int LogData(int frame);
  int LogExport(int frame);
  int LogResults();
  // Switches `log` off in the settings, stops the run and tells the user:
  // `error` 0 for a bad path, else the system code of a failed write
  // (nothing more is shown for a code of 0 or below from a writer).
  void SwitchOff(Log log, int error, bool badPath);
  // The results window's four lists; false without a results window.
  bool ResultsLists(morvane::output::ResultLists& lists) const;
  // The header of the frame the status bar shows (a zero one when invalid).
  ZEVHeader StatusBarFrameHeader(int& frame) const;
  // Opens the results log for one write: appended to with ResultsLogAppend,
  // else replaced. Invalid handle with the last error set on failure.
  HANDLE OpenResultsLog() const;
  // Posts (msg, msg, lParam) to the MDI client.
  void Post(UINT msg, LPARAM lParam) const;
  // Posts the stop command to the MDI client.
  void PostStop() const;
  void Send(UINT msg, WPARAM wParam, LPARAM lParam) const;
  void SetGauge(int value);
  // The 8-bit bitmap file of a surface whose rows run top-down.
  int WriteBitmap(const std::string& file, std::int32_t width, std::uint32_t stride, std::uint32_t rows,
                  const RGBQUAD* colors, const unsigned char* bits);
  // "Frame %d contains no data." captioned with the file path.
  int NoData(int frame, const std::string& file);
  int Message(const std::string& text, const std::string& caption, UINT flags) const;

  TConfig* Config;
  morvane::FrameBufferServices* FrameBuffer;
  CaptureStruct Capture{};
  ComputationsStruct Comp{};
  LoggingStruct Logging{};
  bool DataLogAppend = false;
  std::int32_t LogFrameNumber = 0;
  std::int32_t NumberFrames = 0;
  bool ResultsLogAppend = false;
  bool SpreadSheetHeaderFrame = true;
  bool SpreadSheetHeaderM2 = true;
  std::int32_t ExportCount = 0;
  // Set while a frame's export files are written: the beam window's repaint
  // posts kDisplayDone again, and the pumped notification must not start a second
  // export of the same frame.
  bool Exporting = false;

  DECLARE_RESPONSE_TABLE(TLogging);
};
