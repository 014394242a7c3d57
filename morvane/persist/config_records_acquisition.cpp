// Sections "Aperture", "Camera" (camera model and camera timing) and "Capture".
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {

// Each row ties a key name and text form to one field of ApertureStruct, and one table serves both
// RestoreConfig and SaveConfig, so a row added here is read and written alike. The key string is
// what existing files hold, so renaming a field is harmless while changing the string makes old
// files lose that value.
constexpr KeySpec kApertureKeys[] = {
    KEY_ENTRY(ApertureStruct, "DrawShape", kInt, DrawShape),
    KEY_ENTRY(ApertureStruct, "CenterXLoc", kDouble, CenterXLoc),
    KEY_ENTRY(ApertureStruct, "CenterYLoc", kDouble, CenterYLoc),
    KEY_ENTRY(ApertureStruct, "Major", kDouble, Major),
    KEY_ENTRY(ApertureStruct, "Minor", kDouble, Minor),
    KEY_ENTRY(ApertureStruct, "Rotation", kInt, Rotation),
    KEY_ENTRY(ApertureStruct, "DisplayShape", kInt, DisplayShape),
    KEY_ENTRY(ApertureStruct, "AutoAperture", kBool, AutoAperture),
    KEY_ENTRY(ApertureStruct, "AutoApertureMult", kDouble, AutoApertureMult),
};

// "Path" and "File" come first: a camera file names itself between them and
// the other keys.
constexpr KeySpec kCameraFileKeys[] = {
    KEY_ENTRY(CameraStruct, "Path", kText, CAMPath),
    KEY_ENTRY(CameraStruct, "File", kText, CAMFile),
};

// The first four keys are optional: a store without them still restores as complete and the fields
// keep the caller's values. The seven from "SyncSource" down carry kRequired, and a missing one
// makes RestoreConfig return false. "FramesPrecedence" fills FramesNotSize, so the key cannot be
// found by searching for the field name.
constexpr KeySpec kCameraKeys[] = {
    KEY_ENTRY(CameraStruct, "Resolution", kInt, Resolution),
    KEY_ENTRY(CameraStruct, "FrameBufferSize", kInt, FrameBufferSize),
    KEY_ENTRY(CameraStruct, "NumberFrames", kInt, NumberFrames),
    KEY_ENTRY(CameraStruct, "FramesPrecedence", kBool, FramesNotSize),
    KEY_ENTRY(CameraStruct, "SyncSource", kInt, SyncSource, kRequired),
    KEY_ENTRY(CameraStruct, "PixelBits", kInt, PixelBits, kRequired),
    KEY_ENTRY(CameraStruct, "PixelHScale", kDouble, PixelHScale, kRequired),
    KEY_ENTRY(CameraStruct, "PixelVScale", kDouble, PixelVScale, kRequired),
    KEY_ENTRY(CameraStruct, "PixelUnits", kInt, PixelUnits, kRequired),
    KEY_ENTRY(CameraStruct, "Gamma", kDouble, Gamma, kRequired),
    KEY_ENTRY(CameraStruct, "Lens", kBool, Lens, kRequired),
};

// These keys share section "Camera" with the two tables above, so a name added here must not occur
// in either of them. "Shutter" stands before "ShutterLabels" because the flag decides whether the
// labels are read or cleared, and it has to be the newly read flag, not the caller's old one.
// "Integration" and "IntegrationPolarity" are not required, so a camera file without them still
// counts as complete.
constexpr KeySpec kCameraSpecialKeys[] = {
    KEY_ENTRY(CameraSpecialStruct, "SyncPolarity", kBool, SyncPolarity, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "ERCPolarity", kBool, ERCPolarity, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "TransferMode", kInt, TransferMode, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "ScanMode", kInt, ScanMode, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "Shutter", kBool, Shutter, kRequired),
    KEY_ENTRY_WITH(CameraSpecialStruct, "ShutterLabels", kShutterLabels, ShutterLabels, Shutter, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "Integration", kBool, Integration),
    KEY_ENTRY(CameraSpecialStruct, "IntegrationPolarity", kBool, IntegrationPolarity),
    KEY_ENTRY(CameraSpecialStruct, "PLL", kIntList, PLL, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "HorizontalStart", kInt, HorizontalStart, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "HorizontalSize", kInt, HorizontalSize, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "VerticalStart", kInt, VerticalStart, kRequired),
    KEY_ENTRY(CameraSpecialStruct, "VerticalSize", kInt, VerticalSize, kRequired),
};

// Arrays of four are spread over one key per element. Element 0 mostly goes by the bare name and
// element i by the suffix i + 1: CameraGain[0] is "CameraGain", CameraGain[1] is "CameraGain2".
// The inputs differ: "CameraInput1" to "CameraInput4" are CameraInputList[0] to [3], while the
// bare "CameraInput" is a field of its own. "MaxFrameSize" holds two fields, MaxHorizontal then
// MaxVertical, in one value.
constexpr KeySpec kCaptureKeys[] = {
    KEY_ENTRY(CaptureStruct, "CaptureMethod", kInt, CaptureMethod),
    KEY_ENTRY(CaptureStruct, "CaptureInterval", kInt, CaptureInterval),
    KEY_ENTRY(CaptureStruct, "BlockLength", kInt, BlockLength),
    KEY_ENTRY(CaptureStruct, "PostFrameBuffer", kBool, PostFrameBuffer),
    KEY_ENTRY(CaptureStruct, "PostFile", kBool, PostFile),
    KEY_ENTRY(CaptureStruct, "PostFileName", kText, PostFileName),
    KEY_ENTRY(CaptureStruct, "PostStart", kInt, PostStart),
    KEY_ENTRY(CaptureStruct, "PostNumber", kInt, PostNumber),
    KEY_ENTRY(CaptureStruct, "CameraInput1", kInt, CameraInputList[0]),
    KEY_ENTRY(CaptureStruct, "CameraInput2", kInt, CameraInputList[1]),
    KEY_ENTRY(CaptureStruct, "CameraInput3", kInt, CameraInputList[2]),
    KEY_ENTRY(CaptureStruct, "CameraInput4", kInt, CameraInputList[3]),
    KEY_ENTRY(CaptureStruct, "CameraInput", kInt, CameraInput),
    KEY_ENTRY(CaptureStruct, "CameraShutter", kInt, CameraShutter[0]),
    KEY_ENTRY(CaptureStruct, "CameraShutter2", kInt, CameraShutter[1]),
    KEY_ENTRY(CaptureStruct, "CameraShutter3", kInt, CameraShutter[2]),
    KEY_ENTRY(CaptureStruct, "CameraShutter4", kInt, CameraShutter[3]),
    KEY_ENTRY(CaptureStruct, "CameraGain", kInt, CameraGain[0]),
    KEY_ENTRY(CaptureStruct, "CameraGain2", kInt, CameraGain[1]),
    KEY_ENTRY(CaptureStruct, "CameraGain3", kInt, CameraGain[2]),
    KEY_ENTRY(CaptureStruct, "CameraGain4", kInt, CameraGain[3]),
    KEY_ENTRY(CaptureStruct, "CameraGainEffect", kDouble, CameraGainEffect[0]),
    KEY_ENTRY(CaptureStruct, "CameraGainEffect2", kDouble, CameraGainEffect[1]),
    KEY_ENTRY(CaptureStruct, "CameraGainEffect3", kDouble, CameraGainEffect[2]),
    KEY_ENTRY(CaptureStruct, "CameraGainEffect4", kDouble, CameraGainEffect[3]),
    // Black levels are the board's own calibration: saved for reference only.
    KEY_ENTRY(CaptureStruct, "CameraBlack", kInt, CameraBlack[0], kWriteOnly),
    KEY_ENTRY(CaptureStruct, "CameraBlack2", kInt, CameraBlack[1], kWriteOnly),
    KEY_ENTRY(CaptureStruct, "CameraBlack3", kInt, CameraBlack[2], kWriteOnly),
    KEY_ENTRY(CaptureStruct, "CameraBlack4", kInt, CameraBlack[3], kWriteOnly),
    KEY_ENTRY(CaptureStruct, "TriggerType", kInt, TriggerType),
    KEY_ENTRY(CaptureStruct, "TriggerOutAlways", kBool, TriggerOutAlways),
    KEY_ENTRY(CaptureStruct, "TriggerOutDelay", kBool, TriggerOutDelay),
    KEY_ENTRY(CaptureStruct, "TriggerPolarity", kBool, TriggerPolarity),
    KEY_ENTRY(CaptureStruct, "TriggerInterval", kInt, TriggerInterval),
    KEY_ENTRY(CaptureStruct, "IntegrateInterval", kInt, IntegrateInterval),
    KEY_ENTRY(CaptureStruct, "VideoTriggerLevel", kInt, VideoTriggerLevel[0]),
    KEY_ENTRY(CaptureStruct, "VideoTriggerLevel2", kInt, VideoTriggerLevel[1]),
    KEY_ENTRY(CaptureStruct, "VideoTriggerLevel3", kInt, VideoTriggerLevel[2]),
    KEY_ENTRY(CaptureStruct, "VideoTriggerLevel4", kInt, VideoTriggerLevel[3]),
    KEY_ENTRY(CaptureStruct, "Average", kBool, Average),
    KEY_ENTRY(CaptureStruct, "AverageFrames", kInt, AverageFrames),
    KEY_ENTRY(CaptureStruct, "Results", kBool, Results),
    KEY_ENTRY(CaptureStruct, "ResultsFrames", kInt, ResultsFrames),
    KEY_ENTRY(CaptureStruct, "GainCorrect", kBool, GainCorrect),
    KEY_ENTRY(CaptureStruct, "ReferenceSubtract", kBool, ReferenceSubtract),
    KEY_ENTRY(CaptureStruct, "Convolution", kInt, Convolution),
    KEY_ENTRY(CaptureStruct, "ReferenceSource", kInt, ReferenceSource),
    KEY_ENTRY_WITH(CaptureStruct, "MaxFrameSize", kIntPair, MaxHorizontal, MaxVertical),
    KEY_ENTRY(CaptureStruct, "ZoomIndex", kInt, ZoomIndex),
    KEY_ENTRY(CaptureStruct, "NumZooms", kInt, NumZooms),
    KEY_ENTRY(CaptureStruct, "CaptureLocation", kPoint, CaptureLoc),
    KEY_ENTRY(CaptureStruct, "CaptureSize", kPoint, CaptureSize),
    KEY_ENTRY(CaptureStruct, "CaptureResolution", kInt, CaptureResolution),
};

// The file's own name and extension, the extension upper-cased, when the
// store is a camera file (extension ".cam" in any case); else empty.
std::string CameraFileName(const char* file) {
  // A null name gives the same empty result as a file that is no camera file, so the caller has
  // one test for both.
  if (!file) return {};
  std::string name = file;
  // The directory goes first so that a dot in it is not taken for the extension: "D:\v1.2\beam"
  // becomes "beam", which has none. The colon counts as a separator too, so "C:beam.cam" becomes
  // "beam.cam".
  const std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  // Only the part from the last dot is changed, so "Beam1.Cam" becomes "Beam1.CAM" and the base
  // name keeps its case.
  for (std::size_t i = dot; i < name.size(); ++i) {
    // toupper is undefined for negative values other than EOF, and a char such as 0xB2 is negative
    // where char is signed, hence the cast to unsigned char.
    name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
  // The comparison runs from the last dot to the end of the name, so the whole extension has to
  // match: "beam.camx" and "beam.cam.bak" both give the empty result.
  if (name.compare(dot, std::string::npos, ".CAM") != 0) return {};
  return name;
}

}  // namespace

void RestoreConfig(ConfigStore& store, ApertureStruct& record) {
  // The result is dropped because no aperture key is marked kRequired; a key that is absent just
  // leaves its field alone.
  RestoreKeys(store, kApertureSection, kApertureKeys, &record);
}

void SaveConfig(ConfigStore& store, const ApertureStruct& record) {
  // The closing false is the counterpart of the true that the camera records pass to stop at the
  // first failed write. Nothing is reported to the caller here.
  SaveKeys(store, kApertureSection, kApertureKeys, &record, false);
}

bool RestoreConfig(ConfigStore& store, CameraStruct& record) {
  // Neither of these two keys is required, so the result is ignored and does not affect the return
  // value below.
  RestoreKeys(store, kCameraSection, kCameraFileKeys, &record);
  // This has to follow the read above, or a stored "File" would overwrite the name taken from the
  // camera file itself.
  const std::string own_name = CameraFileName(store.FileName());
  if (!own_name.empty()) {
    // Clearing the whole field removes the tail of a longer earlier name and supplies the
    // terminator, which std::string::copy does not write.
    std::memset(record.CAMFile, 0, sizeof record.CAMFile);
    // At most size - 1 characters are copied, so a name too long for the field is cut and the last
    // byte stays zero.
    own_name.copy(record.CAMFile, sizeof record.CAMFile - 1);
  }
  // On false the record is not rolled back: fields whose keys were found are already changed, and
  // the others still hold the caller's values.
  return RestoreKeys(store, kCameraSection, kCameraKeys, &record);
}

bool SaveConfig(ConfigStore& store, const CameraStruct& record) {
  // The && keeps the camera keys from being written once "Path" or "File" has failed. Keys written
  // before a failure are not taken back, so false can leave the section partly updated. "File"
  // gets CAMFile as it stands; the renaming done on restore has no counterpart here.
  return SaveKeys(store, kCameraSection, kCameraFileKeys, &record, true) &&
         SaveKeys(store, kCameraSection, kCameraKeys, &record, true);
}

bool RestoreConfig(ConfigStore& store, CameraSpecialStruct& record) {
  // The result covers the timing and window keys only. A caller that needs the whole camera has to
  // restore CameraStruct from the same store as well and check both results.
  return RestoreKeys(store, kCameraSection, kCameraSpecialKeys, &record);
}

bool SaveConfig(ConfigStore& store, const CameraSpecialStruct& record) {
  // Only the keys of this table are written, so the camera model keys in the same section stay as
  // they are, and the two camera records can be saved in either order.
  return SaveKeys(store, kCameraSection, kCameraSpecialKeys, &record, true);
}

void RestoreConfig(ConfigStore& store, CaptureStruct& record) {
  // The black levels in the record are left as the caller passed them, even when the store holds
  // "CameraBlack" keys, since those rows are kWriteOnly.
  RestoreKeys(store, kCaptureSection, kCaptureKeys, &record);
}

void SaveConfig(ConfigStore& store, const CaptureStruct& record) {
  SaveKeys(store, kCaptureSection, kCaptureKeys, &record, false);
}

}  // namespace morvane
