// Writes Morvane's default configuration file "zevm2.cfg" into a program
// folder, with the "cameras" folder beside it, so that a fresh build starts:
// the built-in settings, stored by the configuration object's own save, with
// the translation table's values of the installation it ships for (the
// simulated bench), as its calibration would have left them. The cameras
// folder holds that installation's camera, "BENCH.CAM", for the Camera
// dialog's list.
//
//   morvane_default_config <program folder>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "morvane/config/config.h"
#include "morvane/records/settings_m2.h"
#include "platform/win/ini_profile.h"

namespace {

constexpr char kBenchCameraFile[] = "BENCH.CAM";

// The bench's table runs 400 mm between its limit switches at 50 steps/mm.
// The calibration point (the far switch) lies 500 mm from the laser, the
// least the advanced M2 settings accept, so the table reads 100..500 mm; the
// scan runs 150..450 mm in 20 mm steps, across both waists, and a start
// leaves the camera at 150 mm. The built-in focal length (10 mm) and number
// of runs (1) lie below what the M2 dialog accepts, so it would refuse OK
// until both were typed anew: a 200 mm lens, within the scan, and 2 runs.
void InstallationTable(M2Struct& m2) {
  m2.ZFix = 500 * m2.StepsMM;
  m2.ZStart = 150 * m2.StepsMM;
  m2.ZStop = 450 * m2.StepsMM;
  m2.ZStep = 20 * m2.StepsMM;
  m2.FocalLength = 200 * m2.StepsMM;
  m2.NumberOfRuns = 2;
}

// The bench's camera as the capture host's camera file describes it: an
// 8-bit genlocked frame-transfer camera of 13 um pixels without a shutter,
// whose 632 x 480 window starts at sensor column 116, row 32.
void BenchCamera(CameraStruct& camera, CameraSpecialStruct& special) {
  std::snprintf(camera.CAMFile, sizeof camera.CAMFile, "%s", kBenchCameraFile);
  camera.SyncSource = morvane::sync_source::kGenlock;
  camera.PixelBits = 8;
  camera.PixelHScale = 13.0;
  camera.PixelVScale = 13.0;
  camera.PixelUnits = morvane::pixel_units::kMicrometres;
  camera.Gamma = 1.0;
  special.SyncPolarity = false;
  special.ERCPolarity = false;
  special.TransferMode = morvane::transfer_mode::kFrame;
  special.ScanMode = morvane::scan_mode::kInterlaced;
  special.Shutter = false;
  // The record is packed: its array is filled byte-wise.
  const std::int32_t pll[7] = {776, 3, 6, 0, 1909, 1489, 1024};
  static_assert(sizeof pll == sizeof special.PLL);
  std::memcpy(special.PLL, pll, sizeof pll);
  special.HorizontalStart = 116;
  special.HorizontalSize = 632;
  special.VerticalStart = 32;
  special.VerticalSize = 480;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  std::error_code error;
  fs::create_directories(folder / "cameras", error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", (folder / "cameras").c_str(), error.message().c_str());
    return 1;
  }

  // The save also names the file in the registry; a build must leave no
  // trace in its user's registry, so it gets a registry of its own.
  char home[] = "/tmp/morvane-default-config-XXXXXX";
  if (!mkdtemp(home)) {
    std::perror("mkdtemp");
    return 1;
  }
  setenv("WIN_LAYER_HOME", home, 1);

  const std::string program_folder = folder.string() + "/";
  const std::string file = (folder / "zevm2.cfg").string();
  const std::string bench_camera = (folder / "cameras" / kBenchCameraFile).string();
  bool saved = false;
  {
    TConfig config(nullptr, nullptr, nullptr, program_folder.c_str(), true);
    config.DefaultConfig();
    // The defaults are stored group by group, the capture window before the
    // camera window it lies in; the file holds them as a load would make them
    // consistent (a capture window outside the camera's is moved into it).
    CameraStruct camera = config.GetCamera();
    CameraSpecialStruct special = config.GetCameraSpecial();
    CaptureStruct capture = config.GetCapture();
    if (config.CheckConfig(camera, special, capture)) {
      config.SetCamera(camera, false);
      config.SetCameraSpecial(special);
      config.SetCapture(capture);
    }
    M2Struct m2 = config.GetM2();
    InstallationTable(m2);
    config.SetM2(m2);
    saved = config.SaveConfig(file.c_str());
    if (saved) {
      BenchCamera(camera, special);
      saved = config.SaveConfig(bench_camera.c_str(), camera) && config.SaveConfig(bench_camera.c_str(), special);
    }
  }
  // The camera folder follows the program folder wherever it is installed:
  // without a "Path" key a start keeps its own default, its folder + "cameras/".
  for (const std::string& written : {file, bench_camera}) {
    if (saved) saved = WritePrivateProfileString("Camera", "Path", nullptr, written.c_str());
  }
  fs::remove_all(home, error);
  if (!saved) {
    std::fprintf(stderr, "%s or %s: could not be written\n", file.c_str(), bench_camera.c_str());
    return 1;
  }
  return 0;
}
