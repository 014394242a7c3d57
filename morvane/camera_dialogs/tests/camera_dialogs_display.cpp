// The camera, special camera settings and capture dialogs, photographed.
//
//   camera_dialogs_display --out DIR   writes DIR/camera.png, DIR/camera_special.png,
//                                      DIR/capture.png, then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/camera_dialogs/camera_dialog.h"
#include "morvane/camera_dialogs/camera_special_dialog.h"
#include "morvane/camera_dialogs/capture_dialog.h"
#include "morvane/controls/validators.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/string_resource.h"
#include "platform/win/windows.h"
#include "testing/morvane/dialog_photographs.h"

// Fills a temporary configuration with camera, special and capture settings, then builds the three
// dialogs from it one after another and photographs each. The validators' strings and the dialogs
// are registered before the first dialog is built. The application, the bench and the
// configuration live in an inner block, so they are gone before Finish gives the exit code. A
// start that fails ends with 2 before anything is registered.
int main(int argc, char** argv) {
  morvane_test::DialogPhotographs shots(argc, argv, "camera_dialogs_display");
  if (!shots.Started()) return 2;
  winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  RegisterCameraDialogs();
  {
    TApplication app("");
    morvane_test::ConfigBench bench;
    auto config = bench.Make();
    const std::filesystem::path cameras = bench.Folder() / "cameras";
    std::filesystem::create_directories(cameras);
    // This copy is needed beyond the setter: it is also written into the camera files and edited
    // directly by the special settings dialog below.
    CameraSpecialStruct special = config->GetCameraSpecial();
    special.HorizontalSize = 1000;
    special.VerticalSize = 1000;
    special.Shutter = true;
    config->SetCameraSpecial(special);
    CameraStruct camera = config->GetCamera();
    std::snprintf(camera.CAMPath, sizeof camera.CAMPath, "%s/", cameras.c_str());
    std::snprintf(camera.CAMFile, sizeof camera.CAMFile, "BENCH 1000.CAM");
    camera.Resolution = 0;
    camera.SyncSource = 1;
    camera.PixelBits = 12;
    camera.PixelHScale = 5.5;
    camera.PixelVScale = 5.5;
    config->SetCamera(camera, false);
    // Each file receives both records, the camera's and the special one, under the same path in
    // the folder that CAMPath names.
    for (const char* file : {"pulnix 745.cam", "sony xc.cam"}) {
      const std::string path = (cameras / file).string();
      config->SaveConfig(path.c_str(), camera);
      config->SaveConfig(path.c_str(), special);
    }
    CaptureStruct capture = config->GetCapture();
    capture.TriggerType = 1;
    capture.CameraGainEffect[0] = 2.5;
    capture.CameraShutter[0] = 3;
    // The averaging flag goes with its count, because the capture dialog enables the count's field
    // only while averaging is on.
    capture.Average = true;
    capture.AverageFrames = 8;
    config->SetCapture(capture);
    {
      CameraDialog dialog(nullptr, config.get(), nullptr);
      shots.Photograph(dialog, "camera.png");
    }
    {
      CameraSpecialDialog dialog(nullptr, config.get(), &special);
      shots.Photograph(dialog, "camera_special.png");
    }
    {
      CaptureDialog dialog(nullptr, config.get());
      shots.Photograph(dialog, "capture.png");
    }
  }
  return shots.Finish();
}
