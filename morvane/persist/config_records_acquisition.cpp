// Sections "Aperture", "Camera" (camera model and camera timing) and "Capture".
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {


constexpr KeySpec kApertureKeys[] = {
    {"DrawShape", KeyForm::kInt, offsetof(ApertureStruct, DrawShape)},
    {"CenterXLoc", KeyForm::kDouble, offsetof(ApertureStruct, CenterXLoc)},
    {"CenterYLoc", KeyForm::kDouble, offsetof(ApertureStruct, CenterYLoc)},
    {"Major", KeyForm::kDouble, offsetof(ApertureStruct, Major)},
    {"Minor", KeyForm::kDouble, offsetof(ApertureStruct, Minor)},
    {"Rotation", KeyForm::kInt, offsetof(ApertureStruct, Rotation)},
    {"DisplayShape", KeyForm::kInt, offsetof(ApertureStruct, DisplayShape)},
    {"AutoAperture", KeyForm::kBool, offsetof(ApertureStruct, AutoAperture)},
    {"AutoApertureMult", KeyForm::kDouble, offsetof(ApertureStruct, AutoApertureMult)},
};

// "Path" and "File" come first: a camera file names itself between them and
// the other keys.
constexpr KeySpec kCameraFileKeys[] = {
    {"Path", KeyForm::kText, offsetof(CameraStruct, CAMPath), sizeof(CameraStruct::CAMPath)},
    {"File", KeyForm::kText, offsetof(CameraStruct, CAMFile), sizeof(CameraStruct::CAMFile)},
};

constexpr KeySpec kCameraKeys[] = {
    {"Resolution", KeyForm::kInt, offsetof(CameraStruct, Resolution)},
    {"FrameBufferSize", KeyForm::kInt, offsetof(CameraStruct, FrameBufferSize)},
    {"NumberFrames", KeyForm::kInt, offsetof(CameraStruct, NumberFrames)},
    {"FramesPrecedence", KeyForm::kBool, offsetof(CameraStruct, FramesNotSize)},
    {"SyncSource", KeyForm::kInt, offsetof(CameraStruct, SyncSource), 0, kRequired},
    {"PixelBits", KeyForm::kInt, offsetof(CameraStruct, PixelBits), 0, kRequired},
    {"PixelHScale", KeyForm::kDouble, offsetof(CameraStruct, PixelHScale), 0, kRequired},
    {"PixelVScale", KeyForm::kDouble, offsetof(CameraStruct, PixelVScale), 0, kRequired},
    {"PixelUnits", KeyForm::kInt, offsetof(CameraStruct, PixelUnits), 0, kRequired},
    {"Gamma", KeyForm::kDouble, offsetof(CameraStruct, Gamma), 0, kRequired},
    {"Lens", KeyForm::kBool, offsetof(CameraStruct, Lens), 0, kRequired},
};

constexpr KeySpec kCameraSpecialKeys[] = {
    {"SyncPolarity", KeyForm::kBool, offsetof(CameraSpecialStruct, SyncPolarity), 0, kRequired},
    {"ERCPolarity", KeyForm::kBool, offsetof(CameraSpecialStruct, ERCPolarity), 0, kRequired},
    {"TransferMode", KeyForm::kInt, offsetof(CameraSpecialStruct, TransferMode), 0, kRequired},
    {"ScanMode", KeyForm::kInt, offsetof(CameraSpecialStruct, ScanMode), 0, kRequired},
    {"Shutter", KeyForm::kBool, offsetof(CameraSpecialStruct, Shutter), 0, kRequired},
    {"ShutterLabels", KeyForm::kShutterLabels, offsetof(CameraSpecialStruct, ShutterLabels),
     offsetof(CameraSpecialStruct, Shutter), kRequired},
    {"Integration", KeyForm::kBool, offsetof(CameraSpecialStruct, Integration)},
    {"IntegrationPolarity", KeyForm::kBool, offsetof(CameraSpecialStruct, IntegrationPolarity)},
    {"PLL", KeyForm::kIntList, offsetof(CameraSpecialStruct, PLL), 7, kRequired},
    {"HorizontalStart", KeyForm::kInt, offsetof(CameraSpecialStruct, HorizontalStart), 0, kRequired},
    {"HorizontalSize", KeyForm::kInt, offsetof(CameraSpecialStruct, HorizontalSize), 0, kRequired},
    {"VerticalStart", KeyForm::kInt, offsetof(CameraSpecialStruct, VerticalStart), 0, kRequired},
    {"VerticalSize", KeyForm::kInt, offsetof(CameraSpecialStruct, VerticalSize), 0, kRequired},
};

// Element `index` of a per-input array of int32 or double.
constexpr std::size_t Input(std::size_t array, std::size_t index, std::size_t element_size) {
  return array + index * element_size;
}

constexpr KeySpec kCaptureKeys[] = {
    {"CaptureMethod", KeyForm::kInt, offsetof(CaptureStruct, CaptureMethod)},
    {"CaptureInterval", KeyForm::kInt, offsetof(CaptureStruct, CaptureInterval)},
    {"BlockLength", KeyForm::kInt, offsetof(CaptureStruct, BlockLength)},
    {"PostFrameBuffer", KeyForm::kBool, offsetof(CaptureStruct, PostFrameBuffer)},
    {"PostFile", KeyForm::kBool, offsetof(CaptureStruct, PostFile)},
    {"PostFileName", KeyForm::kText, offsetof(CaptureStruct, PostFileName),
     sizeof(CaptureStruct::PostFileName)},
    {"PostStart", KeyForm::kInt, offsetof(CaptureStruct, PostStart)},
    {"PostNumber", KeyForm::kInt, offsetof(CaptureStruct, PostNumber)},
    {"CameraInput1", KeyForm::kInt, offsetof(CaptureStruct, CameraInputList)},
    {"CameraInput2", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraInputList), 1, sizeof(std::int32_t))},
    {"CameraInput3", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraInputList), 2, sizeof(std::int32_t))},
    {"CameraInput4", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraInputList), 3, sizeof(std::int32_t))},
    {"CameraInput", KeyForm::kInt, offsetof(CaptureStruct, CameraInput)},
    {"CameraShutter", KeyForm::kInt, offsetof(CaptureStruct, CameraShutter)},
    {"CameraShutter2", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraShutter), 1, sizeof(std::int32_t))},
    {"CameraShutter3", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraShutter), 2, sizeof(std::int32_t))},
    {"CameraShutter4", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraShutter), 3, sizeof(std::int32_t))},
    {"CameraGain", KeyForm::kInt, offsetof(CaptureStruct, CameraGain)},
    {"CameraGain2", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraGain), 1, sizeof(std::int32_t))},
    {"CameraGain3", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraGain), 2, sizeof(std::int32_t))},
    {"CameraGain4", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraGain), 3, sizeof(std::int32_t))},
    {"CameraGainEffect", KeyForm::kDouble, offsetof(CaptureStruct, CameraGainEffect)},
    {"CameraGainEffect2", KeyForm::kDouble,
     Input(offsetof(CaptureStruct, CameraGainEffect), 1, sizeof(double))},
    {"CameraGainEffect3", KeyForm::kDouble,
     Input(offsetof(CaptureStruct, CameraGainEffect), 2, sizeof(double))},
    {"CameraGainEffect4", KeyForm::kDouble,
     Input(offsetof(CaptureStruct, CameraGainEffect), 3, sizeof(double))},
    // Black levels are the board's own calibration: saved for reference only.
    {"CameraBlack", KeyForm::kInt, offsetof(CaptureStruct, CameraBlack), 0, kWriteOnly},
    {"CameraBlack2", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraBlack), 1, sizeof(std::int32_t)), 0,
     kWriteOnly},
    {"CameraBlack3", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraBlack), 2, sizeof(std::int32_t)), 0,
     kWriteOnly},
    {"CameraBlack4", KeyForm::kInt, Input(offsetof(CaptureStruct, CameraBlack), 3, sizeof(std::int32_t)), 0,
     kWriteOnly},
    {"TriggerType", KeyForm::kInt, offsetof(CaptureStruct, TriggerType)},
    {"TriggerOutAlways", KeyForm::kBool, offsetof(CaptureStruct, TriggerOutAlways)},
    {"TriggerOutDelay", KeyForm::kBool, offsetof(CaptureStruct, TriggerOutDelay)},
    {"TriggerPolarity", KeyForm::kBool, offsetof(CaptureStruct, TriggerPolarity)},
    {"TriggerInterval", KeyForm::kInt, offsetof(CaptureStruct, TriggerInterval)},
    {"IntegrateInterval", KeyForm::kInt, offsetof(CaptureStruct, IntegrateInterval)},
    {"VideoTriggerLevel", KeyForm::kInt, offsetof(CaptureStruct, VideoTriggerLevel)},
    {"VideoTriggerLevel2", KeyForm::kInt,
     Input(offsetof(CaptureStruct, VideoTriggerLevel), 1, sizeof(std::int32_t))},
    {"VideoTriggerLevel3", KeyForm::kInt,
     Input(offsetof(CaptureStruct, VideoTriggerLevel), 2, sizeof(std::int32_t))},
    {"VideoTriggerLevel4", KeyForm::kInt,
     Input(offsetof(CaptureStruct, VideoTriggerLevel), 3, sizeof(std::int32_t))},
    {"Average", KeyForm::kBool, offsetof(CaptureStruct, Average)},
    {"AverageFrames", KeyForm::kInt, offsetof(CaptureStruct, AverageFrames)},
    {"Results", KeyForm::kBool, offsetof(CaptureStruct, Results)},
    {"ResultsFrames", KeyForm::kInt, offsetof(CaptureStruct, ResultsFrames)},
    {"GainCorrect", KeyForm::kBool, offsetof(CaptureStruct, GainCorrect)},
    {"ReferenceSubtract", KeyForm::kBool, offsetof(CaptureStruct, ReferenceSubtract)},
    {"Convolution", KeyForm::kInt, offsetof(CaptureStruct, Convolution)},
    {"ReferenceSource", KeyForm::kInt, offsetof(CaptureStruct, ReferenceSource)},
    {"MaxFrameSize", KeyForm::kIntPair, offsetof(CaptureStruct, MaxHorizontal),
     offsetof(CaptureStruct, MaxVertical)},
    {"ZoomIndex", KeyForm::kInt, offsetof(CaptureStruct, ZoomIndex)},
    {"NumZooms", KeyForm::kInt, offsetof(CaptureStruct, NumZooms)},
    {"CaptureLocation", KeyForm::kPoint, offsetof(CaptureStruct, CaptureLoc)},
    {"CaptureSize", KeyForm::kPoint, offsetof(CaptureStruct, CaptureSize)},
    {"CaptureResolution", KeyForm::kInt, offsetof(CaptureStruct, CaptureResolution)},
};

