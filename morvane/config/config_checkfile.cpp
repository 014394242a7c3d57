// TConfig: the interactive check of a data file before it is loaded, or
// before a frame set is saved into it. The first rule that applies decides;
// the boxes have no owner window and the file's name as caption.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_files/frame_file.h"
#include "morvane/lib/int_math.h"
#include "morvane/frame_files/data_file.h"
#include "platform/ui/message_box.h"
#include "platform/win/last_error.h"

namespace {

constexpr int kGoAhead = 1;
constexpr int kRefused = 2;

}  // namespace

int TConfig::CheckFile(const char* file, bool load) {
  int error = 0;
  bool exists = false;
  bool hasHeader = false;
  bool valid = false;
  bool demoFrames = false;
  ZEVHeader header{};
  HEADER_VERSION version = VERSION_ERROR;
  bool currentVersion = false;
  bool sameCamera = false;
  bool sameResolution = false;
  bool sameBits = false;
  bool sameScale = false;
  bool sameEnergy = false;
  int records = -1;
  CheckFile(file, error, exists, hasHeader, valid, demoFrames, header, version, currentVersion, sameCamera,
            sameResolution, sameBits, sameScale, sameEnergy, records);

  const auto tell = [file](const char* text, UINT icon) { MessageBox(nullptr, text, file, icon); };
  const auto ask = [file](const char* text, UINT icon) {
    return MessageBox(nullptr, text, file, MB_YESNO | icon) == IDYES;
  };
  // A save into a file that does not fit: overwrite it or give up.
  const auto overwrite = [&](const char* text) {
    if (!ask(text, MB_ICONEXCLAMATION)) return kRefused;
    LoadSave.Append = false;
    return kGoAhead;
  };

  switch (error) {
    case 0:
      break;
    case ERROR_FILE_NOT_FOUND:
      if (load) {
        tell("File does not exist.", MB_ICONEXCLAMATION);
        return kRefused;
      }
      if (morvane::HasIllegalNameCharacter(file)) {
        tell("File name contains illegal characters.", MB_ICONEXCLAMATION);
        return kRefused;
      }
      return kGoAhead;  // a new file
    case ERROR_PATH_NOT_FOUND:
      tell("Directory path does not exist.", MB_ICONEXCLAMATION);
      return kRefused;
    case ERROR_BAD_PATHNAME:
      tell("Error in directory path or file name.", MB_ICONEXCLAMATION);
      return kRefused;
    default:
      tell(morvane::SystemErrorText(static_cast<DWORD>(error)).c_str(), MB_ICONEXCLAMATION);
      return kRefused;
  }

  if (!load && (!hasHeader || !valid)) {
    return overwrite("This is not a valid Zentra data file.  Do you want to overwrite this file?");
  }
  if (!load && !currentVersion) {
    return overwrite("This file was created by a previous version of Zentra.  Do you want to overwrite this file?");
  }
  if (load && !valid) {
    tell("This is not a valid Zentra data file.", MB_ICONHAND);
    return kRefused;
  }
  const std::int32_t demo = morvane::GetDemoInterval();
  if (demo != 0 && demo % 100 != 2 && !demoFrames) {
    if (!load) return overwrite("This file does not contain Demo frames.  Do you want to overwrite this file?");
    tell("This file does not contain Demo frames.", MB_ICONHAND);
    return kRefused;
  }

  if (!sameCamera) {
    if (!load) return overwrite("File's camera does not match configuration camera.  Do you want to overwrite this file?");
    if (!ask("File's camera does not match configuration camera.  Do you want to change the configuration camera?",
             MB_ICONEXCLAMATION)) {
      return kRefused;
    }
    ChangeCamera(header.Camera, header.CameraSpecial);
    sameScale = true;
  } else if (!sameResolution) {
    if (!load) {
      return overwrite("File's resolution does not match configuration resolution.  Do you want to overwrite this file?");
    }
    const int file_factor = morvane::ShiftLeft(1, header.Camera.Resolution);
    char text[256];
    std::snprintf(text, sizeof text,
                  "File's resolution (%d) does not match configuration resolution (%d).  Do you want to change the "
                  "resolution to '%d'?",
                  file_factor, morvane::ShiftLeft(1, Camera.Resolution), file_factor);
    if (!ask(text, MB_ICONEXCLAMATION)) return kRefused;
    CameraStruct camera = Camera;
    camera.Resolution = header.Camera.Resolution;
    SetCamera(camera, true);
  } else if (!sameBits) {
    if (!load) {
      return overwrite("File's bits/pixel does not match configuration bits/pixel.  Do you want to overwrite this file?");
    }
  } else if (!load) {
    // Append, overwrite or give up. Closing the dialog gives up, so that
    // backing out never overwrites the file.
    int answer = 0;
    try {
      const std::unique_ptr<morvane::ModalDialogServices> dialog = morvane::MakeDialog(
          morvane::DialogRequest{morvane::kAppendOverDialogResource, MainWindow, this, nullptr, file});
      if (!dialog) {
        MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", 0);
        return kRefused;
      }
      answer = dialog->Execute();
    } catch (const std::bad_alloc&) {
      MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", 0);
      return kRefused;
    } catch (const std::exception& failure) {
      MessageBox(nullptr, failure.what(), "Error", 0);
      return kRefused;
    }
    if (answer == morvane::kAppendAnswer) {
      LoadSave.Append = true;
      return kGoAhead;
    }
    if (answer == morvane::kOverwriteAnswer) {
      LoadSave.Append = false;
      return kGoAhead;
    }
    return kRefused;
  }

  // Loading: the pixel scale and the energy calibration may follow the file.
  if (!sameScale) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "File's pixel scale (%.3e) does not match configuration pixel scale (%.3e).  Do you want to change "
                  "the pixel scale to %.3e?",
                  header.Camera.PixelHScale, Camera.PixelHScale, header.Camera.PixelHScale);
    if (ask(text, MB_ICONQUESTION)) {
      CameraStruct camera = Camera;
      camera.PixelHScale = header.Camera.PixelHScale;
      camera.PixelVScale = header.Camera.PixelVScale;
      camera.PixelUnits = header.Camera.PixelUnits;
      SetCamera(camera, true);
    }
  }
  if (!sameEnergy) {
    if (ask("File's [energy] calibration does not match current configuration.  Do you want to change the [energy] "
            "calibration?",
            MB_ICONQUESTION)) {
      SetComputations(header.EnergyOfBeam, header.EnergyOfFrame, header.EnergyUnits);
    }
  }
  return kGoAhead;
}
