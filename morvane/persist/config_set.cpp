/*
 * Moves the settings records between memory and a store, one after another, and supplies the fixed
 * values of a console camera. RestoreConfigRecords reads a record first and lays the console
 * values over it afterwards, so those win over the store. The functions share no state beyond
 * their arguments; RetitledCaption stands apart and builds only the window title's text.
 */
#include "morvane/persist/config_set.h"

#include <cstring>

#include "morvane/persist/config_records.h"

namespace morvane {

void SaveConfigRecords(ConfigStore& store, const ConfigRecords& records) {
  SaveConfig(store, records.Aperture);
  SaveConfig(store, records.Camera);
  SaveConfig(store, records.CameraSpecial);
  SaveConfig(store, records.Capture);
  SaveConfig(store, records.Computations);
  SaveConfig(store, records.Display);
  SaveConfig(store, records.Export);
  SaveConfig(store, records.FROG);
  SaveConfig(store, records.LoadSave);
  SaveConfig(store, records.Logging);
  SaveConfig(store, records.M2);
  SaveConfig(store, records.Misc);
  SaveConfig(store, records.PassFail);
  SaveConfig(store, records.PrintData);
}

void RestoreConfigRecords(ConfigStore& store, ConfigRecords& records, bool console_camera) {
  RestoreConfig(store, records.Aperture);
  RestoreConfig(store, records.Camera);
  RestoreConfig(store, records.CameraSpecial);
  // Must follow both reads, which would otherwise put the store's values back. Camera keeps its
  // restored fields apart from those ApplyConsoleCamera sets, while CameraSpecial is replaced
  // whole.
  if (console_camera) {
    ApplyConsoleCamera(records.Camera);
    records.CameraSpecial = ConsoleCameraSpecial();
  }
  RestoreConfig(store, records.Capture);
  if (console_camera) ApplyConsoleCapture(records.Capture);
  RestoreConfig(store, records.Computations);
  RestoreConfig(store, records.Display);
  if (console_camera) ApplyConsoleDisplay(records.Display);
  RestoreConfig(store, records.Export);
  RestoreConfig(store, records.FROG);
  RestoreConfig(store, records.LoadSave);
  RestoreConfig(store, records.Logging);
  RestoreConfig(store, records.M2);
  RestoreConfig(store, records.Misc);
  RestoreConfig(store, records.PassFail);
  RestoreConfig(store, records.PrintData);
}

void ApplyConsoleCamera(CameraStruct& camera) {
  // Clears the whole field so that no bytes of a longer earlier name stay behind the terminator.
  std::memset(camera.CameraName, 0, sizeof camera.CameraName);
  std::strcpy(camera.CameraName, "Helivex III");
  std::memset(camera.CAMFile, 0, sizeof camera.CAMFile);
  std::strcpy(camera.CAMFile, "~helivexIII.cam");
  camera.Resolution = 0;
  camera.SyncSource = morvane::sync_source::kDigital;
  camera.PixelBits = -14;  // negative: the console's camera, 14 bits
}

CameraSpecialStruct ConsoleCameraSpecial() {
  CameraSpecialStruct special{};
  special.ScanMode = morvane::scan_mode::kNonInterlaced;
  const std::int32_t pll[7] = {769, 3, 6, 0, 1909, 1489, 1024};
  std::memcpy(special.PLL, pll, sizeof pll);
  special.HorizontalStart = 0;
  special.HorizontalSize = 124;
  special.VerticalStart = 0;
  special.VerticalSize = 124;
  return special;
}

void ApplyConsoleCapture(CaptureStruct& capture) {
  capture.MaxHorizontal = 124;
  capture.MaxVertical = 124;
  capture.ZoomIndex = 0;
  capture.NumZooms = 1;
  capture.CaptureLoc = POINT{0, 0};
  capture.CaptureSize = POINT{124, 124};
  capture.CaptureResolution = 0;
}

// 16383 is 2^14 - 1, the highest value that fits the 14 bits set by ApplyConsoleCamera.
void ApplyConsoleDisplay(DisplayStruct& display) { display.UpperThreshold = 16383.0; }

std::string RetitledCaption(std::string_view title, std::string_view file_name) {
  std::string caption(title.substr(0, 259));
  // Drops text behind an embedded NUL; without one, find gives npos and the whole string stays.
  caption = caption.substr(0, caption.find('\0'));
  const std::size_t mark = caption.find("(c)");
  if (mark != std::string::npos) {
    // The search starts at the mark, so a dash before "(c)" is ignored. In "Viewer (c) M -
    // old.cfg" the mark is at 7 and the dash at 13; erasing from 12 leaves "Viewer (c) M", ready
    // for the new name.
    const std::size_t dash = caption.find('-', mark);
    // Cut at the character before the dash (the blank of " - ").
    if (dash != std::string::npos) caption.erase(dash == 0 ? 0 : dash - 1);
  }
  caption += " - ";
  caption += file_name.substr(0, 63);
  return caption;
}

}  // namespace morvane
