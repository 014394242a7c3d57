// Each settings record as one section of a configuration file (or of the
// registry, or of a camera file): the keys of every record, their text forms
// and their order are fixed, since other programs (Tablix reads section "M²")
// and older files share them.
//
// `RestoreConfig` reads a record as an overlay: only the keys the store holds
// change their fields, so callers pass the current record. `SaveConfig` writes
// every key of the record; keys of the section that the record does not name
// stay as they are. Fields that no key names are not stored.
//
//   CameraStruct camera = config.GetCamera();
//   bool complete = morvane::RestoreConfig(camera_file, camera);
#pragma once

#include "morvane/persist/config_store.h"
#include "morvane/records/settings_records.h"

namespace morvane {

// Section names. "M²" is the bytes 'M', 0xB2 of code page 1252.
inline constexpr char kApertureSection[] = "Aperture";
inline constexpr char kCameraSection[] = "Camera";  // CameraStruct and CameraSpecialStruct
inline constexpr char kCaptureSection[] = "Capture";
inline constexpr char kComputationsSection[] = "Computations";
inline constexpr char kDisplaySection[] = "Display";
inline constexpr char kExportSection[] = "Export";
inline constexpr char kFROGSection[] = "FROG";
inline constexpr char kLoadSaveSection[] = "LoadSave";
inline constexpr char kLoggingSection[] = "Logging";
inline constexpr char kM2Section[] = "M\xB2";
inline constexpr char kMiscSection[] = "Misc";
inline constexpr char kPassFailSection[] = "PassFail";
inline constexpr char kPrintSection[] = "Print";

void RestoreConfig(ConfigStore& store, ApertureStruct& record);
// False when a key that makes up the camera model was missing. From a camera
// file (a store whose file name ends in ".cam", any case) `CAMFile` becomes
// that file's own name with the extension upper-cased, whatever "File" says.
bool RestoreConfig(ConfigStore& store, CameraStruct& record);
// False when a timing or window key was missing (or, with `Shutter` set,
// "ShutterLabels"). With `Shutter` set the labels are read from
// "ShutterLabels", and kept as they were when the store lacks it; without a
// shutter they are cleared.
bool RestoreConfig(ConfigStore& store, CameraSpecialStruct& record);
void RestoreConfig(ConfigStore& store, CaptureStruct& record);
void RestoreConfig(ConfigStore& store, ComputationsStruct& record);
void RestoreConfig(ConfigStore& store, DisplayStruct& record);
void RestoreConfig(ConfigStore& store, ExportStruct& record);
void RestoreConfig(ConfigStore& store, FROGStruct& record);
void RestoreConfig(ConfigStore& store, LoadSaveStruct& record);
void RestoreConfig(ConfigStore& store, LoggingStruct& record);
void RestoreConfig(ConfigStore& store, M2Struct& record);
void RestoreConfig(ConfigStore& store, MiscStruct& record);
void RestoreConfig(ConfigStore& store, PassFailStruct& record);
void RestoreConfig(ConfigStore& store, PrintStruct& record);

void SaveConfig(ConfigStore& store, const ApertureStruct& record);
// The camera records stop at the first key that cannot be written: false.
bool SaveConfig(ConfigStore& store, const CameraStruct& record);
bool SaveConfig(ConfigStore& store, const CameraSpecialStruct& record);
void SaveConfig(ConfigStore& store, const CaptureStruct& record);
void SaveConfig(ConfigStore& store, const ComputationsStruct& record);
void SaveConfig(ConfigStore& store, const DisplayStruct& record);
void SaveConfig(ConfigStore& store, const ExportStruct& record);
void SaveConfig(ConfigStore& store, const FROGStruct& record);
void SaveConfig(ConfigStore& store, const LoadSaveStruct& record);
void SaveConfig(ConfigStore& store, const LoggingStruct& record);
void SaveConfig(ConfigStore& store, const M2Struct& record);
void SaveConfig(ConfigStore& store, const MiscStruct& record);
void SaveConfig(ConfigStore& store, const PassFailStruct& record);
void SaveConfig(ConfigStore& store, const PrintStruct& record);

}  // namespace morvane