// The file's own name and extension, the extension upper-cased, when the
// store is a camera file (extension ".cam" in any case); else empty.
std::string CameraFileName(const char* file) {
  if (!file) return {};
  std::string name = file;
  const std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  for (std::size_t i = dot; i < name.size(); ++i) {
    name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
  if (name.compare(dot, std::string::npos, ".CAM") != 0) return {};
  return name;
}

}  // namespace

void RestoreConfig(ConfigStore& store, ApertureStruct& record) {
  RestoreKeys(store, kApertureSection, kApertureKeys, &record);
}

void SaveConfig(ConfigStore& store, const ApertureStruct& record) {
  SaveKeys(store, kApertureSection, kApertureKeys, &record, false);
}

bool RestoreConfig(ConfigStore& store, CameraStruct& record) {
  RestoreKeys(store, kCameraSection, kCameraFileKeys, &record);
  const std::string own_name = CameraFileName(store.FileName());
  if (!own_name.empty()) {
    std::memset(record.CAMFile, 0, sizeof record.CAMFile);
    own_name.copy(record.CAMFile, sizeof record.CAMFile - 1);
  }
  return RestoreKeys(store, kCameraSection, kCameraKeys, &record);
}

bool SaveConfig(ConfigStore& store, const CameraStruct& record) {
  return SaveKeys(store, kCameraSection, kCameraFileKeys, &record, true) &&
         SaveKeys(store, kCameraSection, kCameraKeys, &record, true);
}

bool RestoreConfig(ConfigStore& store, CameraSpecialStruct& record) {
  return RestoreKeys(store, kCameraSection, kCameraSpecialKeys, &record);
}

bool SaveConfig(ConfigStore& store, const CameraSpecialStruct& record) {
  return SaveKeys(store, kCameraSection, kCameraSpecialKeys, &record, true);
}

void RestoreConfig(ConfigStore& store, CaptureStruct& record) {
  RestoreKeys(store, kCaptureSection, kCaptureKeys, &record);
}

void SaveConfig(ConfigStore& store, const CaptureStruct& record) {
  SaveKeys(store, kCaptureSection, kCaptureKeys, &record, false);
}

}  // namespace morvane
