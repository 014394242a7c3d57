// The results log: the frame line, the M2 results line and the run
// statistics lines. Each line, with its header when one is due, is built in
// memory and written with one checked write, so a line counts as logged only
// when all of it reached the file.
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/output/logging.h"
#include "morvane/records/messages.h"
#include "morvane/results/result_rows.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

namespace {

// Writes `text` whole; false with the last error set otherwise.
bool WriteAll(HANDLE file, const std::string& text) {
  // WriteFile can report success and still have written fewer bytes than asked, so the count is
  // compared with the text's size as well.
  DWORD written = 0;
  if (!::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return false;
  if (written == text.size()) return true;
  // A short write that reports success sets no error of its own. The callers return
  // GetLastError(), and a 0 from there would read as a logged line.
  SetLastError(ERROR_DISK_FULL);
  return false;
}

}  // namespace

// Points `lists` at the results window's own arrays; no text is copied here. Returns false and
// leaves `lists` untouched when the window set in the config is null or is not a ResultRows.
bool TLogging::ResultsLists(morvane::output::ResultLists& lists) const {
  const auto* rows = dynamic_cast<const morvane::ResultRows*>(Config->GetResultsWin());
  if (!rows) return false;
  lists.labels = rows->GetLabelsList();
  lists.values = rows->GetValuesList();
  lists.units = rows->GetUnitsList();
  lists.stats = rows->GetValuesStatList();
  return true;
}

// Sets `frame` even when it is not valid. The header then stays all zero, as it does when the
// buffer has no info for the frame.
ZEVHeader TLogging::StatusBarFrameHeader(int& frame) const {
  frame = Config->GetCurrentFrame();
  ZEVHeader header{};
  if (FrameBuffer->ValidFrame(frame)) {
    if (const ZEVHeader* info = FrameBuffer->GetInfo(frame)) header = *info;
  }
  return header;
}

HANDLE TLogging::OpenResultsLog() const {
  // Until a line has been written whole, CREATE_ALWAYS empties an existing file; after that the
  // log is opened as it is and extended. Share mode 0 keeps others from opening it meanwhile.
  HANDLE file = CreateFile(Logging.ResultsFileName, GENERIC_WRITE, 0, nullptr,
                           ResultsLogAppend ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  // INVALID_SET_FILE_POINTER can also be the low half of a real position, so only a nonzero last
  // error makes it a failure.
  if (ResultsLogAppend && SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != 0) {
    // CloseHandle may change the last error, so the code is saved before it and put back for the
    // caller.
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// Returns 0 or the system error code. The header and append flags change only after a whole write,
// so a failed line leaves its header due for the next call.
int TLogging::LogResults() {
  HANDLE file = OpenResultsLog();
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  morvane::output::ResultLists lists;
  // Without result rows the labels point at one empty text instead of nothing.
  static const char kNoRows[1][morvane::output::kListText] = {};
  if (!ResultsLists(lists)) lists.labels = kNoRows;
  const bool header = Logging.ResultsFormat == morvane::output::kSpreadsheetLayout && SpreadSheetHeaderFrame;
  int frame = 0;
  const ZEVHeader info = StatusBarFrameHeader(frame);
  std::string text = header ? morvane::output::FrameHeaderLine(lists) : std::string();
  text += morvane::output::FrameLine(lists, info, Logging.ResultsFormat);
  if (!WriteAll(file, text)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return static_cast<int>(error);
  }
  if (header) SpreadSheetHeaderFrame = false;
  ResultsLogAppend = true;
  CloseHandle(file);
  // Sent after the handle is closed, so a receiver can open the file.
  Post(morvane::kResultsLogged, frame);
  return 0;
}

// Works like LogResults, but has its own header flag and posts no message.
int TLogging::WriteM2Results() {
  HANDLE file = OpenResultsLog();
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  morvane::output::ResultLists lists;
  static const char kNoRows[1][morvane::output::kListText] = {};
  if (!ResultsLists(lists)) lists.labels = kNoRows;
  const bool header = Logging.ResultsFormat == morvane::output::kSpreadsheetLayout && SpreadSheetHeaderM2;
  int frame = 0;
  const ZEVHeader info = StatusBarFrameHeader(frame);
  std::string text = header ? morvane::output::M2HeaderLine(lists) : std::string();
  text += morvane::output::M2Line(lists, info, Logging.ResultsFormat);
  if (!WriteAll(file, text)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return static_cast<int>(error);
  }
  if (header) SpreadSheetHeaderM2 = false;
  ResultsLogAppend = true;
  CloseHandle(file);
  return 0;
}

void TLogging::LogStatisticsResults() {
  // The caller expects no answer: a file that cannot be written is left as
  // it is and nobody is told.
  HANDLE file = OpenResultsLog();
  if (file == INVALID_HANDLE_VALUE) return;
  morvane::output::ResultLists lists;
  static const char kNoRows[1][morvane::output::kListText] = {};
  if (!ResultsLists(lists)) lists.labels = kNoRows;
  std::string text;
  // No flag is kept for this header: in the spreadsheet layout it precedes each statistics line.
  if (Logging.ResultsFormat == morvane::output::kSpreadsheetLayout) {
    text = morvane::output::StatisticsHeaderLine(lists);
  }
  text += morvane::output::StatisticsLine(lists);
  if (WriteAll(file, text)) ResultsLogAppend = true;
  CloseHandle(file);
}
