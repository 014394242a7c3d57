// TConfig: what a data file holds compared with the configuration (the
// detailed check), the number of records in a data file, and adopting a
// file's camera.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "morvane/config/config.h"
#include "morvane/frame_files/frame_file.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/lib/int_math.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/persist/file_io.h"
#include "morvane/frame_files/letter_format.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"

namespace {

using morvane::FileHandle;
using morvane::ReadUpTo;

HANDLE OpenForReading(const char* file) {
  return CreateFile(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The first `size` bytes of a file; bytes the file does not have are zero.
bool ReadStart(const char* file, char* bytes, std::size_t size) {
  std::memset(bytes, 0, size);
  FileHandle handle(OpenForReading(file));
  std::size_t got = 0;
  return handle.valid() && ReadUpTo(handle.get(), bytes, size, &got);
}

// A record's pixel area as the frames of the store can hold it.
bool UsableSize(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= morvane::kFrameCols && h <= morvane::kFrameRows;
}

}  // namespace

bool TConfig::CompareCamera(const CameraStruct& camera, const CameraSpecialStruct& special) const {
  return strncasecmp(camera.CAMFile, Camera.CAMFile, sizeof Camera.CAMFile) == 0 &&
         special.HorizontalStart == CameraSpecial.HorizontalStart &&
         special.HorizontalSize == CameraSpecial.HorizontalSize &&
         special.VerticalStart == CameraSpecial.VerticalStart && special.VerticalSize == CameraSpecial.VerticalSize;
}

bool TConfig::ChangeCamera(CameraStruct& camera, CameraSpecialStruct& special) {
  std::memcpy(camera.CAMPath, Camera.CAMPath, sizeof camera.CAMPath);
  camera.FrameBufferSize = Camera.FrameBufferSize;
  camera.NumberFrames = Camera.NumberFrames;
  camera.FramesNotSize = Camera.FramesNotSize;
  camera.Lens = Camera.Lens;
  SetCameraSpecial(special);
  SetCamera(camera, true);
  return true;
}

// Resolution exponents of the letter formats. Camera 1 with 'B' and camera 2
// with 'C' never had one of their own: they take the next coarser step of
// their letter row, clipped at full resolution.
int TConfig::ZEVPCResolution(int letter, int cameraIndex) const {
  if (letter < 'A' || letter > 'C') return letter;
  const int step = letter - 'A';  // 0 'A', 1 'B', 2 'C'
  if (cameraIndex == 14) return 0;
  if (cameraIndex == 1) return step == 0 ? 2 : step == 1 ? 1 : 0;
  if (cameraIndex == 2) return step == 0 ? 1 : 0;
  return 2 - step;
}

// Every count stops at the first record that cannot be loaded (a header that
// cannot be read whole, or a size the frames cannot hold), so a damaged or
// hostile file counts no more records than it really holds, and each counted
// record moves the position forward.
int TConfig::RecordsInFile(const char* file) {
  FileHandle handle(OpenForReading(file));
  if (!handle.valid()) return 0;
  LARGE_INTEGER size_value{};
  if (!GetFileSizeEx(handle.get(), &size_value)) return 0;
  const std::int64_t size = size_value.QuadPart;
  char start[32] = {};
  std::size_t got = 0;
  if (!ReadUpTo(handle.get(), start, sizeof start, &got)) return 0;
  handle.Close();

  const HEADER_VERSION version = FileHeaderVersion(file);
  if (version == vFalcory) {
    const std::int64_t w = Capture.CaptureSize.x;
    const std::int64_t h = Capture.CaptureSize.y;
    if (!UsableSize(w, h)) return 0;
    return morvane::Saturate(size / (2 * w * h + static_cast<std::int64_t>(morvane::kHeaderBlockSize)));
  }
  if (morvane::IsLetterFormat(static_cast<unsigned char>(start[0]))) {
    const morvane::LetterHeader letter = morvane::ParseLetterHeader(start, sizeof start);
    if (!UsableSize(letter.width, letter.height)) return 0;
    const std::int64_t record = std::int64_t{letter.width} * letter.height + morvane::kLetterHeaderSize;
    return morvane::Saturate(size / record);
  }
  if (version == VERSION_ERROR) return 0;

  FileHandle scan(OpenForReading(file));
  if (!scan.valid()) return 0;
  int count = 0;
  std::int64_t position = 0;
  while (position < size && count < INT32_MAX) {
    ZEVHeader header;
    if (!morvane::ReadRecordHeader(scan.get(), version, &header, nullptr)) break;
    const std::int64_t w = header.Capture.CaptureSize.x;
    const std::int64_t h = header.Capture.CaptureSize.y;
    if (!UsableSize(w, h) || !morvane::Seek(scan.get(), 2 * w * h, FILE_CURRENT, &position)) break;
    ++count;
  }
  return count;
}

void TConfig::CheckFile(const char* file, int& error, bool& exists, bool& hasHeader, bool& valid, bool& demoFrames,
                        ZEVHeader& header, HEADER_VERSION& version, bool& currentVersion, bool& sameCamera,
                        bool& sameResolution, bool& sameBits, bool& sameScale, bool& sameEnergy, int& records) {
  error = 0;
  exists = hasHeader = valid = demoFrames = false;
  version = VERSION_ERROR;
  currentVersion = sameCamera = sameResolution = sameBits = sameScale = sameEnergy = false;
  records = -1;

  // No file can have a name with these characters; the platform would call
  // the name a bad path instead.
  if (morvane::HasIllegalNameCharacter(file)) {
    error = ERROR_FILE_NOT_FOUND;
    return;
  }
  // Nothing but a folder or an extension names no file: a bad path.
  if (morvane::HasNoName(file)) {
    error = ERROR_BAD_PATHNAME;
    return;
  }
  if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) {
    error = static_cast<int>(GetLastError());
    return;
  }
  exists = true;
  char start[morvane::kLetterHeaderSize];
  ReadStart(file, start, sizeof start);
  version = FileHeaderVersion(file);

  if (version == vFalcory) {
    hasHeader = valid = demoFrames = currentVersion = true;
    sameCamera = sameResolution = sameBits = sameScale = sameEnergy = true;
    return;
  }

  if (morvane::IsLetterFormat(static_cast<unsigned char>(start[0]))) {
    const morvane::LetterHeader letter = morvane::ParseLetterHeader(start, sizeof start);
    if (letter.camera_index < 1 || letter.camera_index > 14 || letter.pixel_scale == 0) return;
    valid = demoFrames = true;
    std::memset(&header, 0, sizeof header);
    char camera_file[sizeof Camera.CAMPath + 16];
    const int length = std::snprintf(camera_file, sizeof camera_file, "%.*s%s",
                                     static_cast<int>(strnlen(Camera.CAMPath, sizeof Camera.CAMPath)), Camera.CAMPath,
                                     morvane::LetterCameraFile(letter.camera_index));
    const bool complete = length > 0 && static_cast<std::size_t>(length) < sizeof camera_file &&
                          RestoreConfig(camera_file, header.Camera) && RestoreConfig(camera_file, header.CameraSpecial);
    if (!complete) morvane::LetterBuiltInCamera(letter.camera_index, header.Camera, header.CameraSpecial);
    std::memset(header.Camera.CAMFile, 0, sizeof header.Camera.CAMFile);
    std::strcpy(header.Camera.CAMFile, "None");
    header.Camera.Resolution = ZEVPCResolution(letter.letter, letter.camera_index);
    header.Camera.PixelHScale = letter.pixel_scale;
    header.Camera.PixelVScale = letter.pixel_scale;
    header.EnergyOfBeam = letter.beam_energy;
    header.EnergyOfFrame = letter.frame_energy;
    header.EnergyUnits = letter.energy_units;
  } else {
    hasHeader = true;
    std::memset(&header, 0, sizeof header);
    if (version == VERSION_ERROR) return;
    // A first header that cannot be read whole is no data file either: its
    // zeroed fields would be offered as the file's camera.
    FileHandle handle(OpenForReading(file));
    if (!handle.valid() || !morvane::ReadRecordHeader(handle.get(), version, &header, nullptr)) return;
    valid = true;
    currentVersion = version == v400;
    demoFrames = (header.Flags & kFrameDemo) != 0;
  }

  sameCamera = CompareCamera(header.Camera, header.CameraSpecial);
  sameResolution = header.Camera.Resolution == Camera.Resolution;
  sameBits = header.Camera.PixelBits == Camera.PixelBits;
  sameScale = header.Camera.PixelHScale == Camera.PixelHScale && header.Camera.PixelVScale == Camera.PixelVScale;
  sameEnergy = header.EnergyOfBeam == Computations.EnergyOfBeam && header.EnergyOfFrame == Computations.EnergyOfFrame;
  records = RecordsInFile(file);
}
