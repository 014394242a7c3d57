// The whole configuration as one set of records, and the pieces of the
// whole-file save and restore that do not need the configuration object: the
// order in which the sections are written and read, the settings a console
// camera imposes, and the main window's title after a file was saved or
// restored. The configuration object's SaveConfig and RestoreConfig (of a
// whole file) are built from these.
#pragma once

#include <string>
#include <string_view>

#include "morvane/persist/config_store.h"
#include "morvane/records/settings_records.h"

namespace morvane {

// Texts of the whole-file operations.
inline constexpr char kWriteErrorText[] = "Error Writing Configuration.";
inline constexpr char kBadPathText[] = "Error in configuration path or file name.";
inline constexpr char kNotConfigText[] = "'%s' is not a valid Zentra configuration file.";
inline constexpr char kNotConfigCaption[] = "Not a valid configuration file";

// The key that makes a file a configuration ("Misc"/"Yorl"), the key a whole
// save writes first to see that the file takes writes, and the root value
// that names the configuration file last saved or restored.
inline constexpr char kLockOutKey[] = "Yorl";
inline constexpr char kFileTestKey[] = "FileTest";
inline constexpr char kConfigRootValue[] = "Config";

// One record per settings group, as the configuration object holds them.
struct ConfigRecords {
  ApertureStruct Aperture;
  CameraStruct Camera;
  CameraSpecialStruct CameraSpecial;
  CaptureStruct Capture;
  ComputationsStruct Computations;
  DisplayStruct Display;
  ExportStruct Export;
  FROGStruct FROG;
  LoadSaveStruct LoadSave;
  LoggingStruct Logging;
  M2Struct M2;
  MiscStruct Misc;
  PassFailStruct PassFail;
  PrintStruct PrintData;
};

// Writes every record, in the order Aperture, Camera, CameraSpecial, Capture,
// Computations, Display, Export, FROG, LoadSave, Logging, M2, Misc, PassFail,
// Print.
void SaveConfigRecords(ConfigStore& store, const ConfigRecords& records);

// Reads every record as an overlay, in the same order. With `console_camera`
// (the camera-companion mode) the settings of the console's camera replace
// what the store says of the camera, its window, the capture window and the
// display's upper threshold.
void RestoreConfigRecords(ConfigStore& store, ConfigRecords& records, bool console_camera);

// The settings of the camera console's camera.
void ApplyConsoleCamera(CameraStruct& camera);
CameraSpecialStruct ConsoleCameraSpecial();
void ApplyConsoleCapture(CaptureStruct& capture);
void ApplyConsoleDisplay(DisplayStruct& display);

// The main window's title once `file_name` is the configuration: a title
// with "(c)" and a '-' after it ("Viewer 1.0 (c)2001 Maker - old.cfg") is cut
// before that '-'; then " - " and the first 63 characters of the file name
// are added ("Viewer 1.0 (c)2001 Maker - new.cfg"; "Viewer" becomes
// "Viewer - new.cfg"). Only the first 259 characters of the title count.
std::string RetitledCaption(std::string_view title, std::string_view file_name);

}  // namespace morvane
