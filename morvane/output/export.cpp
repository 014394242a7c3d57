// The frame export: the stored frames the export settings name, one file per
// frame and format, then the M2 plot; every path checked and every existing
// file asked about before it is written.
#include <cstdio>
#include <cstring>
#include <string>

#include "morvane/config/config.h"
#include "morvane/controls/dialogs.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/output/export_image.h"
#include "morvane/output/file_names.h"
#include "morvane/output/logging.h"
#include "platform/owl/application.h"
#include "platform/owl/dialog.h"
#include "platform/owl/gauge.h"
#include "platform/owl/static.h"
#include "platform/ui/message_box.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

// Each kFailed return comes after a message to the user, so the caller only has to stop. The order
// matters: a name with a refused character never reaches the file system, and an overlong one gets
// the system's own error text instead of one of the refusals below.
TLogging::PathState TLogging::CheckExportPath(const std::string& path) {
  // The name is never a pattern: the nine characters are refused before the
  // file system is asked, and the exact path is looked up.
  const char* refusal = nullptr;
  if (morvane::HasIllegalNameCharacter(path)) {
    refusal = "File name contains illegal characters.";
  } else if (morvane::output::PathTooLong(path)) {
    Message(morvane::SystemErrorText(ERROR_FILENAME_EXCED_RANGE), path, MB_OK | MB_ICONSTOP);
    return PathState::kFailed;
  } else if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return PathState::kExists;
  } else {
    // GetFileAttributes has just failed, and its error code must be read before another system
    // call can replace it. Only ERROR_FILE_NOT_FOUND lets the export go on: the directory is there
    // and the name in it is free.
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
        return PathState::kNew;
      case ERROR_PATH_NOT_FOUND:
        refusal = "Directory path does not exist.";
        break;
      case ERROR_BAD_PATHNAME:
        refusal = "Error in directory path or file name.";
        break;
      default:
        refusal = "File error.";
        break;
    }
  }
  Message(refusal, path, MB_OK | MB_ICONSTOP);
  return PathState::kFailed;
}

// Without a dialog this does nothing, so Export calls it in both cases. A dialog that lacks one of
// the text controls is still repainted.
void TLogging::ShowExportProgress(TDialog* dialog, const char* frame, const std::string& path) {
  if (!dialog) return;
  if (ExportFrame) ExportFrame->SetText(frame);
  if (ExportFile) ExportFile->SetText(path.c_str());
  // The message loop does not run while the export goes on.
  if (dialog->GetHandle()) {
    dialog->Invalidate(true);
    dialog->UpdateWindow();
  }
}

// A child that is missing or of another class gives null through dynamic_cast, and the users of
// these pointers test for that. Without a dialog only the gauge pointer needs clearing, because
// SetGauge looks at nothing else, while ShowExportProgress returns before it reaches the two
// texts.
void TLogging::FindExportControls(TDialog* dialog) {
  if (dialog) {
    ExportFrame = dynamic_cast<TStatic*>(dialog->ChildWithId(morvane::output::kExportFrameText));
    ExportFile = dynamic_cast<TStatic*>(dialog->ChildWithId(morvane::output::kExportFileText));
    ExportPercent = dynamic_cast<TGauge*>(dialog->ChildWithId(morvane::output::kExportGauge));
  } else {
    ExportPercent = nullptr;
  }
}

// Once `replace` is set, existing files are written over without a question. It is a reference to
// the caller's flag, so the overwrite button answers for the rest of that export, whereas IDOK and
// the append button answer for this file alone. Without a dialog nobody is asked and the export
// ends; any other way out of the question ends it too.
TLogging::ExistingFile TLogging::AskAboutExisting(TDialog* dialog, const std::string& path, bool& replace) {
  if (replace) return ExistingFile::kWrite;
  if (!dialog) {
    Message("Export file exists and Replace=false", path, MB_OK | MB_ICONSTOP);
    return ExistingFile::kEnd;
  }
  TApplication* app = GetApplicationObject();
  TOverWriteDialog ask(path.c_str(), app ? app->GetMainWindow() : nullptr);
  switch (ask.Execute()) {
    case IDOK:
    case kAppendButton:
      return ExistingFile::kWrite;
    case kOverwriteButton:
      replace = true;
      return ExistingFile::kWrite;
    case kNoButton:
      return ExistingFile::kSkip;
    default:
      return ExistingFile::kEnd;
  }
}

