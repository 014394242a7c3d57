// TConfig: the built-in defaults and the start-up choice and load of the
// configuration file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/config/config_file_choice.h"
#include "platform/ui/message_box.h"

void TConfig::DefaultConfig() {
  SetAperture(morvane::DefaultApertureStruct());
  CaptureStruct capture = morvane::DefaultCaptureStruct();
  // The 700 series takes the black level as the board's own DAC value.
  if (morvane::Is700Series(Misc.FrameGrabberModel)) capture.CameraBlack[0] = Misc.CameraBlack;
  SetCapture(capture);
  SetCamera(morvane::DefaultCameraStruct(), false);
  // The camera files lie in "cameras" below the program folder, written with
  // the program folder's own separator.
  const std::size_t length = std::strlen(EXEPath);
  const char separator = length > 0 && EXEPath[length - 1] == '/' ? '/' : '\\';
  const std::string path = std::string(EXEPath) + "cameras" + separator;
  if (path.size() < sizeof Camera.CAMPath) std::memcpy(Camera.CAMPath, path.c_str(), path.size() + 1);
  SetCameraSpecial(morvane::DefaultCameraSpecialStruct());
  SetComputations(morvane::DefaultComputationsStruct());
  SetDisplay(morvane::DefaultDisplayStruct());
  SetExport(morvane::DefaultExportStruct());
  SetFROG(morvane::DefaultFROGStruct());
  SetPrintData(morvane::DefaultPrintStruct());
  SetLoadSave(morvane::DefaultLoadSaveStruct());
  SetLogging(morvane::DefaultLoggingStruct());
  TConfig::SetM2(morvane::DefaultM2Struct());
  SetPassFail(morvane::DefaultPassFailStruct());
}

void TConfig::InitConfig() {
  if (morvane::GetHeliVex3()) Misc.FrameGrabberSerialNumber = morvane::GetHeliVex3Serial();

  char registry_name[260] = "";
  GetKey("Config", registry_name, sizeof registry_name);
  registry_name[sizeof registry_name - 1] = '\0';
  const std::optional<std::string> file = morvane::ChooseStartupConfig(registry_name, EXEPath);
  if (!file) {
    char text[400];
    std::snprintf(text, sizeof text, "Cannot find CFG file in the path\n'%s'.\nPlease fix and restart Zentra.",
                  EXEPath);
    MessageBox(nullptr, text, "Configuration Not Found", MB_ICONSTOP);
    // The program never runs without a configuration; a launcher must see
    // the failure.
    std::exit(EXIT_FAILURE);
  }
  DefaultConfig();
  RestoreConfig(file->c_str());

  inConstructor = false;
  MakeZoomTable(Camera, Capture);
  if (morvane::GetHeliVex3()) {
    MiscStruct misc = Misc;
    misc.OptionDigitalCamera = true;
    misc.FrameGrabberModel = morvane::grabber_model::kZentra12;
    SetMisc(misc);
  } else if (VxD) {
    VxD->SetShutDown(0);
  }
  if (StatusBar) StatusBar->UpdateStatus(0, Capture.ReferenceSubtract ? -1 : 0, Capture.GainCorrect ? -1 : 0);
}
