// TConfig: checking data files against the configuration.
#include <strings.h>

#include "morvane/config.h"

// The file names match regardless of case, comparing no further than the field's size; the four
// window values must be equal exactly. One difference makes the result false.
bool TConfig::CompareCamera(const CameraStruct& camera, const CameraSpecialStruct& special) const {
  return strncasecmp(camera.CAMFile, Camera.CAMFile, sizeof Camera.CAMFile) == 0 &&
         special.HorizontalStart == CameraSpecial.HorizontalStart &&
         special.HorizontalSize == CameraSpecial.HorizontalSize &&
         special.VerticalStart == CameraSpecial.VerticalStart && special.VerticalSize == CameraSpecial.VerticalSize;
}