// Writes all frames of one format before starting the next, and stops at the first failure,
// leaving the files already written in place. Replace is a by-value copy that AskAboutExisting may
// turn on, which then holds for the later formats and the plot but not for the next call.
void TLogging::Export(TDialog* dialog, bool Replace) {
  const ExportStruct settings = Config->GetExport();
  struct Format {
    bool on;
    int code;
    int (TLogging::*writer)(int, const std::string&);
  };
  // ExportData switches all the frame formats together; the plot at the end depends on ExportPlot
  // alone.
  const bool data = settings.ExportData;
  const Format formats[] = {
      {data && settings.BMP, morvane::output::kExportBMP, &TLogging::ExportBMP},
      {data && settings.FROG, morvane::output::kExportFROG, &TLogging::ExportFROG},
      {data && settings.AsciiComma, morvane::output::kExportCMA, &TLogging::ExportCMA},
      {data && settings.AsciiSpace, morvane::output::kExportSPC, &TLogging::ExportSPC},
      {data && settings.CursorData, morvane::output::kExportCUR, &TLogging::ExportCUR},
      {data && settings.ColumnRowSum, morvane::output::kExportSUM, &TLogging::ExportSUM},
  };
  // A NumberFrames of zero stands for as many frames as Config allows.
  const int count = settings.NumberFrames != 0 ? settings.NumberFrames : Config->GetMaxNumberFrames();
  const bool multi = count > 1;
  // strnlen bounds the read, so a name that fills the whole array without a terminating zero is
  // still taken correctly.
  const std::string base(settings.ExportFileName, strnlen(settings.ExportFileName, sizeof settings.ExportFileName));

  FindExportControls(dialog);
  // The controls belong to the progress window, which goes after this call.
  struct Forget {
    TLogging& logging;
    // A destructor does the clearing because the function returns from many places, and a pointer
    // left behind would be used by the next SetGauge after the window is gone.
    ~Forget() {
      logging.ExportFrame = nullptr;
      logging.ExportFile = nullptr;
      logging.ExportPercent = nullptr;
    }
  } forget{*this};

  // False when the export ends here.
  auto written = [&](int result, const std::string& path) {
    // A positive result is a Windows error code and is put into words here. Any other nonzero
    // result ends the export without a message from this place.
    if (result > 0) Message(morvane::SystemErrorText(static_cast<DWORD>(result)), path, MB_OK | MB_ICONSTOP);
    return result == 0;
  };

  for (const Format& format : formats) {
    if (!format.on) continue;
    // Every format starts again at StartFrame. The file index `i` and the frame number run
    // separately: with StartFrame 5 the first file has index 0 and holds frame 5.
    int frame = settings.StartFrame;
    for (int i = 0; i < count; ++i) {
      const std::string path = morvane::output::MakeFileName(base, format.code, i, multi);
      char number[16];
      std::snprintf(number, sizeof number, "%d", frame);
      ShowExportProgress(dialog, number, path);
      const PathState state = CheckExportPath(path);
      if (state == PathState::kFailed) return;
      if (state == PathState::kExists) {
        const ExistingFile answer = AskAboutExisting(dialog, path, Replace);
        if (answer == ExistingFile::kEnd) return;
        if (answer == ExistingFile::kSkip) {
          // The `continue` passes over the advance at the end of the loop, so the frame must move
          // on here, or the next file name would receive the skipped frame.
          frame = Config->GetNextFrame(frame);
          continue;
        }
      }
      if (!written((this->*format.writer)(frame, path), path)) return;
      frame = Config->GetNextFrame(frame);
    }
  }

  if (!settings.ExportPlot) return;
  const std::string path = morvane::output::MakeFileName(base, morvane::output::kExportBMP, -1, true);
  ShowExportProgress(dialog, "", path);
  const PathState state = CheckExportPath(path);
  if (state == PathState::kFailed) return;
  // "No" on the plot ends the export.
  if (state == PathState::kExists && AskAboutExisting(dialog, path, Replace) != ExistingFile::kWrite) return;
  written(ExportPlot(path), path);
}
