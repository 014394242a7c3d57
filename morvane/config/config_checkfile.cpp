// TConfig: the interactive check of a data file before it is loaded, or
// before a frame set is saved into it: a list of rules, in order, and the
// first rule that decides ends the check. The boxes have no owner window and
// the file's name as caption.
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "morvane/config/config.h"
#include "morvane/config/neighbours.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/frame_files/frame_file.h"
#include "morvane/lib/int_math.h"
#include "morvane/records/app_settings.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/last_error.h"

namespace {

constexpr int kGoAhead = 1;
constexpr int kRefused = 2;

enum class Verdict { kNext, kGoAhead, kRefused };

// The file compared with the configuration (the non-interactive CheckFile),
// and the questions the rules ask about it.
struct Check {
  Check(TConfig& config, const char* file, bool load) : config(config), file(file), load(load) {
    config.CheckFile(file, error, exists, hasHeader, valid, demoFrames, header, version, currentVersion, sameCamera,
                     sameResolution, sameBits, sameScale, sameEnergy, records);
  }

  void Tell(const char* text, UINT icon) const { MessageBox(nullptr, text, file, icon); }
  bool Ask(const char* text, UINT icon) const { return MessageBox(nullptr, text, file, MB_YESNO | icon) == IDYES; }
  // A save into a file that does not fit: overwrite it or give up.
  Verdict Overwrite(const char* text) const {
    if (!Ask(text, MB_ICONEXCLAMATION)) return Verdict::kRefused;
    config.LoadSave.Append = false;
    return Verdict::kGoAhead;
  }

