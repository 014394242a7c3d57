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
#include "testing/morvane/config_fixture.h"

namespace {

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "camera_dialogs_display: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

void Photograph(TDialog& dialog, const char* name) {
  Check(dialog.Create(), name);
  dialog.ShowWindow(SW_SHOW);
  Settle();
  Check(present::Screenshot(dialog.GetHandle(), out / name), name);
  dialog.Destroy(IDCANCEL);
  present_test::Drain();
}

// A configuration object of the test kit in a folder of its own.
class Bench : public morvane_test::ConfigTest {
 public:
  void TestBody() override {}
  std::unique_ptr<morvane_test::TestConfig> Make() { return MakeConfig(); }
  std::filesystem::path Folder() const { return folder_.path(); }
};

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "camera_dialogs_display");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  winlayer::RegisterStringTable(nullptr, morvane::ValidatorStrings());
  RegisterCameraDialogs();
  {
    TApplication app("");
    Bench bench;
    auto config = bench.Make();
    const std::filesystem::path cameras = bench.Folder() / "cameras";
    std::filesystem::create_directories(cameras);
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
    for (const char* file : {"pulnix 745.cam", "sony xc.cam"}) {
      const std::string path = (cameras / file).string();
      config->SaveConfig(path.c_str(), camera);
      config->SaveConfig(path.c_str(), special);
    }
    CaptureStruct capture = config->GetCapture();
    capture.TriggerType = 1;
    capture.CameraGainEffect[0] = 2.5;
    capture.CameraShutter[0] = 3;
    capture.Average = true;
    capture.AverageFrames = 8;
    config->SetCapture(capture);
    {
      CameraDialog dialog(nullptr, config.get(), nullptr);
      Photograph(dialog, "camera.png");
    }
    {
      CameraSpecialDialog dialog(nullptr, config.get(), &special);
      Photograph(dialog, "camera_special.png");
    }
    {
      CaptureDialog dialog(nullptr, config.get());
      Photograph(dialog, "capture.png");
    }
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
