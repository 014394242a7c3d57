// Export logging: each logged frame in the chosen export formats, one
// numbered file per frame and format.
#include <cstring>

#include "morvane/output/file_names.h"
#include "morvane/output/logging.h"
#include "morvane/records/messages.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

// A frame that is not valid writes no file and uses up no number, yet it is still reported as
// logged and returns 0. A failing format returns at once, before the message is posted, and the
// formats after it are not tried.
int TLogging::LogExport(int frame) {
  if (FrameBuffer->ValidFrame(frame)) {
    ExportPercent = nullptr;  // no progress while a run logs
    struct Format {
      bool on;
      int code;
      int (TLogging::*writer)(int, const std::string&);
    };
    const Format formats[] = {
        {Logging.BMP, morvane::output::kExportBMP, &TLogging::ExportBMP},
        {Logging.AsciiComma, morvane::output::kExportCMA, &TLogging::ExportCMA},
        {Logging.AsciiSpace, morvane::output::kExportSPC, &TLogging::ExportSPC},
        {Logging.CursorData, morvane::output::kExportCUR, &TLogging::ExportCUR},
        {Logging.ColumnRowSum, morvane::output::kExportSUM, &TLogging::ExportSUM},
    };
    const std::string base(Logging.ExportFileName, strnlen(Logging.ExportFileName, sizeof Logging.ExportFileName));
    for (const Format& format : formats) {
      if (!format.on) continue;
      const std::string name = morvane::output::MakeFileName(base, format.code, ExportCount, true);
      // Existing files are not asked about during a run; the writers simply create them anew.
      if (morvane::output::PathTooLong(name)) return ERROR_FILENAME_EXCED_RANGE;
      if (const int error = (this->*format.writer)(frame, name); error != 0) return error;
    }
    // Advanced only after every chosen format succeeded, so all files of one frame share a number
    // and a failed frame leaves the count unchanged.
    ++ExportCount;
  }
  LogFrameNumber = 0;
  Post(morvane::kFrameDataLogged, frame);
  return 0;
}