  TConfig& config;
  const char* file;
  bool load;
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
};

// The file cannot be opened: a save may still create a new one.
Verdict NameAndPath(Check& c) {
  switch (c.error) {
    case 0:
      return Verdict::kNext;
    case ERROR_FILE_NOT_FOUND:
      if (c.load) {
        c.Tell("File does not exist.", MB_ICONEXCLAMATION);
        return Verdict::kRefused;
      }
      if (morvane::HasIllegalNameCharacter(c.file)) {
        c.Tell("File name contains illegal characters.", MB_ICONEXCLAMATION);
        return Verdict::kRefused;
      }
      return Verdict::kGoAhead;  // a new file
    case ERROR_PATH_NOT_FOUND:
      c.Tell("Directory path does not exist.", MB_ICONEXCLAMATION);
      return Verdict::kRefused;
    case ERROR_BAD_PATHNAME:
      c.Tell("Error in directory path or file name.", MB_ICONEXCLAMATION);
      return Verdict::kRefused;
    default:
      c.Tell(morvane::SystemErrorText(static_cast<DWORD>(c.error)).c_str(), MB_ICONEXCLAMATION);
      return Verdict::kRefused;
  }
}

Verdict NoDataFile(Check& c) {
  if (!c.load && (!c.hasHeader || !c.valid)) {
    return c.Overwrite("This is not a valid Zentra data file.  Do you want to overwrite this file?");
  }
  if (!c.load && !c.currentVersion) {
    return c.Overwrite("This file was created by a previous version of Zentra.  Do you want to overwrite this file?");
  }
  if (c.load && !c.valid) {
    c.Tell("This is not a valid Zentra data file.", MB_ICONHAND);
    return Verdict::kRefused;
  }
  return Verdict::kNext;
}

// While simulating, only frames of the simulated board.
Verdict DemoFrames(Check& c) {
  const std::int32_t demo = morvane::GetDemoInterval();
  if (demo == 0 || demo % 100 == 2 || c.demoFrames) return Verdict::kNext;
  if (!c.load) return c.Overwrite("This file does not contain Demo frames.  Do you want to overwrite this file?");
  c.Tell("This file does not contain Demo frames.", MB_ICONHAND);
  return Verdict::kRefused;
}

// A load may take the file's camera; the scale is then the file's too.
Verdict Camera(Check& c) {
  if (c.sameCamera) return Verdict::kNext;
  if (!c.load)
    return c.Overwrite("File's camera does not match configuration camera.  Do you want to overwrite this file?");
  if (!c.Ask("File's camera does not match configuration camera.  Do you want to change the configuration camera?",
             MB_ICONEXCLAMATION)) {
    return Verdict::kRefused;
  }
  c.config.ChangeCamera(c.header.Camera, c.header.CameraSpecial);
  c.sameScale = true;
  return Verdict::kNext;
}

Verdict Resolution(Check& c) {
  if (c.sameResolution || !c.sameCamera) return Verdict::kNext;
  if (!c.load) {
    return c.Overwrite(
        "File's resolution does not match configuration resolution.  Do you want to overwrite this file?");
  }
  const int file_factor = morvane::ShiftLeft(1, c.header.Camera.Resolution);
  char text[256];
  std::snprintf(text, sizeof text,
                "File's resolution (%d) does not match configuration resolution (%d).  Do you want to change the "
                "resolution to '%d'?",
                file_factor, morvane::ShiftLeft(1, c.config.Camera.Resolution), file_factor);
  if (!c.Ask(text, MB_ICONEXCLAMATION)) return Verdict::kRefused;
  CameraStruct camera = c.config.Camera;
  camera.Resolution = c.header.Camera.Resolution;
  c.config.SetCamera(camera, true);
  return Verdict::kNext;
}

Verdict Bits(Check& c) {
  if (c.sameBits || !c.sameCamera || !c.sameResolution || c.load) return Verdict::kNext;
  return c.Overwrite("File's bits/pixel does not match configuration bits/pixel.  Do you want to overwrite this file?");
}

// A save into a file that fits: append, overwrite or give up. Closing the
// dialog gives up, so that backing out never overwrites the file.
Verdict AppendOrOverwrite(Check& c) {
  if (c.load) return Verdict::kNext;
  int answer = 0;
  try {
    const std::unique_ptr<morvane::ModalDialogServices> dialog = morvane::MakeDialog(
        morvane::DialogRequest{morvane::kAppendOverDialogResource, c.config.MainWindow, &c.config, nullptr, c.file});
    if (!dialog) {
      MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", 0);
      return Verdict::kRefused;
    }
    answer = dialog->Execute();
  } catch (const std::bad_alloc&) {
    MessageBox(nullptr, "Insufficient memory for dialog box.", "No Memory", 0);
    return Verdict::kRefused;
  } catch (const std::exception& failure) {
    MessageBox(nullptr, failure.what(), "Error", 0);
    return Verdict::kRefused;
  }
  if (answer != morvane::kAppendAnswer && answer != morvane::kOverwriteAnswer) return Verdict::kRefused;
  c.config.LoadSave.Append = answer == morvane::kAppendAnswer;
  return Verdict::kGoAhead;
}

// Loading: the pixel scale and the energy calibration may follow the file.
Verdict ScaleAndEnergy(Check& c) {
  if (!c.sameScale) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "File's pixel scale (%.3e) does not match configuration pixel scale (%.3e).  Do you want to change "
                  "the pixel scale to %.3e?",
                  c.header.Camera.PixelHScale, c.config.Camera.PixelHScale, c.header.Camera.PixelHScale);
    if (c.Ask(text, MB_ICONQUESTION)) {
      CameraStruct camera = c.config.Camera;
      camera.PixelHScale = c.header.Camera.PixelHScale;
      camera.PixelVScale = c.header.Camera.PixelVScale;
      camera.PixelUnits = c.header.Camera.PixelUnits;
      c.config.SetCamera(camera, true);
    }
  }
  if (!c.sameEnergy &&
      c.Ask("File's [energy] calibration does not match current configuration.  Do you want to change the [energy] "
            "calibration?",
            MB_ICONQUESTION)) {
    c.config.SetComputations(c.header.EnergyOfBeam, c.header.EnergyOfFrame, c.header.EnergyUnits);
  }
  return Verdict::kGoAhead;
}

// In order; the camera, resolution and bits rules look at one difference
// each, the first one the file has.
constexpr Verdict (*kRules[])(Check&) = {NameAndPath, NoDataFile, DemoFrames,        Camera,
                                         Resolution,  Bits,       AppendOrOverwrite, ScaleAndEnergy};

}  // namespace

int TConfig::CheckFile(const char* file, bool load) {
  Check check(*this, file, load);
  for (const auto rule : kRules) {
    const Verdict verdict = rule(check);
    if (verdict != Verdict::kNext) return verdict == Verdict::kGoAhead ? kGoAhead : kRefused;
  }
  return kGoAhead;
}
